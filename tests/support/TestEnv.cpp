// Linked into every test program: runs headless (no display, no sound card) unless the caller
// chose otherwise, and tells tests where the generated data set of this build lives.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef CORV_TEST_DATA_DIR
        setenv("CORV_TEST_DATA", CORV_TEST_DATA_DIR, 0);
#endif
    }
} testEnvironment;
} // namespace
