/*
 * Turns command-line, environment and program locations into the directory of the game data and
 * the directory of the player's files, then fills the second from the first. Candidate directories
 * pass through Tidy, so repeats show up as equal strings, and the first one holding the marker
 * wins. The player's directory is the one piece of shared state: SetPlayerDir stores it and
 * PlayerFile builds on it, so it must be set before paths are asked for. PreparePlayerDir works
 * only on its arguments and does not set that state; a text list it keeps in the player's
 * directory remembers which data directories were already copied from.
 */
#include "Base/GamePaths.h"

#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace paths {

namespace {

std::string g_playerDir;

// dir + "/" + a relative name written either way.
std::string Join(const std::string& dir, const char* name) {
    // A null name counts as empty, so the result is then dir itself.
    std::string rel(name != nullptr ? name : "");
    for (char& c : rel)
        if (c == '\\') c = '/';
    if (dir.empty()) return rel;
    if (rel.empty()) return dir;
    // A dir that already ends in a slash, such as the root "/", gets no second one.
    return dir.back() == '/' ? dir + rel : dir + "/" + rel;
}

// "a/b/../c" → "a/c", "a/./b" → "a/b", repeated and trailing slashes dropped.
std::string Tidy(const std::string& path) {
    // Works on the text alone and does not look at the disk, so symbolic links are not resolved.
    // The result starts with "/" whatever came in, so a relative path must be made absolute first.
    // A ".." above the root is dropped: "/../a" gives "/a".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // Without a further slash, end is the path's size, so start moves past it and the loop
        // stops.
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? std::string("/") : out;
}

// A file that cannot be opened leaves *out untouched; PreparePlayerDir relies on this to see a
// missing list as an empty one.
bool ReadWhole(const std::string& path, std::string* out) {
    const int fd = plat::FileOpen(path.c_str(), 1);
    if (fd < 0) return false;
    const long length = plat::FileLength(fd);
    bool ok = length >= 0;
    if (ok) {
        out->resize(static_cast<size_t>(length));
        // An empty file succeeds without a read, and a read shorter than the measured length
        // counts as failure.
        ok = length == 0 || plat::FileRead(fd, out->data(), out->size()) == length;
    }
    plat::FileClose(fd);
    return ok;
}

// Copies from into to when to does not exist yet; true when to exists afterwards.
bool CopyMissing(const std::string& from, const std::string& to) {
    // This test keeps the player's own files from being overwritten and makes a repeated run
    // harmless.
    if (plat::IsRegularFile(to.c_str())) return true;
    std::string bytes;
    if (!ReadWhole(from, &bytes)) {
        LogError("GamePaths::PreparePlayerDir: cannot read '%s'.", from.c_str());
        return false;
    }
    const size_t cut = to.rfind('/');
    // The target's directory may not exist yet, as with "data/riddles" in a new player's
    // directory. A cut of 0 means the file lies directly in the root, where nothing needs making.
    if (cut != std::string::npos && cut > 0) plat::MakeDirs(to.substr(0, cut).c_str());
    if (!WriteFileSafely("GamePaths::PreparePlayerDir", to.c_str(), bytes.data(),
                         static_cast<uint32_t>(bytes.size())))
        return false;
    LogInfo("GamePaths::PreparePlayerDir: '%s' taken over as '%s'.", from.c_str(), to.c_str());
    return true;
}

} // namespace

std::vector<std::string> DataDirCandidates(const std::string& given, const std::string& exeDir) {
    std::vector<std::string> out;
    // Compares tidied paths, so one directory reached two ways is listed once, at its earlier and
    // therefore preferred place.
    auto add = [&out](const std::string& dir) {
        if (dir.empty()) return;
        const std::string tidy = Tidy(plat::AbsolutePath(dir.c_str()));
        for (const std::string& d : out)
            if (d == tidy) return;
        out.push_back(tidy);
    };
    // A directory that was named explicitly has no fallback: a wrong one gives an error instead of
    // other data being used silently.
    if (!given.empty()) {
        add(given);
        return out;
    }
    const std::string exe = exeDir.empty() ? plat::ExecutableDir() : exeDir;
    if (!exe.empty()) {
        // With the program in "/usr/bin" this becomes "/usr/share/corvellan".
        add(exe + "/../share/corvellan");
        add(exe);
    }
    add(plat::CurrentDir());
    return out;
}

std::string FindDataDir(const std::vector<std::string>& candidates, const char* marker) {
    // The marker may be a file or a directory. The order of the candidates decides when several
    // have it.
    for (const std::string& dir : candidates)
        if (plat::IsRegularFile(Join(dir, marker).c_str()) || plat::IsDirectory(Join(dir, marker).c_str()))
            return dir;
    return std::string();
}

std::string DataNotFoundMessage(const char* program, const std::vector<std::string>& tried) {
    std::string text =
        std::string(program) + ": the game's data set (data/ and corvellan.ini) was not found in:\n";
    for (const std::string& dir : tried)
        text += "  " + dir + "\n";
    text += "Name the directory that holds it with --data DIR.\n";
    return text;
}

std::string ChoosePlayerDir(const std::string& given) {
    if (!given.empty()) return Tidy(plat::AbsolutePath(given.c_str()));
    const std::string xdg = plat::EnvValue("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return Tidy(xdg) + "/corvellan";
    const std::string home = plat::EnvValue("HOME");
    if (!home.empty() && home[0] == '/') return Tidy(home + "/.local/share/corvellan");
    return std::string();
}

void SetPlayerDir(const std::string& dir) {
    g_playerDir = dir;
}

const std::string& PlayerDir() {
    return g_playerDir;
}

std::string PlayerFile(const char* name) {
    // With no directory set, the name comes back unchanged, backslashes included; only Join
    // converts them.
    if (g_playerDir.empty()) return name != nullptr ? std::string(name) : std::string();
    return Join(g_playerDir, name);
}

bool PreparePlayerDir(const std::string& playerDir, const std::string& dataDir, std::string* error) {
    // Takes the error code as a parameter because later calls may change errno. A null error is
    // allowed, and the log then gets only the short text.
    auto fail = [&](const std::string& what, int code) {
        if (error)
            *error = "cannot " + what + " the player's directory '" + playerDir + "' (" +
                     std::strerror(code) + ")";
        LogError("GamePaths::PreparePlayerDir: %s", error ? error->c_str() : what.c_str());
        return false;
    };
    if (playerDir.empty()) {
        if (error) *error = "there is no player's directory: neither HOME nor XDG_DATA_HOME is set";
        return false;
    }
    // The game keeps the save directory in a record of 256 characters, with room for a name.
    if (playerDir.size() > kPlayerDirMax) {
        if (error)
            *error = "the player's directory '" + playerDir + "' is too long (at most " +
                     std::to_string(kPlayerDirMax) + " characters)";
        return false;
    }
    // Cleared so that an old value is not reported as the reason; EACCES stands in when the call
    // fails without setting errno.
    errno = 0;
    if (!plat::MakeDirs(playerDir.c_str())) return fail("create", errno != 0 ? errno : EACCES);
    // Only a real write proves it: a read-only mount or a directory of another user refuses here.
    const std::string probe = Join(playerDir, ".write-test");
    errno = 0;
    const int fd = plat::FileOpen(probe.c_str(), 8);
    if (fd < 0) return fail("write to", errno != 0 ? errno : EACCES);
    const bool wrote = plat::FileWrite(fd, "ok", 2) == 2;
    // Saved before the close and the removal, which can change errno. A short write may set no
    // error at all, and is then reported as a full disk.
    const int code = errno != 0 ? errno : ENOSPC;
    plat::FileClose(fd);
    plat::RemoveFile(probe.c_str());
    if (!wrote) return fail("write to", code);
    errno = 0;
    if (!plat::MakeDir(Join(playerDir, kSaveGameDir).c_str()))
        return fail("create SaveGame in", errno != 0 ? errno : EACCES);

    if (dataDir.empty() || plat::SameFile(dataDir.c_str(), playerDir.c_str())) return true;
    // The list holds paths in this same form, so a plain string comparison recognises a directory
    // taken over earlier.
    const std::string source = Tidy(plat::AbsolutePath(dataDir.c_str()));
    std::string list;
    ReadWhole(Join(playerDir, kTakenOverList), &list);
    for (const std::string& d : ParseTakenOverList(list))
        if (d == source) return true;
    for (const char* name : {kPlayerConfig, kRiddleProgress, kHighscores}) {
        const std::string from = Join(source, name);
        // Checked first because a missing source file is normal here, while CopyMissing would log
        // it as an error.
        if (plat::IsRegularFile(from.c_str())) CopyMissing(from, Join(playerDir, name));
    }
    const std::string saves = Join(source, kSaveGameDir);
    for (const plat::DirEntry& e : plat::ListDirEntries(saves.c_str(), "*")) {
        if (e.isDirectory || e.name.empty() || e.name[0] == '.') continue;
        // For "a.sav.tmp" the last four characters are compared, so it is skipped.
        if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".tmp") == 0) continue; // a half write
        CopyMissing(saves + "/" + e.name, Join(playerDir, kSaveGameDir) + "/" + e.name);
    }
    // Without this, a list whose last line lacks its newline would run together with the new
    // entry: "/old" and "/new" would become "/old/new".
    if (!list.empty() && list.back() != '\n') list += '\n';
    list += source + "\n";
    // Written after the copies, so a run interrupted earlier tries again at the next start.
    // Failing here still returns true, since the directory is usable; the next start merely
    // repeats the copying of what is absent.
    if (!WriteFileSafely("GamePaths::PreparePlayerDir", Join(playerDir, kTakenOverList).c_str(), list.data(),
                         static_cast<uint32_t>(list.size())))
        LogError("GamePaths::PreparePlayerDir: cannot note '%s' as taken over.", source.c_str());
    return true;
}

std::vector<std::string> ParseTakenOverList(const std::string& text) {
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t last = end;
        // Stops at start, so a line of carriage returns alone becomes empty and is dropped.
        // "/a\r\n\n/b" gives "/a" and "/b".
        while (last > start && text[last - 1] == '\r')
            --last;
        if (last > start) dirs.push_back(text.substr(start, last - start));
        start = end + 1;
    }
    return dirs;
}

bool OptionValue(int argc, char** argv, int* i, const char* name, std::string* value, bool* missing) {
    const size_t n = std::strlen(name);
    const char* a = argv[*i];
    if (std::strncmp(a, name, n) != 0) return false;
    // For "--data" n is 6, so "--data=x" has its "=" at a[6] and the value begins at a[7].
    if (a[n] == '=') {
        *value = a + n + 1;
        *missing = value->empty();
        return true;
    }
    // Rejects longer options that merely begin with this name, such as "--database".
    if (a[n] != '\0') return false;
    // The option is the last argument: it is still recognised, but *value and *i stay as they
    // were.
    if (*i + 1 >= argc) {
        *missing = true;
        return true;
    }
    *value = argv[++*i];
    *missing = value->empty();
    return true;
}

} // namespace paths
