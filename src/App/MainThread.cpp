#include "App/MainThread.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatWindow.h"

#include <new>

namespace {

void MainThreadFunction(void* parameter) {
    auto* self = static_cast<MAIN_THREAD*>(parameter);
    plat::SetCurrentThreadName("corv-main");
    for (;;) {
        const uint32_t bits = SignalTake(self->thread.signals, 2);
        if (bits & SIG_INBOX_START) break;
        if (bits & SIG_INBOX_STOP) {
            // The start-up failed after the thread was made: end without running the program.
            LogInfo("MainThread stopped before its start.");
            ThreadExit(&self->thread, 0);
            return;
        }
        SleepMs(100);
    }
    LogInfo("MAIN: MainThread runnning.");
    const int16_t result = self->program != nullptr ? self->program(self->control) : 0;
    self->result.store(result);
    LogInfo("MainThread exiting...");
    ThreadExit(&self->thread, 0); // the last touch of self: the window thread may free it now
    // wakes the window thread's wait for messages, so that it sees the exit signal at once
    plat::PostMessage(nullptr, plat::MSG_NULL, 0, 0);
}

} // namespace

MAIN_THREAD* MainThreadCreate(MAIN_PROGRAM program, GLOBAL_CONTROL_BASE* control) {
    auto* self = new (std::nothrow) MAIN_THREAD{};
    if (self == nullptr) return nullptr;
    self->program = program;
    self->control = control;
    // Marks the program as not yet returned; the thread overwrites it.
    self->result.store(1);
    self->thread.create_flag = SignalCreate();
    if (self->thread.create_flag == nullptr) {
        LogError("MAIN: Start MainThread CreateFlag failed.");
        delete self;
        return nullptr;
    }
    if (Thread_Create(&self->thread, MainThreadFunction, self, 1, 0, "app.thread") != 0) {
        LogError("MAIN: Thread_Create failed.");
        // No thread exists on this path, so the signal box and the object are freed here directly.
        SignalDestroy(self->thread.create_flag);
        delete self;
        return nullptr;
    }
    return self;
}

void MainThreadFree(MAIN_THREAD* mainThread) {
    if (mainThread == nullptr) return;
    ThreadClose(&mainThread->thread);
    SignalDestroy(mainThread->thread.create_flag);
    delete mainThread;
}
