/*
 * Passes the game's effect calls on to the program's sound player; without a player each call does
 * nothing.
 */
#include "Drawn/QuiSndEffects.h"

#include "Sound/QuiSnd.h"

namespace corv {

void QuiSndEffects::PlayFX(int id) {
    if (player_) player_->PlayFX(id);
}

void QuiSndEffects::PlayFXLooped(int id) {
    if (player_) player_->PlayFXLooped(id);
}

void QuiSndEffects::StopFX(int id) {
    if (player_) player_->StopFX(id);
}

// The sample is found through the entry's index, so the id is looked up first. An unknown id or a
// missing sample plays nothing.
void QuiSndEffects::PlayFXAtVolume(int id, int volume) {
    if (!player_ || !player_->IsEnabled() || !QUISND_SoundPresent()) return;
    const QUISND_ENTRY* entry = player_->GetEntry(id);
    if (!entry) return;
    if (SOMA_SAMPLE* sample = player_->GetSample(entry->index)) player_->PlaySample(sample, volume);
}

void QuiSndEffects::PlayOneShotFX(const char* path, int entry, int volume, bool loop) {
    if (player_) player_->PlayOneShotFX(path, entry, volume, loop);
}

} // namespace corv
