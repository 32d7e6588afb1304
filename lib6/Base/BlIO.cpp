// File I/O over the platform layer: a fixed table of 50 handles.
//
// The table has a lock because the log of another thread opens and closes its file through the
// same table. The lock is held only around table changes and the open/close calls themselves,
// never while a message is sent (the message log writes through this table as well).
#include "Base/BlIO.h"

#include "Base/BlError.h"
#include "Platform/Base/PlatBase.h"

#include <cerrno>
#include <climits>
#include <mutex>

namespace {

constexpr const char* kModule = "BASELIB IO";

struct Slot {
    uint16_t status;
    int fd;
};

struct Table {
    uint32_t flags; // 0x1: initialised
    int16_t open_count;
    Slot slots[BL_MAX_FILES];
};

std::mutex gLock;
Table gTable{};

bool ValidMode(int16_t mode) {
    return mode == BL_OPEN_READ || mode == BL_OPEN_WRITE || mode == BL_OPEN_READWRITE ||
           mode == BL_OPEN_APPEND || mode == BL_OPEN_NEW;
}

bool HandleInRange(int16_t handle) {
    return handle >= 0 && handle < BL_MAX_FILES;
}

int16_t NotInitialised(const char* function) {
    SetLocation(nullptr, kModule, function);
    SendBasicErrorMsg(BLERR_ERROR, 3, 40, 29, 46); // System not initilized.
    return -1;
}

int16_t InvalidHandle(const char* function, int16_t handle) {
    SetErrorData("handle: %d", handle);
    SetLocation(nullptr, kModule, function);
    SendDataErrorMsg(BLERR_ERROR, 3, 30, 42, 15); // No valid handle.
    return -1;
}

// The descriptor of an open slot, or -1 with the slot's status in *status.
int OpenDescriptor(int16_t handle, uint16_t* status) {
    std::lock_guard<std::mutex> lk(gLock);
    const Slot& s = gTable.slots[handle];
    *status = s.status;
    return s.status == BL_SLOT_OPEN ? s.fd : -1;
}

} // namespace

int16_t InitBL() {
    {
        std::lock_guard<std::mutex> lk(gLock);
        if (!(gTable.flags & 1)) {
            for (Slot& s : gTable.slots)
                s = Slot{BL_SLOT_FREE, -1};
            gTable.open_count = 0;
            gTable.flags |= 1;
            return 0;
        }
    }
    SetLocation(nullptr, kModule, "InitBL");
    SendBasicErrorMsg(BLERR_ERROR, 3, 40, 84, 46); // System already initilized.
    return -1;
}

int16_t FreeBL(void* table) {
    (void)table; // there is one table
    {
        std::lock_guard<std::mutex> lk(gLock);
        if (gTable.flags & 1) {
            gTable.flags &= ~1u;
            for (Slot& s : gTable.slots) {
                if (s.status == BL_SLOT_OPEN) plat::FileClose(s.fd);
                s = Slot{BL_SLOT_FREE, -1};
            }
            gTable.open_count = 0;
            return 0;
        }
    }
    return NotInitialised("FreeBL");
}

int16_t OpenFile(const char* name, int16_t mode) {
    enum { kOk, kNotInit, kNoSlot, kBadMode, kOpenFailed } result = kOk;
    int16_t handle = -1;
    {
        std::lock_guard<std::mutex> lk(gLock);
        if (!(gTable.flags & 1)) {
            result = kNotInit;
        } else {
            for (int16_t i = 0; i < BL_MAX_FILES; ++i) {
                if (gTable.slots[i].status == BL_SLOT_FREE) {
                    handle = i;
                    break;
                }
            }
            if (handle < 0) {
                result = kNoSlot;
            } else if (!ValidMode(mode)) {
                result = kBadMode;
            } else {
                const int fd = name != nullptr ? plat::FileOpen(name, mode) : -1;
                if (fd < 0) {
                    result = kOpenFailed;
                } else {
                    gTable.slots[handle] = Slot{BL_SLOT_OPEN, fd};
                    ++gTable.open_count;
                }
            }
        }
    }
    switch (result) {
    case kOk:
        return handle;
    case kNotInit:
        return NotInitialised("OpenFile");
    case kNoSlot:
        SetErrorData("%s", name != nullptr ? name : "");
        SetLocation(nullptr, kModule, "OpenFile");
        SendDataErrorMsg(BLERR_ERROR, 5, 30, 13, 40, 15, 28); // No file system handle free.
        return -1;
    case kBadMode:
        SetErrorData("%s", name != nullptr ? name : "");
        SetLocation(nullptr, kModule, "OpenFile");
        SendDataErrorMsg(BLERR_ERROR, 5, 30, 42, 13, 43, 58); // No valid file access mode.
        return -1;
    case kOpenFailed:
        SetLocation(nullptr, kModule, "OpenFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 27, 1, 13); // Can not open file.
        return -1;
    }
    return -1;
}

int16_t CloseFile(int16_t handle) {
    enum { kOk, kNotInit, kBadHandle, kNotOpen, kCloseFailed } result = kOk;
    uint16_t status = 0;
    int err = 0;
    {
        std::lock_guard<std::mutex> lk(gLock);
        if (!(gTable.flags & 1)) {
            result = kNotInit;
        } else if (!HandleInRange(handle)) {
            result = kBadHandle;
        } else {
            Slot& s = gTable.slots[handle];
            status = s.status;
            if (s.status != BL_SLOT_OPEN) {
                result = kNotOpen;
            } else {
                // The descriptor is gone after close() even when it reports an error, so the
                // slot is freed either way; keeping it would later close a reused descriptor.
                if (plat::FileClose(s.fd) != 0) {
                    err = errno;
                    result = kCloseFailed;
                }
                s = Slot{BL_SLOT_FREE, -1};
                --gTable.open_count;
            }
        }
    }
    switch (result) {
    case kOk:
        return 0;
    case kNotInit:
        return NotInitialised("CloseFile");
    case kBadHandle:
        return InvalidHandle("CloseFile", handle);
    case kNotOpen:
        SetErrorData("handle: %d status: %u", handle, status);
        SetLocation(nullptr, kModule, "CloseFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 13, 29, 1); // File not open.
        return -1;
    case kCloseFailed:
        SetErrorData("errnum: %d", err);
        SetLocation(nullptr, kModule, "CloseFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 27, 2, 13); // Can not close file.
        return -1;
    }
    return -1;
}

int16_t ReadFile(int16_t handle, void* buffer, uint32_t count) {
    if (!HandleInRange(handle)) return InvalidHandle("ReadFile", handle);
    uint16_t status = 0;
    const int fd = OpenDescriptor(handle, &status);
    if (fd < 0) {
        SetErrorData("handle: %d status: %u", handle, status);
        SetLocation(nullptr, kModule, "ReadFile");
        SendDataErrorMsg(BLERR_ERROR, 5, 13, 29, 1, 87, 8); // File not open for read.
        return -1;
    }
    // The platform reads until count bytes or the end of the file; fewer bytes are no failure.
    if (count > 0 && plat::FileRead(fd, buffer, count) < 0) {
        SetErrorData("handle: %d errnum: %d", handle, errno);
        SetLocation(nullptr, kModule, "ReadFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 27, 8, 13); // Can not read file.
        return -1;
    }
    return 0;
}

int16_t WriteFile(int16_t handle, const void* buffer, uint32_t count) {
    if (!HandleInRange(handle)) return InvalidHandle("WriteFile", handle);
    uint16_t status = 0;
    const int fd = OpenDescriptor(handle, &status);
    if (fd < 0) {
        SetLocation(nullptr, kModule, "WriteFile");
        SendBasicErrorMsg(BLERR_ERROR, 5, 13, 29, 1, 87, 9); // File not open for write.
        return -1;
    }
    // The platform writes all count bytes or fails.
    if (count > 0 && plat::FileWrite(fd, buffer, count) != static_cast<long>(count)) {
        SetErrorData("handle: %d errnum: %d", handle, errno);
        SetLocation(nullptr, kModule, "WriteFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 27, 9, 13); // Can not write file.
        return -1;
    }
    return 0;
}

int16_t SeekFile(int16_t handle, int32_t position) {
    if (!HandleInRange(handle)) return InvalidHandle("SeekFile", handle);
    uint16_t status = 0;
    const int fd = OpenDescriptor(handle, &status);
    if (fd < 0) {
        SetErrorData("handle: %d status: %u", handle, status);
        SetLocation(nullptr, kModule, "SeekFile");
        SendDataErrorMsg(BLERR_ERROR, 5, 13, 29, 1, 87, 6); // File not open for seek.
        return -1;
    }
    if (plat::FileSeek(fd, position) < 0) {
        SetLocation(nullptr, kModule, "SeekFile");
        SendBasicErrorMsg(BLERR_ERROR, 3, 27, 6, 13); // Can not seek file.
        return -1;
    }
    return 0;
}

int32_t LengthFile(const char* name) {
    const int fd = name != nullptr ? plat::FileOpen(name, BL_OPEN_READ) : -1;
    if (fd < 0) {
        SetErrorData("file: %s doshandle: %d", name != nullptr ? name : "", fd);
        SetLocation(nullptr, kModule, "LengthFile");
        SendDataErrorMsg(BLERR_ERROR, 3, 27, 1, 13); // Can not open file.
        return -1;
    }
    const long length = plat::FileLength(fd);
    plat::FileClose(fd);
    if (length < 0 || length > INT32_MAX) {
        SetErrorData("%s", name);
        SetLocation(nullptr, kModule, "LengthFile");
        SendDataErrorMsg(BLERR_ERROR, 6, 35, 1, 34, 30, 42, 15); // DOS open error no valid handle.
        return -1;
    }
    return static_cast<int32_t>(length);
}

int16_t ExistFile(const char* name) {
    if (name == nullptr || !plat::IsRegularFile(name)) return 0;
    const int fd = plat::FileOpen(name, BL_OPEN_READ);
    if (fd < 0) return 0;
    plat::FileClose(fd);
    return 1;
}

int BlFileDescriptor(int16_t handle) {
    if (!HandleInRange(handle)) return -1;
    uint16_t status = 0;
    return OpenDescriptor(handle, &status);
}

int BlOpenFileCount() {
    std::lock_guard<std::mutex> lk(gLock);
    return gTable.open_count;
}
