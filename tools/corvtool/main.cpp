// corvtool: the command-line tool over the game's data files (commands in cmd_*.cpp).
#include "Command.h"

int main(int argc, char** argv) {
    return corvtool::Main(argc, argv);
}
