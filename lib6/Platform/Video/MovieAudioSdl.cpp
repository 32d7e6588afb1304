// The movie's sound output on the system's audio device, through SDL's queued audio.
#include "Platform/Video/PlatMovie.h"

#include <SDL.h>

namespace plat {

namespace {

class SdlAudioOut final : public MovieAudioOut {
public:
    SdlAudioOut(SDL_AudioDeviceID dev, int rate) : dev_(dev), rate_(rate) {}
    ~SdlAudioOut() override {
        SDL_CloseAudioDevice(dev_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int Rate() const override { return rate_; }
    bool Queue(const void* pcm, uint32_t bytes) override { return SDL_QueueAudio(dev_, pcm, bytes) == 0; }
    uint32_t Queued() const override { return SDL_GetQueuedAudioSize(dev_); }
    void Pause(bool on) override { SDL_PauseAudioDevice(dev_, on ? 1 : 0); }
    void Clear() override { SDL_ClearQueuedAudio(dev_); }

private:
    SDL_AudioDeviceID dev_;
    int rate_;
};

} // namespace

std::unique_ptr<MovieAudioOut> MovieAudioOpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really takes.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(dev, 1);
    return std::make_unique<SdlAudioOut>(dev, want.freq);
}

} // namespace plat
