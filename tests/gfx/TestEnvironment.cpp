// Headless drivers for every test of this program, also when it is started by hand: the video and
// audio services run without a display or a sound card. Values already set are kept.
#include <cstdlib>

namespace {
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
