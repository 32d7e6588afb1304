/*
 * Checks that a BASEMAP survives being written to and read from the block-structured save format,
 * and that bad input leaves the board alone. The byte helpers assemble one save by hand, so the
 * loader is tested against a layout that does not come from the saver. The SaveGame fixture deals
 * a game and puts it in mid-turn; the tests save it, damage or cut the bytes through Edit, PokeI32
 * or plain copying, and load the result into another board. In memory the walk lists hold tile
 * ids, while the file holds field indices, so a loaded board needs MovingListsToIds before it is
 * compared or saved again. The last test kills a saving child process and checks the file it
 * leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Base/BlMem.h"
#include "Base/Timer.h"
#include "BoardDeal.h"
#include "support/LogCapture.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BlockLoader.h"
#include "Res/FileLoad.h"
#include "Board/SaveGame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- hand-made bytes, written from the record tables ----

void U32(Bytes& b, size_t at, uint32_t v) {
    // Lowest byte first: 4500 is 0x1194 and becomes 94 11 00 00. The caller must have sized the
    // vector, since nothing here grows it.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void I32(Bytes& b, size_t at, int32_t v) {
    // The unsigned cast keeps the bit pattern, so -1, the mark for "none" in these records,
    // becomes four FF bytes.
    U32(b, at, static_cast<uint32_t>(v));
}
void I16(Bytes& b, size_t at, int16_t v) {
    b[at] = static_cast<uint8_t>(v);
    // Going through uint16_t first keeps the sign out of the shift; -1 gives FF FF and 44 gives 2C
    // 00.
    b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
Bytes Int(int32_t v) {
    Bytes b(4);
    I32(b, 0, v);
    return b;
}

// One block: id, flags, total size, data length, data, children.
Bytes Block(uint16_t id, const Bytes& data, const std::vector<Bytes>& children = {}) {
    // Children arrive already encoded, so their sizes include their own headers and nested blocks.
    size_t childBytes = 0;
    for (const Bytes& c : children)
        childBytes += c.size();
    // The header is 11 bytes: id (2), flag (1), total size (4), data length (4).
    Bytes b(11);
    b[0] = static_cast<uint8_t>(id);
    b[1] = static_cast<uint8_t>(id >> 8);
    b[2] = children.empty() ? 0 : 1;
    // The total counts the header, the data and the whole subtree, which lets a reader step over a
    // block without parsing it. Block(2, Int(5)) is 11 + 4 = 15 bytes; three 32-byte tiles inside
    // a container give 11 + 3 × 43 = 140.
    U32(b, 3, static_cast<uint32_t>(11 + data.size() + childBytes));
    U32(b, 7, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    for (const Bytes& c : children)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

// Builds the 32-byte tile record. Bytes not set here stay zero, which matters because the
// hand-made file is later compared byte for byte with a fresh save. The player mask is spread over
// bytes 28 to 31, one per player: mask 2 sets byte 29, so player 1 stands on the tile.
Bytes Tile(int uid, int field, bool movable, int bounds, int type, int object, int playerMask) {
    Bytes t(32, 0);
    I32(t, 4, uid);
    I32(t, 8, field);
    t[12] = movable;
    I32(t, 16, bounds);
    I32(t, 20, type);
    I32(t, 24, object);
    for (int i = 0; i < 4; ++i)
        t[28 + i] = (playerMask >> i) & 1;
    return t;
}

// Fills one 336-byte player record inside a larger, zeroed buffer. The name is copied without its
// terminator and relies on those zeros to end it; it has 256 bytes, from offset 4 up to 260. Goal
// slots beyond the given list are filled with -1, up to 13.
void PlayerRecord(Bytes& b, size_t at, int id, const char* name, int position, std::vector<int> goals,
                  int left, int points, int ai, int level, int wand) {
    I32(b, at, id);
    std::memcpy(&b[at + 4], name, std::strlen(name));
    I32(b, at + 260, position);
    for (int g = 0; g < 13; ++g)
        I32(b, at + 264 + 4 * g, g < static_cast<int>(goals.size()) ? goals[g] : -1);
    I32(b, at + 316, left);
    I32(b, at + 320, points);
    b[at + 324] = static_cast<uint8_t>(ai);
    I32(b, at + 328, level);
    b[at + 332] = static_cast<uint8_t>(wand);
}

// A small game: three tiles (the stack tile on field 2, the fixed corner 10 and a straight
// on 11), two players, moving data, turn state, computer move and options.
Bytes HandMadeSave() {
    // Each tile block's id is its field number and repeats the field stored in the record. The
    // blocks are in ascending field order, which the byte-for-byte comparison with a new save
    // depends on.
    std::vector<Bytes> tiles = {Block(2, Tile(33, 2, true, 8, 2, -1, 0)),
                                Block(10, Tile(5, 10, false, 9, 0, 24, 1)),
                                Block(11, Tile(40, 11, true, 10, 1, 13, 2))};
    // Four records of 336 bytes, present even though only two players take part.
    Bytes players(1344, 0);
    // The current goal is the last one still counted: Ann has 2 left, so goals[1] = 13 is current;
    // Bob has 3 left, so goals[2] = 7.
    PlayerRecord(players, 0, 0, "Ann", 10, {24, 13}, 2, 750, 1, 3, 1);
    PlayerRecord(players, 336, 2, "Bob", 11, {26, 5, 7}, 3, 250, 0, 5, 0);
    // Unused seats have id and field -1 but still carry a name and a level, and these must come
    // back unchanged when the board is saved again.
    PlayerRecord(players, 672, -1, "PLAYER 3", -1, {}, 0, 0, 0, 5, 0);
    PlayerRecord(players, 1008, -1, "PLAYER 4", -1, {}, 0, 0, 0, 5, 0);
    Bytes goals(448, 0);
    // Each 16-byte row holds its own index, a flag, the goal's field and its points. Rows 0 to 11
    // take their field from kGoalObjectReference, the others are -1 unless a tile above carries
    // them: object 13 lies on field 11 and object 24 on field 10, so the table and the tiles
    // agree.
    for (int i = 0; i < 28; ++i) {
        I32(goals, 16 * i, i);
        goals[16 * i + 4] = (i >= 12 && i <= 23) ? 1 : 0;
        int pos = i < 12 ? kGoalObjectReference[i].position : -1;
        if (i == 13) pos = 11;
        if (i == 24) pos = 10;
        I32(goals, 16 * i + 8, pos);
        I32(goals, 16 * i + 12, i >= 24 ? 500 : 250);
    }
    // Four records of 1364 bytes come first, 5456 in all, followed by 68 bytes of state that
    // belongs to the whole game. In a record, the path has room for 81 entries (offsets 4 to 328)
    // and the walked path for 255 (336 to 1356).
    Bytes moving(5524, 0);
    for (int p = 0; p < 4; ++p) { // empty lists carry -1 as their first entry
        I32(moving, 1364 * p + 4, -1);
        I32(moving, 1364 * p + 336, -1);
    }
    I32(moving, 0, 1);  // movingState
    I32(moving, 4, 10); // path: fields 10, 11
    I32(moving, 8, 11);
    I32(moving, 328, 2);     // pathCount
    I16(moving, 332, 1);     // step
    I32(moving, 336, 10);    // moved_path: field 10
    I32(moving, 1356, 1);    // movedCount
    U32(moving, 1360, 4500); // turnTime
    I32(moving, 5456, 3);    // computer step
    I16(moving, 5460, 44);   // computer stack field
    I16(moving, 5462, 2);    // computer rotations
    I16(moving, 5464, 1);    // rotations done
    moving[5466] = 1;        // slot direction
    I32(moving, 5468, 0);    // distribution
    I32(moving, 5480, 7);    // round counter
    I32(moving, 5488, 1);    // time limit
    I32(moving, 5492, 1);    // close-up
    I32(moving, 5496, 2);    // zoom counter
    I32(moving, 5504, 1);    // between turns
    I32(moving, 5508, 1);    // finish order
    I32(moving, 5512, -1);
    I32(moving, 5516, -1);
    I32(moving, 5520, -1);
    Bytes aiMove(16, 0);
    aiMove[0] = 1;
    aiMove[1] = 1;
    I32(aiMove, 4, 4);
    I32(aiMove, 8, 37);
    // One byte each: aiToHighscore, the four itsMagic entries, showAiGoals. The second 1 is
    // therefore itsMagic[1].
    const Bytes options = {1, 0, 1, 0, 0, 1};

    // Top-level blocks are simply laid end to end; there is no file header before them and no
    // count.
    Bytes file;
    for (const Bytes& b :
         {Block(0, {}, {Block(0, {}, tiles), Block(1, Int(0)), Block(2, Int(5))}),
          Block(1, {}, {Block(3, players), Block(4, Int(2)), Block(5, Int(1))}),
          Block(2, {}, {Block(6, goals)}), Block(3, {}, {Block(7, moving), Block(8, Int(2))}),
          Block(4, {}, {Block(9, aiMove)}), Block(5, {}, {Block(10, options)})})
        file.insert(file.end(), b.begin(), b.end());
    return file;
}

// Returns the board's save as a vector. SaveToMemory hands over a buffer that the caller must
// release with CORV_FREEMEM, so it is copied first. The check is an EXPECT because the fatal
// ASSERT macros cannot be used in a function that returns a value.
Bytes SaveBytes(const BASEMAP& b) {
    uint8_t* data = nullptr;
    size_t length = 0;
    EXPECT_TRUE(b.SaveToMemory(&data, &length));
    Bytes out(data, data + length);
    CORV_FREEMEM(data);
    return out;
}

bool LoadBytes(BASEMAP& b, const Bytes& bytes) {
    return b.LoadFromMemory(bytes.data(), bytes.size());
}

// Rewrites one block of a saved game through the block loader.
Bytes Edit(const Bytes& file, std::vector<uint16_t> path, const std::function<void(BLOCK_RECORD*)>& edit) {
    // The path names block ids from the top level down: {0, 0, 40} is top-level block 0, its child
    // 0 (the tiles), then the tile on field 40.
    BLOCKLOADER bl;
    EXPECT_TRUE(bl.LoadFromMemory(file.data(), static_cast<int32_t>(file.size())));
    BLOCK_RECORD* r = bl.FindBlock(path[0]);
    for (size_t i = 1; i < path.size() && r; ++i)
        r = bl.FindChild(r, path[i]);
    // A wrong path marks the test as failed, but the bytes are still serialised and returned, so
    // the caller carries on with an unedited file.
    EXPECT_NE(r, nullptr);
    if (r) edit(r);
    uint32_t len = 0;
    uint8_t* data = bl.Serialise(&len);
    Bytes out(data, data + len);
    CORV_FREEMEM(data);
    return out;
}

// Overwrites four bytes at an offset within the block's data, not within the file. The offset has
// to lie inside the data, as it is not checked.
Bytes PokeI32(const Bytes& file, std::vector<uint16_t> path, size_t at, int32_t v) {
    return Edit(file, path, [&](BLOCK_RECORD* r) { FILE_PutU32(r->data + at, static_cast<uint32_t>(v)); });
}

// Owns a directory with a unique name for the lifetime of one test and deletes it with its
// contents afterwards, so tests running side by side do not share files.
class ScratchDir {
public:
    ScratchDir() {
        // below the test's working directory (the build tree)
        std::string tmpl = (std::filesystem::current_path() / "corv-board-XXXXXX").string();
        // mkdtemp rewrites the X's inside tmpl and returns a pointer into that same buffer, so the
        // name is copied into path_ before tmpl goes out of scope.
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Gives each test its own dealt game, already in mid-turn, and a scratch directory. The state is
// filled with values that differ from the defaults, so that a field left out of saving or loading
// shows up in a comparison.
class SaveGame : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the deal repeatable; the tests that need another game reseed with
        // another number.
        GameClock().Reseed(4242);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a board that
        // was not dealt.
        ASSERT_TRUE(boarddeal::Deal(game, 1, 3, true));
        // a game in progress: some walking, a turn state, a computer move, options
        PLAYER_MOVING_DATA& m = game.movingData[1];
        // Player 1 has walked two of three steps: step and movedCount are 2, and moved_path holds
        // the first two tiles of path.
        m.movingState = 1;
        const int walk[3] = {16, 15, 24};
        // The lists are written as tile ids, the form a live board uses.
        for (int k = 0; k < 3; ++k)
            m.path[k] = game.GetUniqueId(walk[k]);
        m.pathCount = 3;
        m.step = 2;
        m.moved_path[0] = game.GetUniqueId(16);
        m.moved_path[1] = game.GetUniqueId(15);
        m.movedCount = 2;
        m.turnTime = 12345;
        // The other players get the -1 that the file uses to mark an empty list, so these entries
        // are equal after a load.
        for (int p : {0, 2, 3}) {
            game.movingData[p].path[0] = -1;
            game.movingData[p].moved_path[0] = -1;
        }
        game.turn.state = TURN_MOVE;
        game.turn.aiStep = 8;
        game.turn.aiStackField = 26;
        game.turn.aiRotations = 3;
        game.turn.roundCounter = 4;
        game.turn.riddle = 1;
        game.turn.finishOrder[0] = 2;
        game.turn.zoomCounter = -3;
        game.aiMove = AI_MOVE{1, 0, 0, 30, 1};
        game.options = GAME_OPTIONS{1, {0, 1, 0, 1}, 1};
        game.players[2].points = 1234;
        game.players[0].magicWandUsed = 1;
        game.SetCurrentPlayer(2);
        game.ShiftMap(true);
        // x & -x keeps only the lowest set bit, so the direction is a single wall that this tile
        // really has: bounds 10 (binary 1010) gives 2.
        game.UseMagicWand(0, 40, game.GetMapField(40)->bounds & -game.GetMapField(40)->bounds);
    }
    BASEMAP game{9, 9};
    ScratchDir dir;
};

} // namespace

TEST_F(SaveGame, HandMadeFileLoadsToTheExpectedBoard) {
    BASEMAP b(9, 9);
    const Bytes file = HandMadeSave();
    ASSERT_TRUE(LoadBytes(b, file));
    // The tile on the stack counts too, because it lies on a field of its own, here field 2.
    int tiles = 0;
    for (int f = 0; f < BOARD_FIELDS; ++f)
        tiles += b.GetMapField(f) != nullptr;
    EXPECT_EQ(tiles, 3);
    const MAP_FIELD* corner = b.GetMapField(10);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->uniqueId, 5);
    EXPECT_EQ(corner->bounds, 9);
    EXPECT_FALSE(corner->IsMovable());
    EXPECT_EQ(corner->objectId, 24);
    EXPECT_TRUE(corner->IsPlayerPresent(0));
    EXPECT_EQ(b.GetMapField(11)->tileType, TILE_STRAIGHT);
    EXPECT_TRUE(b.GetMapField(11)->IsPlayerPresent(1));
    EXPECT_EQ(b.GetStackTileId(), 33);
    // Compares pointers: the stack tile is the very object on field 2, not a copy of it.
    EXPECT_EQ(b.GetStackTile(), b.GetMapField(2));
    EXPECT_EQ(b.GetStackSlot(), 0);
    EXPECT_EQ(b.GetBlockedSlot(), 5);
    EXPECT_EQ(b.GetPlayerCount(), 2);
    EXPECT_EQ(b.GetCurrentPlayer(), 1);
    EXPECT_STREQ(b.players[0].name, "Ann");
    EXPECT_EQ(b.players[0].points, 750);
    EXPECT_EQ(b.GetCurrentGoal(0), 13);
    EXPECT_EQ(b.GetCurrentGoalField(0), 11);
    EXPECT_EQ(b.GetAILevel(0), 3);
    EXPECT_TRUE(b.HasUsedMagicWand(0));
    // The id is the player's figure and is independent of the seat: Bob sits in seat 1 with figure
    // 2.
    EXPECT_EQ(b.players[1].id, 2);
    EXPECT_EQ(b.GetCurrentGoal(1), 7);
    EXPECT_EQ(b.players[3].id, -1);
    EXPECT_EQ(b.movingData[0].pathCount, 2);
    EXPECT_EQ(b.movingData[0].path[1], 11); // field indices until the caller converts them
    EXPECT_EQ(b.movingData[0].turnTime, 4500u);
    EXPECT_EQ(b.turn.state, TURN_MOVE);
    EXPECT_EQ(b.turn.aiStackField, 44);
    EXPECT_EQ(b.turn.aiRotations, 2);
    EXPECT_EQ(b.GetDistribution(), 0);
    EXPECT_EQ(b.turn.roundCounter, 7);
    EXPECT_EQ(b.turn.timeLimit, 1);
    EXPECT_EQ(b.turn.finishOrder[0], 1);
    EXPECT_EQ(b.turn.finishOrder[1], -1);
    EXPECT_EQ(b.aiMove.wandField, 37);
    EXPECT_EQ(b.aiMove.wandDirection, 4);
    EXPECT_EQ(b.options.aiToHighscore, 1);
    EXPECT_EQ(b.options.itsMagic[1], 1);
    EXPECT_EQ(b.options.showAiGoals, 1);
    // Turns fields 10 and 11 into the ids of the tiles lying there, 5 and 40. The save below
    // expects ids and turns them back into fields.
    b.MovingListsToIds();
    EXPECT_EQ(b.movingData[0].path[0], 5);
    EXPECT_EQ(b.movingData[0].path[1], 40);
    // writing the board again gives the same bytes
    EXPECT_EQ(SaveBytes(b), file);
}

TEST_F(SaveGame, SavedGameReadsBackFieldByField) {
    const std::string path = dir.File("game.sav");
    // A loaded board has timer 0, so the original is set to the same value before the two are
    // compared.
    game.turn.timer = 0;
    ASSERT_TRUE(game.Save(path.c_str()));
    BASEMAP loaded(9, 9);
    GameClock().Reseed(1);
    ASSERT_TRUE(boarddeal::Deal(loaded, 0, 2)); // something else to be replaced
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.movingData[1].path[2], 24); // the walk lists are field indices in the file
    loaded.MovingListsToIds();
    EXPECT_TRUE(loaded.SameState(game));
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* a = game.GetMapField(f);
        const MAP_FIELD* b = loaded.GetMapField(f);
        // Stops here if only one board has a tile on this field; otherwise the comparison below
        // would dereference a null pointer.
        ASSERT_EQ(a == nullptr, b == nullptr) << f;
        if (a) {
            EXPECT_TRUE(*a == *b) << f;
        }
    }
    EXPECT_EQ(loaded.GetStackTileId(), game.GetStackTileId());
    EXPECT_EQ(loaded.GetBlockedSlot(), game.GetBlockedSlot());
    // and once more: the same bytes
    EXPECT_EQ(SaveBytes(loaded), SaveBytes(game));
}

// The timer and runtimeRef belong to the running program and come back as 0. Converting the walk
// lists to field indices for the file must not touch the live board either, so path[0] still has
// to be a tile id after saving.
TEST_F(SaveGame, TimerIsNeverSavedAndSavingChangesNothing) {
    game.turn.timer = 987654;
    game.turn.runtimeRef = 77;
    const std::string path = dir.File("game.sav");
    ASSERT_TRUE(game.Save(path.c_str()));
    EXPECT_EQ(game.turn.timer, 987654u); // the board itself is untouched
    EXPECT_EQ(game.movingData[1].path[0], game.GetUniqueId(16));
    BASEMAP loaded(9, 9);
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.turn.timer, 0u);
    EXPECT_EQ(loaded.turn.runtimeRef, 0u);
}

TEST_F(SaveGame, MissingBlocksAreTakenOverOneByOne) {
    const Bytes file = SaveBytes(game);
    // without block 5 (the last top-level block) the options are off; everything else is read
    Bytes cut;
    // Walks the top-level blocks by their total size at offset 3, which covers nested blocks, and
    // copies all but the one with id 5.
    for (size_t at = 0; at < file.size();) {
        const uint32_t total = FILE_GetU32(&file[at + 3]);
        if (FILE_GetU16(&file[at]) != 5) cut.insert(cut.end(), file.begin() + at, file.begin() + at + total);
        at += total;
    }
    ASSERT_LT(cut.size(), file.size());
    BASEMAP b(9, 9);
    // Set beforehand so that the check below proves the option was switched off by loading, not
    // merely left at its default.
    b.options.showAiGoals = 1;
    LogCapture log;
    // False does not always mean that the board is unchanged: here the blocks that were found have
    // been taken over and only the missing one is reported.
    EXPECT_FALSE(LoadBytes(b, cut));
    EXPECT_EQ(b.options.aiToHighscore, 0);
    EXPECT_EQ(b.options.showAiGoals, 0);
    EXPECT_EQ(b.GetStackTileId(), game.GetStackTileId());
    EXPECT_EQ(b.turn.state, TURN_MOVE);
    EXPECT_TRUE(b.aiMove == game.aiMove);
    // the file is intact with respect to its blocks: it was not refused as malformed
    EXPECT_FALSE(log.Contains("bad saved game"));
}

// Without a tile block, loading succeeds and keeps the existing game, yet the options are still
// reset because their block is absent too.
TEST_F(SaveGame, FileWithoutTilesLoadsNothingButClearsTheOptions) {
    const Bytes file = Block(1, {}, {Block(4, Int(3))});
    BASEMAP b(game);
    b.options.aiToHighscore = 1;
    ASSERT_TRUE(LoadBytes(b, file));
    EXPECT_EQ(b.options.aiToHighscore, 0);
    EXPECT_EQ(b.GetPlayerCount(), game.GetPlayerCount());
    EXPECT_EQ(b.GetUniqueId(40), game.GetUniqueId(40));
}

TEST_F(SaveGame, TilesAreCreatedAndDeletedAsTheFileSays) {
    // the hand-made file has three tiles: every other tile of the dealt board goes, field 2 stays
    BASEMAP b(game);
    // Emptying field 11 first forces the loader to create a tile there, while field 40 covers the
    // deletion of a tile the file does not mention.
    ASSERT_TRUE(b.DeleteTile(11));
    ASSERT_TRUE(LoadBytes(b, HandMadeSave()));
    EXPECT_EQ(b.GetUniqueId(11), 40);
    EXPECT_EQ(b.GetMapField(40), nullptr);
    EXPECT_EQ(b.GetStackTile(), b.GetMapField(2));
    // a board that is used afterwards stays consistent: shifting column 2 works
    EXPECT_FALSE(b.ShiftMap(false)); // column 2 is mostly empty: refused, nothing dangles
}

TEST_F(SaveGame, BadFilesAreRefusedWithAReasonAndChangeNothing) {
    const Bytes good = SaveBytes(game);
    struct Case {
        const char* name;
        Bytes file;
    };
    // Several values lie one past the allowed range: goals are 0 to 27, so 28 is refused; the path
    // holds 81 entries, so 82 is refused. Offsets follow the record sizes: 336 + 264 is the second
    // player's first goal, 1364 + 328 the second player's path count, and 16 × 13 + 8 the field of
    // goal 13. A moving block of 5456 bytes holds the four player records but none of the common
    // state after them.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", Bytes(40, 0xAB)},
        {"stack slot 12", PokeI32(good, {0, 1}, 0, 12)},
        {"blocked slot -2", PokeI32(good, {0, 2}, 0, -2)},
        {"player count 5", PokeI32(good, {1, 4}, 0, 5)},
        {"current player beyond count", PokeI32(good, {1, 5}, 0, 3)},
        {"tile on field 81", Edit(good, {0, 0, 40}, [](BLOCK_RECORD* r) { r->id = 81; })},
        {"tile object 28", PokeI32(good, {0, 0, 40}, 24, 28)},
        {"tile walls 16", PokeI32(good, {0, 0, 40}, 16, 16)},
        {"tile position elsewhere", PokeI32(good, {0, 0, 40}, 8, 41)},
        {"tile type 4", PokeI32(good, {0, 0, 40}, 20, 4)},
        {"tile record short", Edit(good, {0, 0, 40}, [](BLOCK_RECORD* r) { r->dataLength = 31; })},
        {"stack slot block long",
         Edit(good, {0, 1}, [](BLOCK_RECORD* r) { BLOCKLOADER::SetData(r, "\0\0\0\0\0", 5); })},
        {"players block short", Edit(good, {1, 3}, [](BLOCK_RECORD* r) { r->dataLength = 1343; })},
        {"player goal 28", PokeI32(good, {1, 3}, 336 + 264, 28)},
        {"player goals left 14", PokeI32(good, {1, 3}, 316, 14)},
        {"player field 81", PokeI32(good, {1, 3}, 260, 81)},
        {"player figure 4", PokeI32(good, {1, 3}, 0, 4)},
        {"two players one figure", PokeI32(good, {1, 3}, 336, 0)},
        {"player level 6", PokeI32(good, {1, 3}, 328, 6)},
        {"goal table out of order", PokeI32(good, {2, 6}, 16 * 3, 4)},
        {"goal object on field 81", PokeI32(good, {2, 6}, 16 * 13 + 8, 81)},
        {"path count 82", PokeI32(good, {3, 7}, 1364 + 328, 82)},
        {"walked path entry 81", PokeI32(good, {3, 7}, 1364 + 336, 81)},
        {"walked count 256", PokeI32(good, {3, 7}, 1356, 256)},
        {"distribution 2", PokeI32(good, {3, 7}, 5468, 2)},
        {"finish order 4", PokeI32(good, {3, 7}, 5508, 4)},
        {"computer step 9", PokeI32(good, {3, 7}, 5456, 9)},
        {"turn state 6", PokeI32(good, {3, 8}, 0, 6)},
        {"wand field 81", PokeI32(good, {4, 9}, 8, 81)},
        {"option byte 2", Edit(good, {5, 10}, [](BLOCK_RECORD* r) { r->data[3] = 2; })},
        {"moving block short", Edit(good, {3, 7}, [](BLOCK_RECORD* r) { r->dataLength = 5456; })},
    };
    // Both this and the board under test are made by the same copy, so they start equal; comparing
    // with game itself would trip over the moving data that a copy clears.
    const BASEMAP reference(game); // a copy starts with cleared moving data and turn state
    for (const Case& c : cases) {
        // A fresh copy for each case keeps a change made by one bad file from hiding or causing a
        // failure in the next.
        BASEMAP b(game);
        LogCapture log;
        EXPECT_FALSE(LoadBytes(b, c.file)) << c.name;
        EXPECT_TRUE(b.SameState(reference)) << c.name;
        EXPECT_FALSE(LogCapture::Lines().empty()) << c.name;
        // Either layer may do the refusing: the block loader for a broken structure, the board for
        // a value out of range.
        const bool reasoned = log.Contains("BASEMAP::Load") || log.Contains("BLOCKLOADER");
        EXPECT_TRUE(reasoned) << c.name;
    }
}

// Cuts the file at each possible length, including 0. Each prefix has to be refused, but only cuts
// inside a block must leave the board as it was; at a block boundary the complete blocks before
// the cut may already have been taken over.
TEST_F(SaveGame, EveryTruncationIsRefused) {
    const Bytes good = SaveBytes(game);
    // offsets where a top-level block ends: such a prefix is a well-formed file with blocks missing
    std::vector<size_t> boundaries;
    for (size_t at = 0; at < good.size();) {
        at += FILE_GetU32(&good[at + 3]);
        boundaries.push_back(at);
    }
    const BASEMAP reference(game);
    LogCapture log; // keeps the error lines off the console
    for (size_t len = 0; len < good.size(); ++len) {
        BASEMAP b(game);
        const Bytes cut(good.begin(), good.begin() + static_cast<long>(len));
        ASSERT_FALSE(LoadBytes(b, cut)) << len;
        const bool boundary = std::find(boundaries.begin(), boundaries.end(), len) != boundaries.end();
        if (!boundary) {
            ASSERT_TRUE(b.SameState(reference)) << len;
        }
        log.Clear();
    }
}

TEST_F(SaveGame, SaveNeverLosesThePreviousFile) {
    const std::string path = dir.File("autosave.sav");
    ASSERT_TRUE(game.Save(path.c_str()));
    // Taken before the points change, so it equals what the successful save wrote and differs from
    // what the failing one tries to write.
    const Bytes first = SaveBytes(game);
    game.AddPoints(0, 100);
    LogCapture log;
    plat::SetFailPoint("file.sync");
    EXPECT_FALSE(game.Save(path.c_str()));
    // Cleared before the next save, so that the missing directory is the only cause of that
    // failure. Fail points are global and would otherwise carry over into later tests.
    plat::ClearFailPoints();
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, first);
    EXPECT_FALSE(game.Save(dir.File("missing/dir/x.sav").c_str()));
    EXPECT_TRUE(log.Contains("BASEMAP::Save"));
}

// IsSameDeal has to ignore what changes during play (goals collected, points, whose turn it is)
// and notice what was fixed at the start: the names, figures, kinds and number of players and the
// order of their goals. It is checked in both directions because the answer must not depend on
// which board is asked.
TEST_F(SaveGame, AGameStaysTheSameDealFromItsSavesAndAnyOtherDealIsAnother) {
    // the game read back from its file, and played on from there
    const std::string path = dir.File("game.sav");
    ASSERT_TRUE(game.Save(path.c_str()));
    BASEMAP back(9, 9);
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_TRUE(back.IsSameDeal(game));
    back.CollectGoal(1);
    back.AddPoints(2, 500);
    back.AdvanceTurn();
    EXPECT_TRUE(back.IsSameDeal(game)) << "a game in progress";
    // whatever makes another game
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(BASEMAP&);
    };
    const Case cases[] = {
        {"another player's name",
         [](BASEMAP& b) { std::snprintf(b.players[0].name, PLAYER_NAME_SIZE, "Zed"); }},
        {"another figure", [](BASEMAP& b) { b.players[1].id = 3; }},
        {"a computer for a person", [](BASEMAP& b) { b.players[2].isAI = !b.players[2].isAI; }},
        {"other goals", [](BASEMAP& b) { std::swap(b.players[0].goals[1], b.players[0].goals[2]); }},
        {"a player fewer", [](BASEMAP& b) { b.SetActivePlayerCount(2); }},
    };
    for (const Case& c : cases) {
        BASEMAP other(9, 9);
        ASSERT_TRUE(other.Load(path.c_str()));
        c.change(other);
        EXPECT_FALSE(other.IsSameDeal(game)) << c.what;
        EXPECT_FALSE(game.IsSameDeal(other)) << c.what;
    }
    // Same arguments as in SetUp, with only the seed changed, so the difference comes from the
    // shuffle alone.
    GameClock().Reseed(99);
    BASEMAP dealt(9, 9);
    ASSERT_TRUE(boarddeal::Deal(dealt, 1, 3, true));
    EXPECT_FALSE(dealt.IsSameDeal(game)) << "a new deal of the same players";
}

TEST_F(SaveGame, AFailedSaveTellsWhy) {
    // Starts at a value that none of the expected results has, so each check proves that the call
    // wrote to it.
    int error = -1;
    EXPECT_FALSE(game.SaveReporting(dir.File("missing/dir/x.sav").c_str(), &error));
    EXPECT_EQ(error, ENOENT);
    plat::SetFailPoint("file.write");
    EXPECT_FALSE(game.SaveReporting(dir.File("w.sav").c_str(), &error));
    plat::ClearFailPoints();
    EXPECT_EQ(error, EIO);
    // The same path works once the fail point is gone, and success overwrites the earlier EIO with
    // 0.
    EXPECT_TRUE(game.SaveReporting(dir.File("w.sav").c_str(), &error));
    EXPECT_EQ(error, 0);
}

TEST_F(SaveGame, KilledWhileSavingLeavesAFileThatLoads) {
    const std::string path = dir.File("autosave.sav");
    BASEMAP other(9, 9);
    GameClock().Reseed(8);
    ASSERT_TRUE(boarddeal::Deal(other, 0, 4, true));
    // Puts a complete game in place before the first kill, so there is something to load even if
    // the child never finishes a save.
    ASSERT_TRUE(game.Save(path.c_str()));
    // The two games as they come back from a file: loading fills list entries past their counts
    // differently from a board built in memory, so the bytes are compared after one round trip.
    auto roundTrip = [](const BASEMAP& board) {
        BASEMAP back(9, 9);
        const Bytes saved = SaveBytes(board);
        EXPECT_TRUE(back.LoadFromMemory(saved.data(), saved.size()));
        back.MovingListsToIds();
        return SaveBytes(back);
    };
    const Bytes a = roundTrip(game), b = roundTrip(other);
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child alternates between the two games until it is killed. It never leaves this
            // loop, so it cannot run the rest of the test or gtest's own shutdown.
            for (int i = 0;; ++i)
                (i & 1 ? other : game).Save(path.c_str());
        }
        // kill it while a new file is being written: as soon as the temporary file shows up,
        // after a growing number of extra looks (so the kill lands in different phases)
        for (int looks = 0; looks < 200000 && !std::filesystem::exists(path + ".tmp"); ++looks)
            usleep(50);
        // Round 0 kills at once, round 11 after 440 further looks.
        for (int spin = 0; spin < round * 40; ++spin)
            (void)std::filesystem::exists(path);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone ensures that nothing writes to the file while it is
        // checked; the status then confirms that it died from the signal and did not exit by
        // itself.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        interrupted += std::filesystem::exists(path + ".tmp"); // killed between create and rename
        BASEMAP loaded(9, 9);
        ASSERT_TRUE(loaded.Load(path.c_str())) << "round " << round;
        loaded.MovingListsToIds();
        const Bytes again = SaveBytes(loaded);
        // Either game is acceptable, since the kill can land before or after a rename; a mixture
        // of the two is not.
        if (again == a || again == b) continue;
        // keep what was on disk for a look, and say where it differs from the two saved games
        std::ifstream in(path, std::ios::binary);
        const Bytes disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Written to the working directory rather than to dir, which is deleted when the test
        // ends.
        const std::string kept = "killed-save-round" + std::to_string(round) + ".sav";
        std::ofstream(kept, std::ios::binary)
            .write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
        auto firstDiff = [](const Bytes& x, const Bytes& y) {
            // The four-iterator form stops at the end of the shorter range. If x is a prefix of y,
            // the result is x.size().
            const auto m = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
            return static_cast<long>(m.first - x.begin());
        };
        // Not fatal, so the remaining rounds still run and can show whether the failure repeats.
        ADD_FAILURE() << "round " << round << ": the file loads as neither saved game; on disk "
                      << disk.size() << " bytes (kept as " << kept
                      << "), first difference from the first game at " << firstDiff(disk, a) << " of "
                      << a.size() << ", from the second at " << firstDiff(disk, b) << " of " << b.size()
                      << "; saved again " << again.size() << " bytes, differing at " << firstDiff(again, a)
                      << " / " << firstDiff(again, b);
    }
    // Only recorded in the test report. How many kills land in the middle of a save depends on
    // timing, so no number is required.
    RecordProperty("killed_mid_save", interrupted);
}
