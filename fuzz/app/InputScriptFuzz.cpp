// The scripted-input parser over arbitrary bytes: it must take or refuse every script without a
// fault, and what it takes must stay inside the frame and the limits it promises.
#include "App/InputScript.h"
#include "Platform/Media/PlatPad.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Parses the input once and aborts, which the fuzzer records as a crash, when a result breaks its
// rule. The steps are checked whether or not the script was accepted, so those left by a refused
// one must be in range too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    const bool ok = ParseInputScript(reinterpret_cast<const char*>(data), size, &steps, &error);
    // rfind with position 0 matches only at the start, so a refusal must come with a message
    // beginning "line "; an empty message aborts.
    if (!ok && error.rfind("line ", 0) != 0) std::abort();
    for (const SCRIPT_STEP& s : steps) {
        switch (s.op) {
        case SCRIPT_OP::Wait:
            if (s.value < 0 || s.value > SCRIPT_MAX_WAIT) std::abort();
            break;
        case SCRIPT_OP::Move:
        case SCRIPT_OP::ButtonDown:
        case SCRIPT_OP::ButtonUp:
        case SCRIPT_OP::Click:
        case SCRIPT_OP::DoubleClick:
            // The upper bounds are exclusive: x may reach SCRIPT_FRAME_WIDTH - 1, and x equal to
            // the width aborts.
            if (s.x < 0 || s.x >= SCRIPT_FRAME_WIDTH || s.y < 0 || s.y >= SCRIPT_FRAME_HEIGHT) std::abort();
            break;
        case SCRIPT_OP::Text:
        case SCRIPT_OP::Dump:
            if (s.text.empty()) std::abort();
            break;
        case SCRIPT_OP::KeyDown:
        case SCRIPT_OP::KeyUp:
        case SCRIPT_OP::Key:
            if (s.value <= 0) std::abort();
            break;
        case SCRIPT_OP::TouchDown:
        case SCRIPT_OP::TouchMove:
        case SCRIPT_OP::TouchUp:
        case SCRIPT_OP::Tap:
            if (s.x < 0 || s.x >= SCRIPT_FRAME_WIDTH || s.y < 0 || s.y >= SCRIPT_FRAME_HEIGHT) std::abort();
            // Touch steps carry a number from 0 to 9 in value besides their position.
            if (s.value < 0 || s.value > 9) std::abort();
            break;
        case SCRIPT_OP::PadDown:
        case SCRIPT_OP::PadUp:
        case SCRIPT_OP::PadPress:
            if (s.value < 0 || s.value >= plat::PAD_BUTTON_COUNT) std::abort();
            break;
        case SCRIPT_OP::PadStick:
            // Both ends are allowed: -100 and 100 pass, 101 aborts.
            if (s.x < -100 || s.x > 100 || s.y < -100 || s.y > 100) std::abort();
            break;
        // An operation without a case above passes unchecked, so a new one with limits needs its
        // own case.
        default:
            break;
        }
    }
    return 0;
}
