/*
 * Loads whole files, byte ranges and payloads with a length header into memory, saves files and
 * joins paths. The three loaders compare the wanted size with the file's length and then read
 * through ReadExactly, so they return either complete data or null. A failure closes the handle if
 * it was opened and releases the memory taken here, but never a buffer passed in by the caller. A
 * block allocated here belongs to the caller on success.
 */
#include "Res/FileLoad.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstring>

// Reads exactly count bytes from an open handle. The base library's ReadFile does not give the
// count it read, so the loop runs on the handle's descriptor: a short file is a failure here.
static bool ReadExactly(int16_t handle, void* buffer, uint32_t count) {
    const int fd = BlFileDescriptor(handle);
    if (fd < 0) return false;
    auto* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const long n = plat::FileRead(fd, p + done, count - done);
        // A read may deliver fewer bytes than asked for, so the loop goes on from done. Zero means
        // the file ended early and a negative value is an error; both fail. A count of 0 succeeds
        // without reading.
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

void* FILE_Load(const char* path, void* buffer, int32_t* sizeOut, uint32_t bufferCapacity) {
    if (path == nullptr) return nullptr;
    const int32_t length = LengthFile(path);
    if (length < 0) {
        LogError("FILE_Load: LengthFile failed: '%s'.", path);
        return nullptr;
    }
    // Negative lengths have been refused above, so the cast keeps the value. The capacity counts
    // only for a buffer passed in; without one the block is made to fit.
    if (buffer != nullptr && static_cast<uint32_t>(length) > bufferCapacity) {
        LogError("FILE_Load: file does not fit into the buffer: '%s'.", path);
        return nullptr;
    }
    void* block = buffer;
    if (block == nullptr) {
        block = CORV_GETMEM(static_cast<uint32_t>(length));
        if (block == nullptr) {
            LogError("FILE_Load: no memory.");
            return nullptr;
        }
    }
    const int16_t h = OpenFile(path, BL_OPEN_READ);
    if (h < 0) {
        // Only a block allocated here is released; on every failure sizeOut stays untouched.
        if (buffer == nullptr) CORV_FREEMEM(block);
        LogError("FILE_Load: OpenFile failed: '%s'.", path);
        return nullptr;
    }
    if (!ReadExactly(h, block, static_cast<uint32_t>(length))) {
        if (buffer == nullptr) CORV_FREEMEM(block);
        CloseFile(h);
        LogError("FILE_Load: ReadFile failed: '%s'.", path);
        return nullptr;
    }
    CloseFile(h);
    if (sizeOut != nullptr) *sizeOut = length;
    return block;
}

int32_t FILE_Save(const char* path, const void* data, int32_t length) {
    // Null data is accepted with length 0. The call then skips the write and returns 0, so success
    // has to be tested as a result of 0 or more, not as nonzero.
    if (path == nullptr || length < 0 || (data == nullptr && length > 0)) return -1;
    const int16_t h = OpenFile(path, BL_OPEN_NEW);
    if (h < 0) {
        LogError("FILE_Save: BL_OpenFile failed: '%s'.", path);
        return -1;
    }
    if (length > 0 && WriteFile(h, data, static_cast<uint32_t>(length)) != 0) {
        CloseFile(h);
        LogError("FILE_Save: BL_WriteFile failed.");
        return -1;
    }
    // An error while closing also fails the save, since written data may not have reached the
    // file.
    if (CloseFile(h) != 0) {
        LogError("FILE_Save: BL_WriteFile failed.");
        return -1;
    }
    return length;
}

// The range includes start and excludes end: 100 and 160 read the 60 bytes 100..159. A buffer
// passed in must hold at least end - start bytes, as its capacity is not known here.
void* FILE_LoadPart(const char* path, void* buffer, int32_t start, int32_t end) {
    if (path == nullptr) return nullptr;
    if (start < 0 || end <= start) {
        LogError("FILE_LoadPart: Wrong part size.");
        return nullptr;
    }
    const int16_t h = OpenFile(path, BL_OPEN_READ);
    if (h < 0) {
        LogError("FILE_LoadPart: Cannot open file: '%s'.", path);
        return nullptr;
    }
    const long length = plat::FileLength(BlFileDescriptor(h));
    // A file of exactly end bytes passes. As end is at least 1, a negative length is refused here
    // too.
    if (length < end) {
        CloseFile(h);
        LogError("FILE_LoadPart: Part %d..%d beyond the end of the file: '%s'.", static_cast<int>(start),
                 static_cast<int>(end), path);
        return nullptr;
    }
    if (start > 0 && SeekFile(h, start) != 0) {
        CloseFile(h);
        LogError("FILE_LoadPart: Cannot seek to <%d>.", static_cast<int>(start));
        return nullptr;
    }
    const auto size = static_cast<uint32_t>(end - start);
    void* block = buffer;
    if (block == nullptr) {
        block = CORV_GETMEM(size);
        if (block == nullptr) {
            CloseFile(h);
            LogError("FILE_LoadPart: Cannot alloc memory for part.");
            return nullptr;
        }
    }
    if (!ReadExactly(h, block, size)) {
        if (buffer == nullptr) CORV_FREEMEM(block);
        CloseFile(h);
        LogError("FILE_LoadPart: Cannot read from file: '%s'.", path);
        return nullptr;
    }
    CloseFile(h);
    return block;
}

// The file starts with a 20-byte header whose bytes 16..19 give the payload length. The header
// goes to the caller's array, which needs room for 20 bytes and may already be filled when a later
// step fails. The payload length is not returned separately; the caller takes it from the header.
void* FILE_LoadWithHeader(const char* path, uint8_t* header) {
    if (path == nullptr || header == nullptr || !FILE_Exists(path)) return nullptr;
    const int16_t h = OpenFile(path, BL_OPEN_READ);
    if (h < 0) return nullptr;
    const long length = plat::FileLength(BlFileDescriptor(h));
    if (length < 20 || !ReadExactly(h, header, 20)) {
        CloseFile(h);
        return nullptr;
    }
    const uint32_t dataLength = FILE_GetU32(header + 16);
    // The length was found to be at least 20 above, so the subtraction cannot wrap. A 100-byte
    // file allows a payload of up to 80 bytes; bytes after a shorter payload are ignored.
    if (dataLength > static_cast<unsigned long>(length) - 20) {
        CloseFile(h);
        return nullptr;
    }
    // This block comes from GetMem, not CORV_GETMEM as in the other loaders, and is released with
    // the matching FreeMem.
    void* block = GetMem(dataLength);
    if (block == nullptr) {
        CloseFile(h);
        return nullptr;
    }
    // The handle already stands at byte 20 after the header read, so no seek is needed.
    if (!ReadExactly(h, block, dataLength)) {
        FreeMem(block);
        CloseFile(h);
        return nullptr;
    }
    CloseFile(h);
    return block;
}

bool FILE_Exists(const char* path) {
    return path != nullptr && ExistFile(path) == 1;
}

char* FILE_AppendPath(char* directory, size_t capacity, const char* name) {
    if (directory == nullptr || name == nullptr) return nullptr;
    const size_t dirLen = strnlen(directory, capacity);
    // No terminating zero was found within capacity, so there is no valid string to extend. A
    // capacity of 0 ends here too.
    if (dirLen == capacity) return nullptr;
    const bool needSep = dirLen == 0 || directory[dirLen - 1] != '\\';
    const size_t nameLen = std::strlen(name);
    // Checked before anything is written, so a refused call leaves directory unchanged. For
    // "C:\data" and "a.txt" the need is 7 + 1 + 5 + 1 = 14 bytes, the last one for the terminating
    // zero.
    if (dirLen + (needSep ? 1 : 0) + nameLen + 1 > capacity) return nullptr;
    size_t pos = dirLen;
    if (needSep) directory[pos++] = '\\';
    std::memcpy(directory + pos, name, nameLen + 1);
    return directory;
}
