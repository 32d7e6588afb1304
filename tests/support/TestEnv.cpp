// Linked into every test program: runs headless (no display, no sound card) unless the caller
// chose otherwise, tells tests where the generated data set of this build lives, and keeps the
// player's files of the programs tests start inside the build tree.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef CORV_TEST_DATA_DIR
        setenv("CORV_TEST_DATA", CORV_TEST_DATA_DIR, 0);
#endif
#ifdef CORV_TEST_XDG_DIR
        // A program a test starts without naming the player's directory keeps its files in the
        // build tree, never in the home directory of whoever runs the tests.
        setenv("XDG_DATA_HOME", CORV_TEST_XDG_DIR, 1);
#endif
    }
} testEnvironment;
} // namespace
