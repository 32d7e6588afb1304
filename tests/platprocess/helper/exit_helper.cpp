// A stand-in program for the process tests: records how it was started and exits with the
// code it is told.
//   exit_helper [--record FILE] [--sleep MS] [--code N] [other arguments...]
// --record appends one line "<current directory>|<arg1>|<arg2>|..." (all arguments after
// argv[0], in order) to FILE before sleeping.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int code = 0;
    long sleepMs = 0;
    const char* record = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--code") == 0 && i + 1 < argc)
            code = atoi(argv[++i]);
        else if (strcmp(argv[i], "--sleep") == 0 && i + 1 < argc)
            sleepMs = atol(argv[++i]);
        else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
    }
    if (record != nullptr) {
        char cwd[4096];
        std::string line = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?";
        for (int i = 1; i < argc; ++i)
            line += std::string("|") + argv[i];
        line += "\n";
        FILE* f = fopen(record, "a");
        if (f == nullptr) return 99;
        fputs(line.c_str(), f);
        fclose(f);
    }
    if (sleepMs > 0) {
        timespec ts{sleepMs / 1000, (sleepMs % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
    return code;
}
