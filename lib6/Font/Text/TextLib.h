// FCFLIB_TEXT: the numbered texts of a text container file ("#TEXT(n){text}" entries). Text number
// i is the brace text of the i-th "TEXT" entry of the file, counted from 0; entries of other types
// are skipped. All texts live in one block owned by the library, each followed by a zero byte;
// the items point into it and are read-only.
//
// The program keeps two of them, made at start-up by the global control object: `errtextlib`
// (data\text\error.txt, the error texts) and `textlib` (data\text\generic.txt, every other text
// the player sees). Callers must be prepared for a missing text (null); TextLibGet gives "" then.
#pragma once

#include "Res/Fcf.h"

#include <cstdint>

class FCFLIB_TEXT : public FCF_LIBRARY {
public:
    FCFLIB_TEXT() = default;
    ~FCFLIB_TEXT() override;

    // The data pointer itself: text items are never copied.
    void* CreateItem(void* data, int32_t size) override;
    // Loads the "TEXT" entries of the text container at path in block mode (flags are not used).
    // A library that holds texts is emptied first, also when the load fails. 0 or -1 (logged).
    int16_t Load(const char* path, uint32_t flags) override;
    // The same for text-container data in memory (name is used in messages).
    int16_t LoadFromText(const char* data, int32_t length, const char* name);
    // Text number `number`, or null outside the file's texts.
    const char* GetText(int32_t number) const { return static_cast<const char*>(GetItem(number)); }
    // Writes every text to the log at error level, each after a line "+++ID: <number>".
    void Dump() const;
};

// The program's text libraries (null until the global control object has made them).
extern FCFLIB_TEXT* textlib;
extern FCFLIB_TEXT* errtextlib;

// Text `number` of library, or "" when the library or the text is missing.
const char* TextLibGet(const FCFLIB_TEXT* library, int32_t number);
