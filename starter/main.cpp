// starter [name]: starts the configured program of the entry called name, or the default
// program without a name. Exit code 1 when it did its work, 2 when it could not (no
// configuration, a program that cannot be started).
#include "Starter.h"

#include <string>

int main(int argc, char** argv) {
    // The arguments form one command line again, as the launcher always received it.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return StarterRun(line.c_str()) == 1 ? 1 : 2;
}
