// The highscore table ("data\highscore.dat"): the results of finished games, best first. An entry
// comes before another when its score is higher, or when the scores are equal and its place is
// better (lower); equal results keep the older entry first. A name occurs at most once: a better
// result of the same name (case ignored) replaces the old entry. The table is not limited in
// length; the first ten entries are shown and compared.
//
// File layout (little-endian): the entry count n, then n times score (i32), place (i32), the
// name's size s including its terminating zero (u32) and the s bytes of the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kHighscoreFile = "data\\highscore.dat";
// Longest stored name including its zero: a player's name (at most 255 characters) with the
// computer player's suffix " (AI)".
constexpr uint32_t HIGHSCORE_NAME_SIZE = 264;
// Entries compared when a game is entered and shown in the list.
constexpr int HIGHSCORE_SHOWN = 10;

struct HIGHSCORE_ENTRY {
    int32_t score = 0;
    int32_t place = 0; // finishing place in its game, 1 = first
    std::string name;
};

// One shown row of the highscore list, as its text fields show it.
struct HIGHSCORE_ROW {
    std::string name;
    std::string score; // "%d"
    std::string place; // "%d"
};

class HIGHSCORE_TABLE {
public:
    // Empties the table and reads the file. 0 on success; -1 when it cannot be read or holds
    // something no saved table holds (a negative count, a name without its zero or too long).
    // A short or damaged file keeps the entries read before the damage (also when its count
    // promises more entries than it holds); a negative count keeps none. A file that is there but
    // cannot be read whole counts as damaged (Damaged()) until the table is saved again.
    int Load(const char* path = kHighscoreFile);
    // The same on bytes in memory.
    int LoadFromMemory(const uint8_t* data, size_t size);
    // Writes the table through the safe file replacement: a crash leaves the old file or the new.
    // While the table is damaged the old file is kept beside the new one as "<path>.damaged"
    // (SafeFile's ReplaceDamagedFile), so that what could not be read is never lost.
    bool Save(const char* path = kHighscoreFile);
    bool Damaged() const { return damaged_; }
    // Whether the last Save worked (true before any).
    bool LastSaveOk() const { return lastSaveOk_; }
    std::vector<uint8_t> ToBytes() const;

    // Inserts before the first entry with a lower score, or an equal score and a higher place.
    // Names longer than the file allows are cut.
    void Insert(int32_t score, const char* name, int32_t place);
    const HIGHSCORE_ENTRY* Entry(int i) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    // Removes every entry of that name (case ignored).
    void RemoveName(const char* name);
    void Clear() { entries_.clear(); }

    // Enters the winner of a finished game (once per game): the winner's name (a computer player
    // is entered as "name (AI)"), points and finishing place (1 = first). Returns whether a new
    // highscore entry was made; the table is then saved to path (LastSaveOk tells how that went).
    bool EnterWinner(const char* name, bool computer, int32_t points, int32_t place,
                     const char* path = kHighscoreFile);

    // Rows 0..9 of the highscore list for the entries there are.
    std::vector<HIGHSCORE_ROW> ShownRows() const;

private:
    std::vector<HIGHSCORE_ENTRY> entries_;
    bool damaged_ = false;
    bool lastSaveOk_ = true;
};
