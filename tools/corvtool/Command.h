// corvtool's command registry. Each command group lives in its own cmd_<group>.cpp and
// registers its commands with static Registrar objects:
//
//     static corvtool::Registrar listCommand({"bcf list", "FILE", "the entries of a container as JSON",
//                                             [](const corvtool::Args& a) { ... return 0; }});
//
// A command name is one or more words ("bcf list", "selfplay"); the dispatcher picks the command
// whose words match the most leading arguments and passes it the rest.
//
// Conventions: JSON on stdout (one document, see Json.h); errors on stderr through Fail, which
// names the file and what is wrong and adds the reasons the library logged; exit code 0 on
// success, 1 for a file that cannot be read or written, 2 for wrong usage.
#pragma once

#include "Json.h"

#include <functional>
#include <string>
#include <vector>

namespace corvtool {

using Args = std::vector<std::string>;

struct Command {
    std::string name;  // "bcf list"
    std::string usage; // the arguments after the name, "FILE INDEX OUT"
    std::string help;  // one line (more lines allowed, indented in --help)
    std::function<int(const Args& args)> run;
};

struct Registrar {
    explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

// Prints "corvtool: FILE: what" and the log lines collected since the command started; 1.
int Fail(const std::string& file, const std::string& what);
// Prints "corvtool: <name>: what" and the command's usage; 2.
int Usage(const std::string& name, const std::string& what);
// Writes the JSON document and a newline to stdout; 0.
int Emit(const Json& json);
// The log lines (errors of the library) collected since the command started.
std::vector<std::string>& LoggedReasons();
// Parses a decimal integer argument.
bool ParseInt(const std::string& text, long long* out);

// Runs corvtool over argv (the program's main).
int Main(int argc, char** argv);

} // namespace corvtool
