// cinebox [--windowed|--fullscreen|--nearest|--linear] N file1 ... fileN [program [directory [arguments...]]]
#include "Cinebox.h"

#include "Platform/Media/PlatWindow.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Display options come first; everything from N on is the player's own line, passed on
    // whole (an option among the program's arguments belongs to that program).
    int first = 1;
    std::vector<char*> options{argv[0]};
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-')
        options.push_back(argv[first++]);
    options.push_back(nullptr);
    plat::ApplyMediaOptions(static_cast<int>(options.size()) - 1, options.data());

    std::string line;
    for (int i = first; i < argc; ++i) {
        if (i > first) line += ' ';
        line += argv[i];
    }
    return CineboxMain(line);
}
