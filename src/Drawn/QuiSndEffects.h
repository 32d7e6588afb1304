// The game's effect player over the sound player of the graphics library's sound module (QUISND):
// what the game map and the sprites play goes through here.
#pragma once

#include "Model/Presentation.h"

class QUISND;

namespace corv {

class QuiSndEffects : public SoundEffects {
public:
    explicit QuiSndEffects(QUISND* player) : player_(player) {}
    void PlayFX(int id) override;
    void PlayFXLooped(int id) override;
    void StopFX(int id) override;
    void PlayFXAtVolume(int id, int volume) override;
    void PlayOneShotFX(const char* path, int entry, int volume, bool loop) override;

private:
    QUISND* player_;
};

} // namespace corv
