/*
 * Makes each container entry into a SOMA sample as the base class loads it. All three load paths
 * first refuse block mode and then add the ownership flag, so that the samples are deleted with
 * the container.
 */
#include "Sound/SndLib.h"

#include "Base/LogSys.h"

#include <new>

FCFLIB_SNDBUF::~FCFLIB_SNDBUF() {
    // Done here because virtual calls from the base destructor would no longer reach this class's
    // FreeItem.
    Clear();
}

void* FCFLIB_SNDBUF::CreateItem(void* data, int32_t size) {
    if (data == nullptr || size <= 0) {
        LogError("FCFLIB_SNDBUF: empty entry.");
        return nullptr;
    }
    auto* s = new (std::nothrow) SOMA_SAMPLE(data, static_cast<uint32_t>(size), 0, 0, manager_);
    if (s == nullptr) return nullptr;
    // Only malformed data is rejected. A sample without a manager or device buffer is kept,
    // silent.
    if (s->Malformed()) {
        delete s;
        return nullptr;
    }
    flags |= PTRARY_OWNITEMS;
    return s;
}

void* FCFLIB_SNDBUF::CreateFirstItem(void* data, int32_t size) {
    return CreateItem(data, size);
}

void FCFLIB_SNDBUF::FreeItem(void* item) {
    delete static_cast<SOMA_SAMPLE*>(item);
}

bool FCFLIB_SNDBUF::RefuseBlockMode(uint32_t loadFlags) {
    if ((loadFlags & FCF_BLOCKMEM) == 0) return false;
    LogError("FCFLIB_SNDBUF: block mode not supported.");
    // A refused load also empties the container, so earlier items are gone.
    Clear();
    return true;
}

int16_t FCFLIB_SNDBUF::Load(const char* path, uint32_t loadFlags) {
    if (RefuseBlockMode(loadFlags)) return -1;
    return FCF_LIBRARY::Load(path, loadFlags | FCF_OWNITEMS);
}

int16_t FCFLIB_SNDBUF::LoadFromMemory(const void* image, int32_t length, uint32_t loadFlags) {
    if (RefuseBlockMode(loadFlags)) return -1;
    return FCF_LIBRARY::LoadFromMemory(image, length, loadFlags | FCF_OWNITEMS);
}

int16_t FCFLIB_SNDBUF::LoadPart(const char* path, int32_t first, int32_t count, uint32_t loadFlags) {
    if (RefuseBlockMode(loadFlags)) return -1;
    return FCF_LIBRARY::LoadPart(path, first, count, loadFlags | FCF_OWNITEMS);
}
