// Replacing a file so that a crash or a full disk never leaves it half written: the data goes to
// "<path>.tmp", is flushed to disk, and only then renamed over the old file; the directory entry
// is flushed afterwards so the rename itself survives a power cut. Readers see either the old
// file or the new one. A replaced file keeps its mode; a new one is made with the umask's. Used for saved
// games, the player configuration, the highscore table, riddle progress and the data generator's output.
#pragma once

#include <cstdint>
#include <string>

// Writes length bytes as the new content of path. On any failure the old file is untouched,
// the temporary file is removed, the reason is logged as "<who>: ..." and false is returned;
// error (when given) then receives the system's error number of the step that failed (ENOSPC,
// EACCES, ...; EINVAL for a missing path). On success it is set to 0.
bool WriteFileSafely(const char* who, const char* path, const void* data, uint32_t length,
                     int* error = nullptr);

// Replaces a damaged file with new content while keeping the damaged one: the old file is renamed
// to "<path>.damaged" ("<path>.damaged2" … when that name is taken, so an older damaged copy is
// not lost), then the new content is written as in WriteFileSafely. When the new file cannot be
// written, the damaged one is put back. keptAs (optional) receives the damaged copy's name (empty
// when there was no old file). False, logged as "<who>: ...", when nothing changed.
bool ReplaceDamagedFile(const char* who, const char* path, const void* data, uint32_t length,
                        std::string* keptAs = nullptr);
