// QUISND: the game's sound-effect player (the global control object's `gsnd`), the one place
// through which the game plays sounds. It owns the SOMA manager, holds the effect library (a
// sound container, "data\snd\fx.bcf") with a table that maps sound ids to entries and volumes,
// plays effects by id once or looping, and plays one-shot sounds straight from any other sound
// container (figure voices, tutorial speech), loading only the one entry needed and releasing it
// when its sound has finished.
//
// Without a working sound device everything stays silent and no operation fails visibly.
#pragma once

#include "Containers/DLList.h"
#include "Sound/SndLib.h"
#include "Sound/Soma.h"

#include <cstdint>

namespace plat {
struct Window;
}

// One sound id: the volume (hundredths of a decibel, 0 full) and the entry of the effect library.
struct QUISND_ENTRY {
    int16_t reserved0;
    int16_t volume;
    int32_t reserved1;
    int16_t index;
    int16_t reserved2;
};
static_assert(sizeof(QUISND_ENTRY) == 12, "a sound-id entry is 12 bytes");

constexpr int32_t QUISND_FX_COUNT = 47;
// The game's table: sound id i plays entry i of the effect library at full volume.
const QUISND_ENTRY* QUISND_FxTable();

// Set once a sound manager has been initialised; cleared when the player shuts down.
bool QUISND_SoundPresent();

class QUISND {
public:
    QUISND() = default;
    virtual ~QUISND(); // shuts down when the owner has not
    QUISND(const QUISND&) = delete;
    QUISND& operator=(const QUISND&) = delete;

    // Creates the manager (64 samples at most, finished samples looked for at every Update) and
    // makes it the process-wide one; without a device it is deleted again and sound stays off.
    virtual void Init(plat::Window* window);
    virtual void Shutdown();
    virtual void Disable();
    virtual void Enable();
    virtual int16_t IsEnabled() const;
    // Once per frame: the manager's Update (while enabled), then every one-shot container whose
    // sound no longer plays is released.
    virtual void Update();
    // A whole sound container, or null (logged).
    virtual FCFLIB_SNDBUF* LoadLibSNDFX(const char* path);
    virtual void ReleaseLib(FCFLIB_SNDBUF* library); // null is accepted
    // Loads the container and makes it the effect library (the previous one is released): 0, or
    // -1 when it cannot be loaded (the current library stays).
    virtual int16_t LoadSoundLibrary(const char* path, const QUISND_ENTRY* table, int32_t tableCount);
    virtual void ReleaseSoundLibrary();
    // Stores both; the player owns the library from now on, the table stays the caller's.
    virtual void SetSoundLibrary(FCFLIB_SNDBUF* library, const QUISND_ENTRY* table, int32_t tableCount);
    virtual SOMA_SAMPLE* GetSample(int32_t index) const;
    // Entry `entry` of the container at path, played once (or looping) at volume; null when
    // sound is off or the entry cannot be loaded (logged).
    virtual SOMA_SAMPLE* PlayOneShotFX(const char* path, int32_t entry, int32_t volume, bool loop);
    virtual SOMA_SAMPLE* PlaySample(SOMA_SAMPLE* sample, int32_t volume);
    virtual void PlayFX(int32_t id);
    virtual SOMA_SAMPLE* PlaySampleLooped(SOMA_SAMPLE* sample, int32_t volume);
    virtual void PlayFXLooped(int32_t id);
    virtual void StopSample(SOMA_SAMPLE* sample);
    virtual void StopFX(int32_t id); // the id's sample, not its playing copies
    virtual void StopAll();
    // The id's entry; a negative id means entry 0; null for an id beyond the table.
    virtual const QUISND_ENTRY* GetEntry(int32_t id) const;

    bool Ready() const { return ready != 0; }
    SOMA* Manager() const { return manager_; }
    int32_t OneShotCount() const { return oneShots.Count(); }

    uint8_t ready = 0;
    int16_t enabled = 0;
    FCFLIB_SNDBUF* library = nullptr;
    const QUISND_ENTRY* table = nullptr;
    int32_t tableCount = 0;

private:
    struct ONESHOT {
        FCFLIB_SNDBUF* library;
        int32_t entry;
        SOMA_SAMPLE* sample;
    };
    void ReleaseOneShots(bool all);
    bool Playable() const;

    DLList oneShots; // of ONESHOT
    SOMA* manager_ = nullptr;
};
