// FCFLIB_SNDBUF: a sound container — a BCF container whose every entry, when loaded, becomes a
// SOMA sample made from the entry's bytes (20-byte sample header and PCM data); entry i is
// sample i. A malformed entry fails the load of the container (logged, see Soma.h). Without a
// sound manager the samples are made but stay not ok, so a container still loads on a machine
// without sound.
//
// Items are always owned samples; block mode (FCF_BLOCKMEM) is refused, because the items would
// be raw bytes instead of samples.
#pragma once

#include "Res/Fcf.h"
#include "Sound/Soma.h"

class FCFLIB_SNDBUF : public FCF_LIBRARY {
public:
    explicit FCFLIB_SNDBUF(SOMA* manager = nullptr) : manager_(manager) {}
    ~FCFLIB_SNDBUF() override;

    void* CreateItem(void* data, int32_t size) override;
    void* CreateFirstItem(void* data, int32_t size) override; // a sample as well
    void FreeItem(void* item) override;                       // deletes the sample

    int16_t Load(const char* path, uint32_t flags) override;
    int16_t LoadFromMemory(const void* image, int32_t length, uint32_t flags) override;
    int16_t LoadPart(const char* path, int32_t first, int32_t count, uint32_t flags) override;

    SOMA_SAMPLE* GetSample(int32_t index) const { return static_cast<SOMA_SAMPLE*>(GetItem(index)); }

private:
    bool RefuseBlockMode(uint32_t flags);
    SOMA* manager_;
};
