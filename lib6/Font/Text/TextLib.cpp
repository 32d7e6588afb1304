/*
 * Loads numbered texts through the base library: CreateItem keeps each data pointer as the item
 * itself, and Dump and TextLibGet turn a missing text into an empty one.
 */
#include "Font/Text/TextLib.h"

#include "Base/LogSys.h"

FCFLIB_TEXT* textlib = nullptr;
FCFLIB_TEXT* errtextlib = nullptr;

// Clear is called here because virtual calls made from the base destructor would no longer reach
// this class's overrides.
FCFLIB_TEXT::~FCFLIB_TEXT() {
    Clear();
}

void* FCFLIB_TEXT::CreateItem(void* data, int32_t /*size*/) {
    return data;
}

int16_t FCFLIB_TEXT::Load(const char* path, uint32_t /*flags*/) {
    return FCF_LoadTextContainer(this, path, PTRARY_BLOCKMEM, FCF_TYPE_TEXT);
}

int16_t FCFLIB_TEXT::LoadFromText(const char* data, int32_t length, const char* name) {
    return LoadTextContainerFromMemory(data, length, FCF_TYPE_TEXT, name);
}

void FCFLIB_TEXT::Dump() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const char* text = GetText(i);
        LogPrintf(nullptr, LOG_ERROR, "+++ID: %ld", static_cast<long>(i));
        LogText(nullptr, LOG_ERROR, text ? text : "");
    }
}

const char* TextLibGet(const FCFLIB_TEXT* library, int32_t number) {
    const char* text = library ? library->GetText(number) : nullptr;
    return text ? text : "";
}
