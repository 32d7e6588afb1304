// Game controllers over SDL's game-controller service, as one pad device.
#include "Platform/Media/PlatPad.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/MediaInternal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <strings.h>
#include <vector>

namespace plat {

namespace {

// Merges all connected game controllers into one pad whose button changes are read as queued
// records. On the window thread PadOnEvent keeps each controller's own buttons and stick
// directions; Publish joins them, compares the result with what the device last held and queues a
// record for each difference. Readers meet that side in g_pad, under g_padMutex, and in the atomic
// count of controllers. PadServiceStart starts SDL's controller service, and PadOpen must come
// before records are kept. The test hooks drive a virtual controller through SDL, so its input
// takes the same path as a real one's.
constexpr uint32_t kPadRecordLimit = 64;
// On an axis from -32768 to 32767 a direction switches on at 16384 and lets go below 10923. The
// gap keeps a stick trembling around one threshold from giving a stream of presses and releases.
constexpr int kStickOn = 16384;  // half way
constexpr int kStickOff = 10923; // a third

// PAD_BUTTON_COUNT is no button, so callers sort it out before asking for a bit.
constexpr uint32_t Bit(PadButton b) {
    return 1u << b;
}

struct PadDevice {
    bool open = false;
    bool overflow = false;
    uint32_t sequence = 0;
    // Kept up to date while the device is closed too, so that opening it does not turn buttons
    // already down into new presses.
    uint32_t held = 0; // PadButton bits as recorded
    std::deque<PadRecord> records;
};

// One open controller (window thread only).
struct Controller {
    SDL_GameController* sdl = nullptr;
    SDL_JoystickID id = -1;
    // Kept apart from stick, so that a stick returning to the centre does not release a direction
    // still held on the direction pad.
    uint32_t buttons = 0; // its own buttons and direction pad
    uint32_t stick = 0;   // the directions its left stick holds
};

// Guards g_pad. The controller list and the focus flag below are used without it and belong to the
// window thread.
std::mutex g_padMutex;
PadDevice g_pad;
std::vector<Controller> g_controllers;
std::atomic<int> g_connected{0};
bool g_service = false;   // the game-controller service runs
bool g_padFocused = true; // the window is in front

// The test controller.
std::mutex g_testMutex;
// Null while no test controller is attached; used under g_testMutex.
SDL_Joystick* g_testJoystick = nullptr;

// Indexed by PadButton, so the order must follow the enum. A button added there needs a name here,
// or its entry is a null pointer that PadButtonFromName would compare.
const char* const kNames[PAD_BUTTON_COUNT] = {"a",  "b",  "x",  "y",    "back", "start",
                                              "lb", "rb", "up", "down", "left", "right"};

// PAD_BUTTON_COUNT stands for controller buttons the pad does not have; PadOnEvent ignores them.
PadButton FromSdl(uint8_t b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
        return PAD_B;
    case SDL_CONTROLLER_BUTTON_X:
        return PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PAD_Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PAD_BACK;
    case SDL_CONTROLLER_BUTTON_START:
        return PAD_START;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PAD_RIGHT;
    default:
        return PAD_BUTTON_COUNT;
    }
}

int ToSdl(PadButton b) {
    switch (b) {
    case PAD_A:
        return SDL_CONTROLLER_BUTTON_A;
    case PAD_B:
        return SDL_CONTROLLER_BUTTON_B;
    case PAD_X:
        return SDL_CONTROLLER_BUTTON_X;
    case PAD_Y:
        return SDL_CONTROLLER_BUTTON_Y;
    case PAD_BACK:
        return SDL_CONTROLLER_BUTTON_BACK;
    case PAD_START:
        return SDL_CONTROLLER_BUTTON_START;
    case PAD_LEFT_SHOULDER:
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case PAD_RIGHT_SHOULDER:
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case PAD_UP:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PAD_DOWN:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PAD_LEFT:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PAD_RIGHT:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    default:
        return SDL_CONTROLLER_BUTTON_INVALID;
    }
}

// The buttons all controllers hold together become the device's; each change is a record.
void Publish() {
    // Stays 0 without the focus, which releases everything held. With two controllers holding the
    // same button, letting go of one changes nothing.
    uint32_t now = 0;
    if (g_padFocused)
        for (const Controller& c : g_controllers)
            now |= c.buttons | c.stick;
    std::lock_guard<std::mutex> lock(g_padMutex);
    if (!g_pad.open) {
        g_pad.held = now;
        return;
    }
    // With "a" held before and "b" held now, both bits differ: the loop queues the release of "a",
    // then the press of "b", in the order of their numbers.
    const uint32_t changed = now ^ g_pad.held;
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
        if ((changed & (1u << b)) == 0) continue;
        // A full queue loses its oldest record, and the next PadRead reports the loss.
        while (g_pad.records.size() >= kPadRecordLimit) {
            g_pad.records.pop_front();
            g_pad.overflow = true;
        }
        g_pad.records.push_back(PadRecord{static_cast<uint8_t>(b), static_cast<uint8_t>((now >> b) & 1u),
                                          Ticks(), ++g_pad.sequence});
    }
    g_pad.held = now;
}

Controller* Find(SDL_JoystickID id) {
    for (Controller& c : g_controllers)
        if (c.id == id) return &c;
    return nullptr;
}

void Connect(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (gc == nullptr) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: a game controller cannot be opened: %s", SDL_GetError());
        return;
    }
    // The device index shifts as devices come and go; the instance id stays with this connection,
    // and later events name it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (Find(id) != nullptr) { // reported twice (connected before the start)
        // SDL counts the opens of a controller, so this undoes the second one and leaves the first
        // in use.
        SDL_GameControllerClose(gc);
        return;
    }
    // A new entry holds nothing, so there is nothing to publish yet.
    g_controllers.push_back(Controller{gc, id, 0, 0});
    g_connected.store(static_cast<int>(g_controllers.size()));
    const char* name = SDL_GameControllerName(gc);
    LogInfo("PLATFORM: game controller connected: %s", name != nullptr ? name : "(no name)");
}

void Disconnect(SDL_JoystickID id) {
    auto it = std::find_if(g_controllers.begin(), g_controllers.end(),
                           [id](const Controller& c) { return c.id == id; });
    if (it == g_controllers.end()) return;
    SDL_GameControllerClose(it->sdl);
    g_controllers.erase(it);
    g_connected.store(static_cast<int>(g_controllers.size()));
    LogInfo("PLATFORM: game controller disconnected.");
    Publish(); // what it held is let go
}

// The stick's directions on one axis with the thresholds above.
uint32_t StickAxis(uint32_t bits, int value, PadButton negative, PadButton positive) {
    // Starting with right held, a value of 12000 keeps it, 10000 releases it, and -20000 swaps it
    // for left in one step. Between the thresholds a direction is neither set nor cleared.
    const uint32_t neg = Bit(negative), pos = Bit(positive);
    if (value <= -kStickOn) return (bits & ~pos) | neg;
    if (value >= kStickOn) return (bits & ~neg) | pos;
    if (value > -kStickOff) bits &= ~neg;
    if (value < kStickOff) bits &= ~pos;
    return bits;
}

} // namespace

Result PadOpen() {
    if (FailPoint("pad.open")) return DIERR_GENERIC;
    std::lock_guard<std::mutex> lock(g_padMutex);
    // Old records go, but held stays: a button down at this moment gives no press record, though
    // its release will give one.
    g_pad.open = true;
    g_pad.overflow = false;
    g_pad.records.clear();
    return RESULT_OK;
}

void PadClose() {
    std::lock_guard<std::mutex> lock(g_padMutex);
    // The buttons may still be down, so held survives the reset; the sequence numbers start over.
    const uint32_t held = g_pad.held;
    g_pad = PadDevice{};
    g_pad.held = held;
}

// *inOutCount is the room in out on entry and the number taken on return. A null out discards the
// records, under the same limit of one change per button.
Result PadRead(PadRecord* out, uint32_t* inOutCount) {
    if (inOutCount == nullptr) return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(g_padMutex);
    if (!g_pad.open) {
        *inOutCount = 0;
        return DIERR_NOTINITIALIZED;
    }
    // As the mouse: a button changes at most once a read, so a press and its release that came
    // between two reads reach the reader one read apart.
    uint32_t n = 0, changed = 0;
    while (n < *inOutCount && !g_pad.records.empty()) {
        const uint32_t bit = 1u << g_pad.records.front().button;
        // Queued "a" down, "a" up, "b" down: the first read takes the press of "a", the second the
        // other two. Stopping here, instead of skipping the record, keeps the order.
        if ((changed & bit) != 0) break;
        changed |= bit;
        if (out != nullptr) out[n] = g_pad.records.front();
        ++n;
        g_pad.records.pop_front();
    }
    *inOutCount = n;
    // An overflow is reported once, together with the records that were kept.
    const Result r = g_pad.overflow ? DI_BUFFEROVERFLOW : RESULT_OK;
    g_pad.overflow = false;
    return r;
}

int PadConnected() {
    return g_connected.load();
}

uint32_t PadHeld() {
    std::lock_guard<std::mutex> lock(g_padMutex);
    // Valid without PadOpen as well; 0 while the window is not in front.
    return g_pad.held;
}

const char* PadButtonName(PadButton b) {
    return b < PAD_BUTTON_COUNT ? kNames[b] : "";
}

PadButton PadButtonFromName(const char* name) {
    if (name == nullptr) return PAD_BUTTON_COUNT;
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
        if (strcasecmp(name, kNames[b]) == 0) return static_cast<PadButton>(b);
    return PAD_BUTTON_COUNT;
}

// ---- test hooks ----------------------------------------------------------------------------------
bool TestPadAttach() {
    std::lock_guard<std::mutex> lock(g_testMutex);
    // Without the running service SDL would not report the virtual controller to PadOnEvent.
    if (!g_service) return false;
    if (g_testJoystick != nullptr) return true;
    SDL_VirtualJoystickDesc d;
    std::memset(&d, 0, sizeof d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Sized by SDL's controller enums, so the setters below can use those values directly as
    // button and axis numbers.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Virtual game controller";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return false;
    g_testJoystick = SDL_JoystickOpen(index);
    return g_testJoystick != nullptr;
}

bool TestPadButton(PadButton b, bool down) {
    std::lock_guard<std::mutex> lock(g_testMutex);
    const int sdl = ToSdl(b);
    if (g_testJoystick == nullptr || sdl == SDL_CONTROLLER_BUTTON_INVALID) return false;
    return SDL_JoystickSetVirtualButton(g_testJoystick, sdl, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool TestPadStick(int x, int y) {
    std::lock_guard<std::mutex> lock(g_testMutex);
    if (g_testJoystick == nullptr) return false;
    // Clamping comes before the narrowing cast: 40000 becomes 32767 instead of wrapping to -25536.
    auto axis = [](int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); };
    return SDL_JoystickSetVirtualAxis(g_testJoystick, SDL_CONTROLLER_AXIS_LEFTX, axis(x)) == 0 &&
           SDL_JoystickSetVirtualAxis(g_testJoystick, SDL_CONTROLLER_AXIS_LEFTY, axis(y)) == 0;
}

void TestPadDetach() {
    std::lock_guard<std::mutex> lock(g_testMutex);
    if (g_testJoystick == nullptr) return;
    // Read before closing, as the handle cannot be asked afterwards.
    const SDL_JoystickID id = SDL_JoystickInstanceID(g_testJoystick);
    SDL_JoystickClose(g_testJoystick);
    g_testJoystick = nullptr;
    // Detaching takes a device index, which may have changed since attaching, so it is looked up
    // again by the instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

// ---- the window thread's side ----------------------------------------------------------------------
namespace media {

void PadServiceStart() {
    if (g_service) return;
    // The window's focus decides (PadOnFocus); SDL's own rule would drop the events of a window
    // that the video driver never reports in front.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A failure leaves g_service false: the program runs on without controllers, and
    // PadServiceStop then has nothing to undo.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: no game controllers: %s", SDL_GetError());
        return;
    }
    g_service = true;
    g_padFocused = true;
}

void PadServiceStop() {
    if (!g_service) return;
    // The test controller and the open controllers go while SDL's service still runs; shutting it
    // down comes last.
    TestPadDetach();
    for (Controller& c : g_controllers)
        SDL_GameControllerClose(c.sdl);
    g_controllers.clear();
    g_connected.store(0);
    {
        std::lock_guard<std::mutex> lock(g_padMutex);
        // This closes the device too: reads give DIERR_NOTINITIALIZED until PadOpen is called
        // again.
        g_pad = PadDevice{};
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_service = false;
}

// True means that the event was a controller's and needs no other handling, even if it changed
// nothing here.
bool PadOnEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For this event SDL's which is a device index; for the removal below it is the instance
        // id.
        Connect(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Disconnect(e.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Controller* c = Find(e.cbutton.which);
        const PadButton b = FromSdl(e.cbutton.button);
        if (c == nullptr || b == PAD_BUTTON_COUNT) return true;
        c->buttons = e.type == SDL_CONTROLLERBUTTONDOWN ? (c->buttons | Bit(b)) : (c->buttons & ~Bit(b));
        Publish();
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Controller* c = Find(e.caxis.which);
        if (c == nullptr) return true;
        // On SDL's vertical axis negative values point up, hence PAD_UP as the negative side.
        // Other axes leave the pad unchanged.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            c->stick = StickAxis(c->stick, e.caxis.value, PAD_LEFT, PAD_RIGHT);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            c->stick = StickAxis(c->stick, e.caxis.value, PAD_UP, PAD_DOWN);
        else
            return true;
        Publish();
        return true;
    }
    default:
        return false;
    }
}

void PadOnFocus(bool focused) {
    // Controllers keep their own state in the background, so on return the buttons still down are
    // recorded as pressed again.
    g_padFocused = focused;
    Publish();
}

} // namespace media

} // namespace plat
