/*
 * Turns sound ids and container paths into SOMA samples and starts them. An id goes through the
 * table to an entry of the effect library, while a one-shot brings its own container, recorded in
 * a list until Update finds its sound finished. Starting a sound needs both the enabled flag and a
 * present device; stopping needs just the manager. Init comes first, because the containers loaded
 * later are given its manager.
 */
#include "Sound/QuiSnd.h"

#include "Base/LogSys.h"
#include "Platform/Media/PlatAudio.h"

#include <array>
#include <new>

namespace {

bool g_soundPresent = false;

constexpr std::array<QUISND_ENTRY, QUISND_FX_COUNT> MakeFxTable() {
    std::array<QUISND_ENTRY, QUISND_FX_COUNT> t{};
    for (int i = 0; i < QUISND_FX_COUNT; ++i)
        t[static_cast<size_t>(i)] = QUISND_ENTRY{0, 0, 0, static_cast<int16_t>(i), 0};
    return t;
}

constexpr std::array<QUISND_ENTRY, QUISND_FX_COUNT> kFxTable = MakeFxTable();

} // namespace

const QUISND_ENTRY* QUISND_FxTable() {
    return kFxTable.data();
}

bool QUISND_SoundPresent() {
    return g_soundPresent;
}

QUISND::~QUISND() {
    // A player already shut down has nothing left to release here. The qualified name calls this
    // class's Shutdown, as virtual calls in a destructor do not reach derived classes.
    if (ready != 0 || manager_ != nullptr || library != nullptr || oneShots.Count() > 0) QUISND::Shutdown();
}

void QUISND::Init(plat::Window* window) {
    // The pointers below are overwritten, not released, so a player in use needs Shutdown before
    // another Init.
    ready = 0;
    Disable();
    library = nullptr;
    table = nullptr;
    tableCount = 0;
    manager_ = new (std::nothrow) SOMA;
    if (manager_ != nullptr) {
        SomaSetGlobal(manager_);
        manager_->Init(window, SOMA_MAX_PLAYING, 0);
        if (manager_->IsInitialized()) {
            g_soundPresent = true;
            Enable();
        } else {
            delete manager_; // also clears the process-wide pointer
            manager_ = nullptr;
        }
    }
    // Set without a device too: ready says that Init has run, not that sound can be heard.
    ready = 1;
}

void QUISND::Shutdown() {
    Disable();
    // Containers go before the manager, because their samples refer to it and are stopped through
    // it when deleted.
    ReleaseSoundLibrary();
    ReleaseOneShots(true);
    if (manager_ != nullptr) {
        manager_->StopAll();
        manager_->Shutdown();
        delete manager_;
        manager_ = nullptr;
    }
    g_soundPresent = false;
    ready = 0;
}

void QUISND::Disable() {
    enabled = 0;
}

void QUISND::Enable() {
    enabled = 1;
}

int16_t QUISND::IsEnabled() const {
    return enabled;
}

bool QUISND::Playable() const {
    return enabled != 0 && g_soundPresent;
}

void QUISND::ReleaseOneShots(bool all) {
    DLLIST_ITER it = nullptr;
    for (void* p = oneShots.IterFirst(&it); p != nullptr; p = oneShots.IterNext(&it)) {
        auto* r = static_cast<ONESHOT*>(p);
        // Without a manager nothing can be playing, so the record is released as if finished.
        if (!all && manager_ != nullptr && manager_->IsPlaying(r->sample)) continue;
        oneShots.RemoveAt(&it);
        ReleaseLib(r->library);
        delete r;
    }
}

void QUISND::Update() {
    // The manager looks for finished samples first, so that their containers can be released in
    // the same call.
    if (enabled != 0 && manager_ != nullptr) manager_->Update();
    ReleaseOneShots(false);
}

FCFLIB_SNDBUF* QUISND::LoadLibSNDFX(const char* path) {
    auto* lib = new (std::nothrow) FCFLIB_SNDBUF(manager_);
    if (lib == nullptr) {
        LogError("LoadLibSNDFX: Cannot alloc FCFLIB_SNDBUF.");
        return nullptr;
    }
    if (lib->Load(path, FCF_LOAD_OWNED) != 0) {
        LogError("LoadLibSNDFX: Cannot load FCFLIB_SNDBUF.");
        delete lib;
        return nullptr;
    }
    return lib;
}

void QUISND::ReleaseLib(FCFLIB_SNDBUF* lib) {
    delete lib; // its samples stop and go with it
}

int16_t QUISND::LoadSoundLibrary(const char* path, const QUISND_ENTRY* t, int32_t count) {
    FCFLIB_SNDBUF* lib = LoadLibSNDFX(path);
    if (lib == nullptr) return -1;
    // The old library goes after the new one has loaded, so both are in memory for a moment.
    if (library != nullptr && library != lib) ReleaseLib(library);
    SetSoundLibrary(lib, t, count);
    return 0;
}

void QUISND::ReleaseSoundLibrary() {
    ReleaseLib(library);
    SetSoundLibrary(nullptr, nullptr, 0);
}

// Does not release the library it replaces; callers do that first. A null table forces the count
// to 0, whatever was passed.
void QUISND::SetSoundLibrary(FCFLIB_SNDBUF* lib, const QUISND_ENTRY* t, int32_t count) {
    library = lib;
    table = t;
    tableCount = t != nullptr ? count : 0;
}

SOMA_SAMPLE* QUISND::GetSample(int32_t index) const {
    return library != nullptr ? library->GetSample(index) : nullptr;
}

const QUISND_ENTRY* QUISND::GetEntry(int32_t id) const {
    if (table == nullptr || tableCount <= 0) return nullptr;
    // With 47 entries, id -3 gives entry 0, 46 the last entry and 47 null.
    if (id < 0) id = 0;
    return id < tableCount ? &table[id] : nullptr;
}

SOMA_SAMPLE* QUISND::PlayOneShotFX(const char* path, int32_t entry, int32_t volume, bool loop) {
    if (!Playable()) return nullptr;
    auto* lib = new (std::nothrow) FCFLIB_SNDBUF(manager_);
    if (lib == nullptr) {
        LogError("PlayOneShotFX: Cannot alloc FCFLIB_SNDBUF.");
        return nullptr;
    }
    if (lib->LoadPart(path, entry, 1, FCF_LOAD_OWNED) != 0) {
        LogError("PlayOneShotFX: Cannot load FCFLIB_SNDBUF.");
        ReleaseLib(lib);
        return nullptr;
    }
    // A partly loaded container keeps the original numbering, so the sample is asked for by entry,
    // not by 0.
    SOMA_SAMPLE* sample = lib->GetSample(entry);
    // the one-shot samples are the voices: the player's speech volume is theirs
    if (sample != nullptr && sample->buffer != nullptr)
        plat::SoundSetGroup(sample->buffer, plat::MixGroup::SPEECH);
    // The record is what later releases the container. If it cannot be stored, the container is
    // released at once and nothing plays.
    auto* record = new (std::nothrow) ONESHOT{lib, entry, sample};
    if (record == nullptr || !oneShots.Append(record)) {
        delete record;
        ReleaseLib(lib);
        return nullptr;
    }
    if (loop)
        PlaySampleLooped(sample, volume);
    else
        PlaySample(sample, volume);
    // The sample belongs to its container, so the pointer is valid until an Update finds the sound
    // finished, or until Shutdown.
    return sample;
}

SOMA_SAMPLE* QUISND::PlaySample(SOMA_SAMPLE* sample, int32_t volume) {
    if (sample == nullptr || !Playable()) return nullptr;
    // Set before the start, so the sound does not begin at an old level. If the sample is still
    // playing, that running sound changes volume too.
    sample->SetVolume(volume);
    return sample->Play(0);
}

SOMA_SAMPLE* QUISND::PlaySampleLooped(SOMA_SAMPLE* sample, int32_t volume) {
    if (sample == nullptr || !Playable()) return nullptr;
    sample->SetVolume(volume);
    return sample->Play(SOMA_PLAY_LOOP);
}

void QUISND::PlayFX(int32_t id) {
    if (enabled == 0 || table == nullptr) return;
    const QUISND_ENTRY* e = GetEntry(id);
    if (e == nullptr) return;
    SOMA_SAMPLE* s = GetSample(e->index);
    if (s != nullptr && g_soundPresent) PlaySample(s, e->volume);
}

// A second call while the id still loops starts a looping copy, which StopFX does not reach;
// StopAll ends it.
void QUISND::PlayFXLooped(int32_t id) {
    if (enabled == 0 || table == nullptr) return;
    const QUISND_ENTRY* e = GetEntry(id);
    if (e == nullptr) return;
    SOMA_SAMPLE* s = GetSample(e->index);
    if (s != nullptr && g_soundPresent) PlaySampleLooped(s, e->volume);
}

void QUISND::StopSample(SOMA_SAMPLE* sample) {
    if (manager_ != nullptr) manager_->StopSample(sample);
}

void QUISND::StopFX(int32_t id) {
    const QUISND_ENTRY* e = GetEntry(id);
    if (e != nullptr) StopSample(GetSample(e->index));
}

void QUISND::StopAll() {
    if (manager_ != nullptr) manager_->StopAll();
}
