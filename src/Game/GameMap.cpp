// GAMEMAP: dealing, board actions, presentation sync, ranking, goal bar, saving and loading.
#include "Game/GameMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/GamePaths.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Font/Text/TextLib.h"
#include "Board/PlayerConfig.h"
#include "Res/FileLoad.h"
#include "Res/TextInfoLoader.h"

// The methods below take their GAME_DATA as a parameter and do not go through this pointer.
GAME_DATA* gameData = nullptr;

namespace {

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days. Compare times by
// subtracting them, as UpdateGoalBar does, and not with a plain "less than".
uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

// A path too long for out is cut off but still terminated; nothing reports the cut.
void JoinPath(char* out, size_t size, const char* dir, const char* name) {
    std::snprintf(out, size, "%s/%s", dir, name);
}

// The movable fields in dealing order: rows 2, 4, 6 at columns 1..7, then rows 1, 3, 5, 7 at
// columns 2, 4, 6.
int MovableFields(int out[33]) {
    // Three full rows give 3 * 7 = 21 fields and four half rows 4 * 3 = 12, which fills the 33
    // places of out exactly. The 16 fields left out (odd row, odd column) are not dealt from the
    // pile.
    int n = 0;
    for (int r : {2, 4, 6})
        for (int c = 1; c <= 7; ++c)
            out[n++] = r * BOARD_WIDTH + c;
    for (int r : {1, 3, 5, 7})
        for (int c : {2, 4, 6})
            out[n++] = r * BOARD_WIDTH + c;
    return n;
}

struct TUTORIAL_TILE {
    int field, type, rotations;
};
// The same 33 fields as MovableFields, but in board order: field 11 is row 1, column 2 on a board
// 9 wide. DealTiles numbers the tiles in the order of this table, so moving an entry changes the
// unique ids.
constexpr TUTORIAL_TILE kTutorialTiles[33] = {
    {11, TILE_STRAIGHT, 0}, {13, TILE_STRAIGHT, 0}, {15, TILE_CORNER, 2},   {19, TILE_STRAIGHT, 1},
    {20, TILE_CORNER, 1},   {21, TILE_CORNER, 3},   {22, TILE_CORNER, 3},   {23, TILE_CORNER, 0},
    {24, TILE_CORNER, 3},   {25, TILE_STRAIGHT, 1}, {29, TILE_CORNER, 1},   {31, TILE_STRAIGHT, 1},
    {33, TILE_CORNER, 2},   {37, TILE_CORNER, 2},   {38, TILE_JUNCTION, 1}, {39, TILE_STRAIGHT, 1},
    {40, TILE_JUNCTION, 1}, {41, TILE_CORNER, 1},   {42, TILE_STRAIGHT, 1}, {43, TILE_STRAIGHT, 1},
    {47, TILE_CORNER, 0},   {49, TILE_CORNER, 0},   {51, TILE_STRAIGHT, 1}, {55, TILE_JUNCTION, 0},
    {56, TILE_JUNCTION, 2}, {57, TILE_CORNER, 1},   {58, TILE_STRAIGHT, 1}, {59, TILE_JUNCTION, 3},
    {60, TILE_STRAIGHT, 0}, {61, TILE_CORNER, 0},   {65, TILE_CORNER, 3},   {67, TILE_STRAIGHT, 1},
    {69, TILE_JUNCTION, 2},
};

} // namespace

// Each early return leaves ok_ false, and NewGame and NewTutorialGame then refuse to run. Callers
// must ask IsOk() after construction, since nothing is thrown from here for a missing part.
GAMEMAP::GAMEMAP(corv::Presentation presentation)
    : BASEMAP(BOARD_WIDTH, BOARD_HEIGHT), pres_(std::move(presentation)) {
    // The member has no initializer of its own, and 0 could be taken for an instance id, so -1 has
    // to be written in for "no sprite".
    for (int& s : objectSprite_)
        s = -1;
    // With nothrow a failed allocation gives null, which the test below handles together with an
    // incomplete presentation.
    thinker_ = new (std::nothrow) THINX(THINX_DEFAULT_LEVEL, nullptr);
    if (!thinker_ || !pres_.Complete()) {
        LogError("GAMEMAP::GAMEMAP: the presentation objects are missing.");
        return;
    }
    pres_.Connect();
    // Borrowed pointers: pres_ keeps owning these objects, so they must not be deleted through
    // these members.
    iso_ = pres_.engine.get();
    fields_ = pres_.fields.get();
    sprites_ = pres_.sprites.get();
    effects_ = pres_.effects.get();
    sound_ = pres_.sound;
    // A missing first raw field is taken as the sign that the tile info files did not load.
    if (!fields_->GetRawField(0)) {
        LogError("ERROR! GAMEMAP::GAMEMAP: while loading tile info files! check 'TILE_INFOFILE_PATH'");
        return;
    }
    ok_ = IsInitialized();
    LogInfo("GAMEMAP::GAMEMAP() initialized.");
}

// A constructor that gave up early leaves iso_ and sprites_ null, hence the tests. pres_ is
// destroyed after this body has run, so the objects are still alive here.
GAMEMAP::~GAMEMAP() {
    delete thinker_;            // waits for a running search
    if (iso_) iso_->ResetAll(); // the engine's objects point at the library's instances
    if (sprites_) sprites_->DeleteAllInstances();
    LogInfo("GAMEMAP::~GAMEMAP() removed.");
}

// AfterLoad fills zoom_toggles and time_stamp from the loaded game after this call; calling it
// later there would wipe them again.
void GAMEMAP::ClearTurnFields(GAME_DATA& gd) {
    gd.ClearInputFlags();
    gd.left_click = 0;
    gd.time_stamp = 0;
    gd.goal_box_open = 0;
    gd.score_panel_open = 0;
    gd.save_requested = 0;
    gd.zoom_toggles = 0;
    gd.no_path_yet = 1;
}

// ---- dealing -----------------------------------------------------------------------------------

bool GAMEMAP::DealTiles(bool tutorial) {
    // One counter runs through the fixed tiles, the movable tiles and the stack tile, so every
    // tile of a deal gets its own unique id.
    int id = 0;
    for (const FIXED_TILE& ft : kFixedTiles) {
        MAP_FIELD* t = CreateTile(ft.field);
        if (!t) return false;
        t->Create(id++, ft.tileType, ft.field, false, ft.rotations);
    }
    if (tutorial) {
        for (const TUTORIAL_TILE& tt : kTutorialTiles) {
            MAP_FIELD* t = CreateTile(tt.field);
            if (!t) return false;
            t->Create(id++, tt.type, tt.field, true, tt.rotations);
        }
        // The tutorial's spare tile is waiting at insert slot 6 and takes the last id. The tile's
        // position and SetStackSlot must name the same slot.
        MAP_FIELD* stack = CreateTile(InsertSlotField(6));
        if (!stack) {
            LogError("===> ERROR! no stacktile for tutorial mode!");
            return false;
        }
        stack->Create(id, TILE_STRAIGHT, InsertSlotField(6), true, 1);
        SetStackSlot(6);
        // With -1 no slot is blocked: before the first push there is no move that could be undone
        // by pushing back.
        SetBlockedSlot(-1);
        return true;
    }
    // The random deal first builds all movable tiles in a local pile, without a field (position
    // -1), and then draws them onto the board.
    MAP_FIELD pile[MOVABLE_TILE_COUNT];
    int count = 0;
    for (int type = TILE_CORNER; type <= TILE_JUNCTION; ++type) {
        // The second condition keeps the pile inside its array should the distribution's counts
        // add up to more than it holds; the surplus is not created.
        for (int n = 0; n < DistributionCount(GetDistribution(), type) && count < MOVABLE_TILE_COUNT; ++n)
            pile[count++].Create(id++, type, -1, true, TimerRandomRange(0, 3));
    }
    int movable[33];
    const int fieldCount = MovableFields(movable);
    for (int i = 0; i < fieldCount && count > 0; ++i) {
        // Drawing without replacement: the drawn place is refilled with the last tile and the pile
        // shrinks by one. With 5 tiles and k = 1, tile 4 moves to place 1 and count becomes 4.
        const int k = TimerRandomRange(0, count - 1);
        MAP_FIELD* t = CreateTile(movable[i]);
        if (!t) return false;
        t->CopyFrom(pile[k]);
        // The copy carries the pile's position of -1, so the real field must be written after
        // CopyFrom.
        t->position = movable[i];
        pile[k] = pile[--count];
    }
    // The 33 fields must leave exactly one tile for the stack. A pile of 34 does; 33 or fewer
    // leave none, and the deal is refused.
    if (count != 1) {
        LogError("===> ERROR! no stack tile!");
        return false;
    }
    MAP_FIELD* stack = CreateTile(InsertSlotField(0));
    if (!stack) return false;
    stack->CopyFrom(pile[0]);
    stack->position = InsertSlotField(0);
    SetStackSlot(0);
    SetBlockedSlot(-1);
    return true;
}

bool GAMEMAP::PlaceObjects(bool tutorial) {
    // Puts an object on the tile of a field and records the field only when the tile took it, so
    // goalObjects and the tiles agree. It fails without a tile there or when SetObject refuses.
    auto place = [&](int obj, int field) {
        MAP_FIELD* t = GetMapField(field);
        if (!t || !t->SetObject(obj)) return false;
        goalObjects[obj].position = field;
        return true;
    };
    // The tutorial's goals besides the home objects (23, 12, 7 and 9, 16, 1 in NewTutorialGame)
    // all have to be placed here. Change one list together with the other, or a player looks for
    // an object that is not on the board.
    if (tutorial) {
        for (int obj : {1, 9, 7, 0})
            if (!place(obj, goalObjects[obj].position)) return false;
        for (int obj : {25, 26})
            if (goalObjects[obj].position >= 0 && !place(obj, goalObjects[obj].position)) return false;
        return place(12, 37) && place(16, 39) && place(23, 69);
    }
    for (int obj = 0; obj < FIRST_MOBILE_OBJECT; ++obj)
        if (!place(obj, goalObjects[obj].position)) return false;
    // A home object with position -1 is meant to stay off the board, so it is skipped and does not
    // count as a failure.
    for (int obj = FIRST_HOME_OBJECT; obj < GOAL_OBJECT_COUNT; ++obj)
        if (goalObjects[obj].position >= 0 && !place(obj, goalObjects[obj].position)) return false;
    // The stack's field is not among these, so no mobile object starts on the spare tile.
    int free[33];
    int n = MovableFields(free);
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj) {
        // only tiles without an object (the movable fields never hold fixed or home objects)
        int k = TimerRandomRange(0, n - 1);
        if (n <= 0 || !place(obj, free[k])) return false;
        // The used field is replaced by the last free one, so two objects cannot be dealt to the
        // same field.
        free[k] = free[--n];
    }
    return true;
}

// Needs the tiles and objects already placed: it looks up the start fields' tiles and moves the
// home objects that PlaceObjects put down.
bool GAMEMAP::SetupPlayers() {
    int active = 0;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (players[i].id >= 0 && i < playerCount) ++active;
    if (playerCount < 2) {
        SetActivePlayerCount(0);
        return false;
    }
    CompactPlayers();
    // Read after CompactPlayers, so that the indices 0 to count - 1 are the closed-up records.
    const int count = playerCount;
    // shuffle: record b gets a random one of the remaining
    PLAYER list[MAX_PLAYERS];
    // The records are copied out first because players is overwritten during the draw. After each
    // draw the gap in list is closed: from A B C with k = 0, B and C move up and the next draw is
    // between those two.
    for (int i = 0; i < count; ++i)
        list[i] = players[i];
    int left = count;
    for (int b = 0; b < count; ++b) {
        const int k = TimerRandomRange(0, left - 1);
        players[b] = list[k];
        for (int j = k; j < left - 1; ++j)
            list[j] = list[j + 1];
        --left;
    }
    // goals: the objects the sprite library can draw (a sprite file that could not be read
    // leaves its object without a picture, and a goal no one can see is never found); every
    // player gets as many from them as the others
    int pool[LAST_MOBILE_OBJECT + 1];
    int poolCount = 0;
    for (int obj = 0; obj <= LAST_MOBILE_OBJECT; ++obj)
        if (sprites_ == nullptr || sprites_->FindDefinition(GetObjectSprite(obj)) != nullptr)
            pool[poolCount++] = obj;
    // The division drops the remainder so that the players stay equal: 23 drawable objects for 3
    // players make 7 each, and 2 are given to nobody.
    const int goalsEach = poolCount / count;
    // Takes every home object off the board first; the loop below puts back those of the figures
    // that play. The test on objectId keeps another object lying on that tile from being removed.
    for (int fig = 0; fig < MAX_PLAYERS; ++fig) {
        const int home = FigureHomeObject(fig);
        MAP_FIELD* t = GetMapField(goalObjects[home].position);
        if (t && t->objectId == home) t->objectId = -1;
        goalObjects[home].position = -1;
    }
    for (int i = 0; i < count; ++i) {
        PLAYER& p = players[i];
        std::memset(&movingData[i], 0, sizeof movingData[i]);
        for (int32_t& g : p.goals)
            g = -1;
        // The home object counts as a goal, hence the + 1, and takes place 0. Places from
        // goalsLeft on stay -1.
        p.goalsLeft = goalsEach + 1;
        p.goals[0] = FigureHomeObject(p.id);
        for (int g = 1; g < p.goalsLeft; ++g) {
            // Drawn goals leave the pool, so no two players share one. The pool cannot run dry,
            // since count * goalsEach is at most its starting size.
            const int k = TimerRandomRange(0, poolCount - 1);
            p.goals[g] = pool[k];
            pool[k] = pool[--poolCount];
        }
        p.position = FigureStartField(p.id);
        MAP_FIELD* start = GetMapField(p.position);
        if (!start) return false;
        start->SetPlayerPresent(i, true);
        const int home = FigureHomeObject(p.id);
        // The object's position and the tile's objectId are two views of one fact and have to be
        // changed together.
        goalObjects[home].position = p.position;
        start->SetObject(home);
    }
    const int first = TimerRandomRange(0, count - 1);
    SetCurrentPlayer(first);
    SetFirstPlayer(first);
    (void)active;
    return true;
}

// The order matters: tiles before objects, objects before players, and the picture last, because
// SyncGraphics draws what all of these have set. False can come after the old board was already
// cleared, so the caller must not play on after a failure.
bool GAMEMAP::NewGame(int distribution, GAME_DATA& gd, TextInfoLoader* config) {
    if (!ok_) return false;
    ClearTurnFields(gd);
    ResetPresentation();
    for (MOBILE_OBJECT_WALK& w : walks_)
        w = MOBILE_OBJECT_WALK{};
    Reset();
    SetDistribution(distribution);
    if (!DealTiles(false)) return false;
    if (!PlaceObjects(false)) {
        LogError("Can't Init GOAL_OBJECT positions");
        return false;
    }
    // The players are read after Reset and before SetupPlayers, which compacts, shuffles and deals
    // to whatever records it finds.
    if (config)
        ApplyPlayerConfig(*this, *config);
    else
        ReadPlayerConfig(*this, paths::PlayerFile(paths::kPlayerConfig).c_str());
    if (!SetupPlayers()) return false;
    SyncGraphics(true);
    turn.riddle = 0;
    turn.state = TURN_BETWEEN;
    turn.timer = 0;
    movedSinceWand_ = true;
    pushedThisTurn_ = false;
    stats_ = TURN_DRIVER_STATS{};
    // Comes last, so that the record begins with the finished deal and the starting player already
    // chosen.
    BeginRecord(gd);
    return true;
}

// Unlike NewGame it reads no player configuration and does not call SetupPlayers: figures, names,
// goals and the starting player are fixed, so each run starts from the same position.
bool GAMEMAP::NewTutorialGame(int distribution, GAME_DATA& gd) {
    if (!ok_) return false;
    ClearTurnFields(gd);
    ResetPresentation();
    Reset();
    SetDistribution(distribution);
    if (!DealTiles(true)) return false;
    // the home objects of the figures that do not play stay off the board
    for (int obj : {24, 27})
        goalObjects[obj].position = -1;
    if (!PlaceObjects(true)) {
        LogError("Can't Init GOAL_OBJECT positions for tutorial mode");
        return false;
    }
    SetActivePlayerCount(2);
    // One row per player. The first entry is the figure's home object, as in SetupPlayers, and all
    // four entries count in goalsLeft.
    static const int goals[2][4] = {{26, 23, 12, 7}, {27, 9, 16, 1}};
    static const char* names[2] = {"Sulva", "Tavrel"};
    for (int i = 0; i < 2; ++i) {
        PLAYER& p = players[i];
        p.id = 2 + i;
        std::memset(p.name, 0, sizeof p.name);
        std::snprintf(p.name, sizeof p.name, "%s", names[i]);
        p.isAI = 0;
        p.aiLevel = i == 0 ? 2 : 0;
        p.goalsLeft = 4;
        for (int32_t& g : p.goals)
            g = -1;
        for (int g = 0; g < 4; ++g)
            p.goals[g] = goals[i][g];
        p.position = FigureStartField(p.id);
        p.points = 0;
        std::memset(&movingData[i], 0, sizeof movingData[i]);
        MAP_FIELD* start = GetMapField(p.position);
        if (!start) return false;
        start->SetPlayerPresent(i, true);
        goalObjects[FigureHomeObject(p.id)].position = p.position;
        start->SetObject(FigureHomeObject(p.id));
        LogInfo("player[ %d ].id : %d", i, p.id);
    }
    SetCurrentPlayer(1);
    SetFirstPlayer(1);
    SyncGraphics(true);
    turn.riddle = 0;
    turn.state = TURN_BETWEEN;
    movedSinceWand_ = true;
    pushedThisTurn_ = false;
    stats_ = TURN_DRIVER_STATS{};
    BeginRecord(gd);
    return true;
}

// The engine is emptied first because its objects hold pointers to sprite instances. The ids in
// objectSprite_ refer to deleted instances afterwards, so they go back to -1.
void GAMEMAP::ResetPresentation() {
    iso_->ResetAll();
    sprites_->DeleteAllInstances();
    effects_->ClearEffects();
    for (int& s : objectSprite_)
        s = -1;
}

// The picture follows the board: every tile is shown under its own unique id (the board owns the
// ids and nothing is written back). With objects the whole picture is rebuilt.
void GAMEMAP::SyncGraphics(bool withObjects) {
    // Without objects, tiles are refreshed in place and figures and goals stay as they are. With
    // objects the picture must be emptied first, or each of them would be added a second time.
    if (withObjects) ResetPresentation();
    for (int f = 0; f < width * height; ++f) {
        MAP_FIELD* t = GetMapField(f);
        const int col = f % width, row = f / width;
        if (!t) {
            // A field that has lost its tile gives its graphic back before it is cleared, because
            // the id needed for that is gone afterwards.
            if (iso_->GetFieldID(col, row) != -1) {
                fields_->ReleaseValidField(iso_->GetFieldID(col, row));
                iso_->ClearField(col, row);
            }
            continue;
        }
        fields_->SetFieldGraphic(col, row, BoundsToGraphic(t->bounds), t->uniqueId);
    }
    if (!withObjects) return;
    fields_->SetCurrentFigure(GetCurrentPlayerId());
    for (int f = 0; f < width * height; ++f) {
        MAP_FIELD* t = GetMapField(f);
        if (!t || t->objectId < 0 || t->objectId >= GOAL_OBJECT_COUNT) continue;
        // An object whose position is -1 is off the board and gets no sprite, even if a tile still
        // names it.
        if (goalObjects[t->objectId].position >= 0)
            SetGoalObjectToIsoField(goalObjects[t->objectId].position, GetObjectSprite(t->objectId));
    }
    for (int i = 0; i < playerCount; ++i)
        fields_->AddFigure(players[i].id, players[i].position % width, players[i].position / width);
    iso_->SetZoom(iso_->GetZoom());
    iso_->Process();
}

// After a failed construction there is no engine, and the answer is false.
bool GAMEMAP::IsAnimationRunning() const {
    return iso_ && iso_->IsAnimating(corv::PresentationNow());
}

int GAMEMAP::PresentationMismatches() const {
    int wrong = 0;
    for (int f = 0; f < width * height; ++f) {
        const MAP_FIELD* t = GetMapField(f);
        // GetFieldByIndex is avoided for index 0 here and elsewhere in this code; the corner is
        // reached by column and row. An empty board field must show id -1 to count as a match.
        const int shown = f == 0 ? iso_->GetField(0, 0)->id : iso_->GetFieldByIndex(f)->id;
        if ((t ? t->uniqueId : -1) != shown) ++wrong;
    }
    return wrong;
}

// Found by definition, not by instance: figure 2 is definition 52. The result can be null, so
// callers test it.
corv::SPRITEBASE* GAMEMAP::FigureSprite(int figure) const {
    return sprites_->FindInstanceByDefID(SPRITE_FIGURE_BASE + figure);
}

void GAMEMAP::PlayVoice(int entry) {
    sound_->PlayOneShotFX(corv::kVoiceContainer, entry, 0, false);
}

// For field 0 the effect is added without a field. The offsets are added once the effect has its
// place, so they are relative to it.
void GAMEMAP::EffectAtField(const char* name, int field, int dx, int dy) {
    corv::ISOFIELD* f = field == 0 ? nullptr : iso_->GetFieldByIndex(field);
    if (corv::EFFECT* e = effects_->AddEffectAtField(name, *iso_, f)) {
        e->x += dx;
        e->y += dy;
    }
}

// The logical object must already lie on the field's tile: that tile's objectId decides which
// entry of objectSprite_ remembers the new sprite.
bool GAMEMAP::SetGoalObjectToIsoField(int field, int spriteId) {
    const corv::SPRITEDEF* def = nullptr;
    corv::SPRITEBASE* sprite = sprites_->AddSpriteInstanceByID(spriteId, &def);
    if (!sprite) {
        LogError("GAMEMAP::SetGoalObjectToIsoField() -> failed to create sprite object with ID = %d",
                 spriteId);
        return false;
    }
    const int col = field % width, row = field / width;
    corv::ISOOBJECT* obj = iso_->IsInside(col, row) ? iso_->AddObject(col, row) : nullptr;
    if (!obj) {
        LogError("GAMEMAP::SetGoalObjectToIsoField, failed to GetField %d,%d", col, row);
        // The sprite was created before the field was known to be usable, so it is marked for
        // removal here and does not linger without an owner on the board.
        sprite->removeMe = true;
        return false;
    }
    obj->kind = corv::ISOKIND_GOAL;
    obj->layer = corv::ISOLAYER_STANDING;
    obj->user = sprite;
    std::copy(def->polyClip, def->polyClip + 4, obj->polygon);
    const MAP_FIELD* t = GetMapField(field);
    if (t && t->objectId >= 0 && t->objectId < GOAL_OBJECT_COUNT)
        objectSprite_[t->objectId] = sprite->InstanceId();
    return true;
}

void GAMEMAP::RemoveObjectSprite(int objectId) {
    if (objectId < 0 || objectId >= GOAL_OBJECT_COUNT || objectSprite_[objectId] < 0) return;
    corv::SPRITEBASE* sprite = sprites_->GetInstance(objectSprite_[objectId]);
    iso_->ClearMarkers();
    // The engine's object points at the sprite, so it must be gone before the instance is deleted.
    iso_->RemoveObject(sprite);
    sprites_->DeleteInstance(sprite);
    objectSprite_[objectId] = -1;
}

// ---- stack actions -----------------------------------------------------------------------------

bool GAMEMAP::MoveStackTileTo(int field) {
    // The rule shared by all stack actions: only in the shift phase, and not while an earlier
    // slide still runs, since the picture lags behind the board until it ends.
    if (turn.state != TURN_SHIFT || IsAnimationRunning()) return false;
    if (field < 0 || field == GetStackField() || field == GetBlockedField() || InsertSlotOfField(field) < 0)
        return false;
    // Needed for the animation's starting point and lost once SetStackField has run. The board
    // changes at once; the picture follows over 300 ms.
    const int old = GetStackField();
    if (!SetStackField(field)) {
        LogError("CAN'T MOVE STACKTILE IN LOGICAL MAP");
        return false;
    }
    sound_->PlayFX(2);
    iso_->MoveStackTile(old % width, old / width, field % width, field / width, 300);
    return true;
}

bool GAMEMAP::NextStackSlot() {
    if (turn.state != TURN_SHIFT || IsAnimationRunning()) return false;
    int slot = NextInsertSlot(GetStackSlot());
    // At most one slot is blocked, so one further step is enough. A blockedSlot of -1 matches no
    // slot.
    if (slot == blockedSlot) slot = NextInsertSlot(slot);
    return MoveStackTileTo(InsertSlotField(slot));
}

bool GAMEMAP::PrevStackSlot() {
    if (turn.state != TURN_SHIFT || IsAnimationRunning()) return false;
    int slot = PrevInsertSlot(GetStackSlot());
    if (slot == blockedSlot) slot = PrevInsertSlot(slot);
    return MoveStackTileTo(InsertSlotField(slot));
}

bool GAMEMAP::RotateStackTile() {
    if (turn.state != TURN_SHIFT || IsAnimationRunning()) return false;
    if (!RotateTile(true, -1)) return false;
    sound_->PlayFX(3);
    const int f = GetStackField();
    // Turning the tile changes its open sides but not its id or field, so redrawing this one field
    // brings the picture up to date.
    fields_->SetFieldGraphic(f % width, f / width, BoundsToGraphic(GetStackTile()->bounds),
                             GetStackTile()->uniqueId);
    return true;
}

bool GAMEMAP::PushStackTile() {
    if (turn.state != TURN_SHIFT || IsAnimationRunning()) return false;
    // Slot and field are read before ShiftMap changes the board; the slide has to start from the
    // side where the tile went in.
    const int slot = GetStackSlot();
    const int field = GetStackField();
    if (!ShiftMap(true)) return false;
    sound_->PlayFX(4);
    iso_->ClearMarkers();
    // The line slides over 500 ms; the engine moves the fields' contents (tile ids, figures,
    // objects) one place when the slide ends, so the picture shows the board again from then on.
    // Columns pushed upwards and rows pushed to the right move "rightwards" on the screen.
    const int col = field % width, row = field / width;
    bool started = false;
    // The slots run in groups of three: 0 to 2 and 6 to 8 are columns, 3 to 5 and 9 to 11 are
    // rows. The later group of each kind slides the opposite way, so slot 4 gives a row with false
    // and slot 10 a row with true.
    if (slot <= 2)
        started = iso_->ShiftColumn(col, false, 500);
    else if (slot <= 5)
        started = iso_->ShiftRow(row, false, 500);
    else if (slot <= 8)
        started = iso_->ShiftColumn(col, true, 500);
    else
        started = iso_->ShiftRow(row, true, 500);
    if (started) turn.state = TURN_MOVE;
    return true;
}

bool GAMEMAP::StepPlayer(int player, int uniqueId) {
    if (turn.state != TURN_MOVE || !ActivePlayer(player)) return false;
    const int figure = players[player].id;
    corv::SPRITEBASE* sprite = FigureSprite(figure);
    if (!sprite || sprite->IsWalking()) return false;
    // Steps are named by tile id and not by field, so a path still means the same tiles after a
    // shift has moved them.
    const int target = FindFieldOfId(uniqueId);
    if (target < 0) return false;
    const int old = players[player].position;
    if (!MovePlayer(player, target)) return false;
    movedSinceWand_ = true;
    // The logic moves first. If the sprite cannot start walking, the player is put back, so that
    // board and picture do not part.
    if (!sprite->StartWalk(target % width, target / width, StepDuration())) {
        MovePlayer(player, old);
        return false;
    }
    return true;
}

// ---- magic wand --------------------------------------------------------------------------------

bool GAMEMAP::CanPlayerUseMagicWand(int player, int direction, int targetField) {
    bool result = false;
    const int pf = GetPlayerField(player);
    if (ActivePlayer(player) && !HasUsedMagicWand(player) && !HasFinished(player) && targetField >= 0 &&
        pf >= 0 && pf != targetField) {
        const MAP_FIELD* own = GetMapField(pf);
        // A set bit means a wall. A missing tile counts as walled all round, so no direction
        // passes.
        const int b = own ? own->bounds : BOUND_ALL;
        int expected = 0;
        // Direction names the wall of the target, seen from the target. With width 9, a player on
        // 40 aiming at 39 gives d = 1: the target lies to the west, the player's own west side
        // must be open, and the wall to open is the target's east one.
        const int d = pf - targetField;
        if (d == 1 && !(b & BOUND_W))
            expected = BOUND_E;
        else if (d == width && !(b & BOUND_N))
            expected = BOUND_S;
        else if (d == -width && !(b & BOUND_S))
            expected = BOUND_N;
        else if (d == -1 && !(b & BOUND_E))
            expected = BOUND_W;
        result = expected != 0 && direction == expected;
    }
    LogPrintf(
        nullptr, 4,
        "GAMEMAP:CanPlayerUseMagicWand() -> PLAYER ON FIELD %d USE MAGIC WAND ON FELD %d DIRECTION %d = %s",
        pf, targetField, direction, result ? "TRUE" : "FALSE");
    return result;
}

// The wand changes the board first and the picture second; if the wall change cannot be scheduled,
// the logical change is undone. The closing order of the checks keeps a walking figure or an empty
// field from using up the wand.
bool GAMEMAP::PlayerGFXByIDUseMagicWand(int player, int field, int direction, int shownDirection) {
    if (turn.state != TURN_MOVE || !ActivePlayer(player)) return false;
    const int figure = players[player].id;
    if (corv::SPRITEBASE* s = FigureSprite(figure); s && s->IsWalking()) {
        LogError("GAMEMAP::PlayerGFXByIDUseMagicWand, can\xb4t use magic wand while player is moving!");
        return false;
    }
    const int col = field % width, row = field / width;
    const corv::ISOFIELD* isoField = field == 0 ? nullptr : iso_->GetFieldByIndex(field);
    if (!isoField) {
        LogError("GAMEMAP::PlayerGFXByIDUseMagicWand, failed to get IsoField!");
        return false;
    }
    if (isoField->id == -1) {
        LogError("GAMEMAP::PlayerGFXByIDUseMagicWand, field is of unique id %d!", isoField->id);
        return false;
    }
    if (!UseMagicWand(player, field, direction)) {
        LogError("GAMEMAP::PlayerGFXByIDUseMagicWand, call to UsseMagicWand() failed!");
        return false;
    }
    movedSinceWand_ = false;
    iso_->SetZoom(1);
    const int wall = direction == BOUND_E ? 1 : direction == BOUND_S ? 2 : direction == BOUND_W ? 3 : 0;
    (void)col;
    (void)row;
    if (!fields_->ScheduleWallChange(field, wall, 2500)) {
        LogError("GAMEMAP::PlayerGFXByIDUseMagicWand, failed to update gfx, magic wand will be undone...");
        UndoMagicWand(player, field, direction);
        return false;
    }
    sound_->PlayFX(40);
    // A shownDirection of 0 means the figure and the effects follow the real direction.
    const int shown = shownDirection == 0 ? direction : shownDirection;
    const int anim = shown == BOUND_N ? 6 : shown == BOUND_E ? 7 : shown == BOUND_S ? 8 : 9;
    if (corv::SPRITEBASE* s = FigureSprite(figure)) s->SetAnimState(anim, 0);
    if (direction == BOUND_N) {
        EffectAtField("data/gfx/spfx01.bcf", field, 0, 0);
    } else if (direction == BOUND_W) {
        EffectAtField("data/gfx/spfx02.bcf", field, 0, 0);
    } else {
        // Two rounds of 13 or 14 stars make 26 to 28 effects, each scattered up to 10 either way
        // around the field.
        for (int k = 0; k < 2; ++k) {
            const int stars = TimerRandomRange(13, 14);
            for (int s = 0; s < stars; ++s)
                EffectAtField("data/gfx/spfx07.bcf", field, TimerRandomRange(-10, 10),
                              TimerRandomRange(-10, 10));
        }
        // When the wall is shown on the opposite side, the effect of the shown side is added to
        // the stars: south shown as north adds the one used for north.
        if (direction == BOUND_S && shownDirection == BOUND_N)
            EffectAtField("data/gfx/spfx01.bcf", field, 0, 0);
        if (direction == BOUND_E && shownDirection == BOUND_W)
            EffectAtField("data/gfx/spfx02.bcf", field, 0, 0);
    }
    return true;
}

// ---- ranking -----------------------------------------------------------------------------------

int GAMEMAP::GetFinishRank(int player) const {
    // A player who has not finished gets the last rank, so several unfinished players share it.
    // The test on player keeps a negative index from matching an entry.
    for (int k = 0; k < MAX_PLAYERS; ++k)
        if (turn.finishOrder[k] == player && player >= 0) return k;
    return playerCount - 1;
}

// With equal points the higher index wins during play; once the game is over the earlier finisher
// does. Points 10, 30, 30 give player 2 during play, but player 1 at the end if he finished first.
// Without players the result is -1.
int GAMEMAP::GetLeader() const {
    int best = -1;
    for (int i = 0; i < playerCount; ++i) {
        if (best < 0 || players[i].points > players[best].points) {
            best = i;
        } else if (players[i].points == players[best].points) {
            if (turn.state == TURN_GAME_OVER && GetFinishRank(best) < GetFinishRank(i)) continue;
            best = i;
        }
    }
    return best;
}

// Together with GetLeader and GetNextLowerPlayer this lists the players by score. With points 10,
// 30, 30 during play: the leader is 2, the equal of 2 is 1, 1 has no equal, and the next lower is
// 0. If several match, the lowest index is returned.
int GAMEMAP::GetEqualPlayer(int player) const {
    if (!ActivePlayer(player)) return -1;
    for (int i = 0; i < playerCount; ++i) {
        if (i == player || players[i].points != players[player].points) continue;
        if (turn.state == TURN_GAME_OVER ? GetFinishRank(i) < GetFinishRank(player) : i < player) return i;
    }
    return -1;
}

int GAMEMAP::GetNextLowerPlayer(int player) const {
    if (!ActivePlayer(player)) return -1;
    int best = -1;
    for (int i = 0; i < playerCount; ++i) {
        // The strict comparison makes the lower index win among equals: points 40, 20, 20 give
        // player 1 below player 0.
        if (players[i].points < players[player].points &&
            (best < 0 || players[i].points > players[best].points))
            best = i;
    }
    return best;
}

int GAMEMAP::GetTurnSeconds() const {
    // Whole seconds, rounded down: 1999 ms count as 1.
    return ActivePlayer(currentPlayer) ? static_cast<int>(movingData[currentPlayer].turnTime / 1000) : 0;
}

// ---- goal bar ----------------------------------------------------------------------------------

void GAMEMAP::StartGoalBar(bool slideIn, uint32_t duration) {
    const uint32_t now = Now();
    for (int i = 0; i < GOAL_BAR_SLOTS; ++i) {
        barActive_[i] = true;
        barOffset_[i] = GOAL_BAR_OFFSET;
        // The slots start 100 ms apart, so slot 12 starts 1200 ms after the first, and with a
        // duration of 500 the bar is done after 1700 ms. A start of 0 marks a slot that jumps
        // straight to its end.
        barStart_[i] = duration == 0 ? 0 : now + 100u * static_cast<uint32_t>(i);
        barSoundPending_[i] = true;
    }
    barSlideIn_ = slideIn;
    barDuration_ = duration;
    barRunning_ = true;
}

// Offsets are worked out from the clock and not added up per call, so a missed frame makes the
// slide jump but not last longer.
void GAMEMAP::UpdateGoalBar() {
    if (!barRunning_) return;
    const uint32_t now = Now();
    const int left = ActivePlayer(currentPlayer) ? players[currentPlayer].goalsLeft : 0;
    for (int i = 0; i < GOAL_BAR_SLOTS; ++i) {
        if (!barActive_[i]) continue;
        // The signed difference is negative while a slot waits for its start: start 1300 at time
        // 1000 gives -300, which is clamped to progress 0 below.
        const int32_t elapsed = static_cast<int32_t>(now - barStart_[i]);
        double progress = barDuration_ == 0 ? 1.0 : static_cast<double>(elapsed) / barDuration_;
        if (barStart_[i] == 0) progress = 1.0;
        if (progress < 0) progress = 0;
        if (progress > 1) progress = 1;
        // Sliding in runs from 0 to -91, sliding out from -91 to 0. The casts cut towards zero, so
        // halfway the offset is -45 on the way in and 45 - 91 = -46 on the way out.
        barOffset_[i] = barSlideIn_ ? static_cast<int>(-GOAL_BAR_OFFSET * progress)
                                    : static_cast<int>(GOAL_BAR_OFFSET * progress) - GOAL_BAR_OFFSET;
        // One sound per slot that still holds a goal: on arrival when sliding in, on departure
        // when sliding out. The pending flag stops it from repeating in later frames.
        if (i < left && barSoundPending_[i] &&
            ((barSlideIn_ && progress >= 1.0) || (!barSlideIn_ && elapsed >= 0))) {
            barSoundPending_[i] = false;
            sound_->PlayFX(33);
        }
        if (progress >= 1.0) {
            barActive_[i] = false;
            // The last slot starts last, so when it is done all are done. The direction is turned
            // round here, but StartGoalBar sets it anew.
            if (i == GOAL_BAR_SLOTS - 1) {
                barRunning_ = false;
                barSlideIn_ = !barSlideIn_;
            }
        }
    }
}

// ---- saving ------------------------------------------------------------------------------------

bool GAMEMAP::SaveGame(GAME_DATA& gd) {
    // View and zoom count are copied into the turn data before writing, since AfterLoad restores
    // them from there.
    turn.closeUp = iso_->GetZoom() == 1 ? 1 : 0;
    turn.zoomCounter = gd.zoom_toggles;
    char path[600];
    JoinPath(path, sizeof path, gd.save_dir, gd.save_name);
    lastSaveOk_ = SaveReporting(path, &lastSaveError_);
    if (lastSaveOk_)
        LogInfo("GAMEMAP::Saved game %s", gd.save_name);
    else
        LogError("GAMEMAP::Can't save game %s", gd.save_name);
    // Autosaves are recognised by name and counted as attempts; whether the file was written is
    // kept apart in lastAutosaveOk_.
    if (std::strcmp(gd.save_name, "autosave.sav") == 0) {
        ++autosaves_;
        lastAutosaveOk_ = lastSaveOk_;
    }
    // the game's record goes beside it, under the same name ("autosave.rec")
    if (lastSaveOk_ && recording_ && !turn.riddle) {
        std::string rec = gd.save_name;
        const size_t dot = rec.rfind('.');
        // Just the last extension is replaced: "a.b.sav" becomes "a.b.rec", and a name without a
        // dot gets ".rec" added. Whether the record was written does not affect the returned
        // result.
        rec = (dot == std::string::npos ? rec : rec.substr(0, dot)) + ".rec";
        WriteRecord(gd.save_dir, rec.c_str());
    }
    return lastSaveOk_;
}

SAVED_GAME GAMEMAP::SavedGameAt(const char* dir, const char* name) const {
    char path[600];
    JoinPath(path, sizeof path, dir, name);
    if (ExistFile(path) == 0) return SAVED_GAME::NONE;
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(FILE_Load(path, nullptr, &size));
    if (data == nullptr) return SAVED_GAME::OTHER; // there, but not readable as this game
    // The file is read into a separate board, so the game being played is left untouched.
    BASEMAP saved(width, height);
    const bool read = saved.LoadSavedGame(data, static_cast<size_t>(size)) == LOAD_RESULT::COMPLETE;
    CORV_FREEMEM(data);
    // A file that reads only in part counts as OTHER, just like another game's.
    return read && IsSameDeal(saved) ? SAVED_GAME::THIS_GAME : SAVED_GAME::OTHER;
}

bool GAMEMAP::LoadGame(GAME_DATA& gd, bool fullPath, bool withBackup) {
    // The board must not be replaced while a computer player is still working out a move for it.
    if (turn.state == TURN_WAIT_AI || searchRunning_) return false;
    char backup[600] = {};
    bool haveBackup = false;
    if (withBackup) {
        JoinPath(backup, sizeof backup, gd.save_dir, "backup");
        haveBackup = Save(backup);
    }
    char path[600];
    if (fullPath)
        std::snprintf(path, sizeof path, "%s", gd.save_name);
    else
        JoinPath(path, sizeof path, gd.save_dir, gd.save_name);
    if (!Load(path)) {
        // A failed Load may leave the board changed, so the position saved above is read back, and
        // picture and walk lists are rebuilt for it. Without a backup the caller gets false and
        // the board as Load left it.
        if (haveBackup) Load(backup);
        LogError("GAMEMAP::Can't load game %s", gd.save_name);
        if (haveBackup) {
            SyncGraphics(true);
            MovingListsToIds();
        }
        return false;
    }
    // The record starts after AfterLoad, so that it begins with the position as it will be played
    // on.
    AfterLoad(gd);
    BeginRecord(gd);
    return true;
}

// What a loaded board needs before it is played on: the picture, the walk lists as tile ids, no
// walking objects, the turn fields of the record, the riddle's texts, the view it was saved with.
void GAMEMAP::AfterLoad(GAME_DATA& gd) {
    movedSinceWand_ = true;
    SyncGraphics(true);
    MovingListsToIds();
    for (MOBILE_OBJECT_WALK& w : walks_)
        w = MOBILE_OBJECT_WALK{};
    // Has to come before the zoom count and the time stamp are set further down, because it zeroes
    // both.
    ClearTurnFields(gd);
    if (turn.riddle == 1) {
        char txt[600];
        std::snprintf(txt, sizeof txt, "data/riddles/%s", gd.save_name);
        char* dot = std::strrchr(txt, '.');
        char* slash = std::strrchr(txt, '/');
        // A dot counts as an extension only after the last slash: "one.sav" leads to
        // "data/riddles/one.txt". The fixed prefix makes sure a slash is found.
        if (dot && dot > slash)
            std::snprintf(dot, sizeof txt - static_cast<size_t>(dot - txt), ".txt");
        else
            std::strncat(txt, ".txt", sizeof txt - std::strlen(txt) - 1);
        FCFLIB_TEXT texts;
        // Emptied first, so that a riddle whose text file does not load shows no texts of an
        // earlier one.
        gd.riddle_text[0] = gd.riddle_title[0] = 0;
        if (texts.Load(txt, 0) == 0) {
            std::snprintf(gd.riddle_text, sizeof gd.riddle_text, "%s", TextLibGet(&texts, 1));
            // Entry 2 is not the title itself but the number of the title in the game's text
            // library.
            const int title = std::atoi(TextLibGet(&texts, 2));
            std::snprintf(gd.riddle_title, sizeof gd.riddle_title, "%s", TextLibGet(textlib, title));
        }
        turn.timeLimit = 0;
    } else {
        iso_->SetZoom(turn.closeUp ? 1 : 0);
    }
    gd.zoom_toggles = static_cast<int16_t>(turn.zoomCounter);
    // A turn that had already used time goes on counting from now, so the time between saving and
    // loading is not charged to the player.
    if (ActivePlayer(currentPlayer) && movingData[currentPlayer].turnTime != 0) gd.time_stamp = Now();
    // A game saved at the start of a turn goes back to the pause before it, so that the driver
    // begins the turn afresh.
    if (turn.state == TURN_START) turn.state = TURN_BETWEEN;
    turn.timer = 0;
    // a computer's push may have been made when the game was saved
    pushedThisTurn_ = turn.state == TURN_SHIFT && turn.aiStep >= 7;
}

void GAMEMAP::DrawStep() {
    iso_->Process();
    sprites_->UpdateAll();
    fields_->Update();
    effects_->UpdateEffects();
    UpdateGoalBar();
}

// Field 40 on a board 9 wide is column 4, row 4; the point returned is that field's centre in the
// engine's present geometry.
void GAMEMAP::FieldToScreen(int field, int& x, int& y) const {
    const corv::iso::Point p = corv::iso::FieldCentre(iso_->Geometry(), field % width, field / width);
    x = p.x;
    y = p.y;
}
