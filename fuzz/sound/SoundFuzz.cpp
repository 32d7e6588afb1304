// Sample data blocks and sound containers from untrusted bytes. The first byte chooses the form:
// even — one sample data block (20-byte header + PCM); odd — a whole sound container image.
// Every sample made is played and mixed by hand, so the mixer reads all the PCM it was given;
// a sample is ok exactly when its block passes the header check.
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Platform/Media/PlatAudio.h"
#include "Sound/SndLib.h"
#include "Sound/Soma.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

SOMA* g_soma = nullptr;

void Check(bool cond, const char* what) {
    if (!cond) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

void PlayAndMix(SOMA_SAMPLE* s) {
    if (s == nullptr || s->ok == 0) return;
    s->SetVolume(-600);
    s->Play(0);
    s->Play(SOMA_PLAY_LOOP); // a copy over the playing sample
    int16_t out[2 * 300];
    plat::AudioTestMix(out, 300);
    g_soma->Update();
    g_soma->StopAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetOutputs(0);
    LogAllOff();
    InitBL();
    g_soma = new SOMA;
    g_soma->Init(nullptr, SOMA_MAX_PLAYING, 0);
    if (!g_soma->IsInitialized()) {
        std::fprintf(stderr, "fuzz_sound: no sound device under the dummy driver\n");
        std::abort();
    }
    SomaSetGlobal(g_soma);
    plat::AudioTestSetManualMix(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    // A copy of exactly the input's bytes, so that a read past the end is caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    const uint8_t* p = n > 0 ? bytes.data() : nullptr;
    if ((data[0] & 1) == 0) {
        SOMA_HEADER h{};
        const SOMA_BLOCK_CHECK check = SOMA_CheckBlock(p, n, &h);
        SOMA_SAMPLE s(p, n, 0, 0);
        Check((s.ok != 0) == (p != nullptr && check == SOMA_BLOCK_OK), "ok matches the header check");
        Check(s.Malformed() == (p != nullptr && check != SOMA_BLOCK_OK),
              "malformed matches the header check");
        if (check == SOMA_BLOCK_OK) Check(h.length <= n - SOMA_HEADER_SIZE, "PCM inside the block");
        PlayAndMix(&s);
    } else {
        FCFLIB_SNDBUF lib;
        if (lib.LoadFromMemory(p, static_cast<int32_t>(n), FCF_LOAD_OWNED) == 0) {
            for (int32_t i = 0; i < lib.EntryCount(); ++i) {
                SOMA_SAMPLE* s = lib.GetSample(i);
                Check(s != nullptr && s->ok != 0, "a loaded container has only good samples");
                PlayAndMix(s);
            }
        }
    }
    Check(g_soma->PlayingCount() == 0, "nothing left playing");
    return 0;
}
