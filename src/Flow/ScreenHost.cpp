/*
 * Does for the riddles, the tutorial and the board what needs the game screen's inner parts: it
 * opens requesters, plays narrations, shows pictures, queues events, draws and picks on the board,
 * and makes two menu buttons. Nearly all of it reaches through screen_ to the map, the gui, the
 * sound and the shared game data, so the screen has to outlive this object. CreatePuzzles has to
 * run before the riddles or the tutorial are used, as most callers here dereference them untested.
 * The tutorial gets this object as its host on each advance and calls back into it. Board methods
 * mostly return quietly when the map has no engine or sprite library yet.
 */
#include "Flow/ScreenHost.h"

#include "Platform/Media/PlatAudio.h"

#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "Base/GamePaths.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Drawn/ScreenEffects.h"
#include "Flow/FlowRules.h"
#include "Flow/MainMap.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"
#include "Gui/GuiControls.h"
#include "Gui/GuiObject.h"
#include "Gui/GuiStyle.h"
#include "Input/DxInput.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Input/InputEvent.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Puzzle/Riddles.h"
#include "Puzzle/Tutorial.h"
#include "Sound/CdAudio.h"
#include "Sound/QuiSnd.h"
#include "Sound/SndLib.h"
#include "Sound/Soma.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace flow {

namespace {
constexpr const char* kNarration = "data\\snd\\tutorial.bcf";
constexpr int16_t kIngameClick = 100;
constexpr int16_t kCeremonyClick = 101;
// Milliseconds shown and hidden in turn, so one full blink takes 500 ms and a request for 1000 ms
// has room for two.
constexpr uint32_t kBlinkOn = 250, kBlinkOff = 250;
constexpr int kFigureSlack = 3; // pixels around the figure's picture that still count as on it
} // namespace

ScreenHost::ScreenHost(MAINMAP* screen) : screen_(screen) {}

// Both loops go through screen_ to its sound and its gui, so those must still exist when this
// runs.
ScreenHost::~ScreenHost() {
    for (NARRATION& n : narrations_)
        ReleaseNarration(n);
    // PopModal takes no argument and acts on whatever is modal, so it is called only when that is
    // the requester of this slot; otherwise a dialog of someone else would be taken away.
    for (COR_REQUESTER*& r : requesters_)
        if (r != nullptr && screen_->gui_ && screen_->gui_->modal == r) screen_->gui_->PopModal();
    delete picture_;
    delete ingameButtonGfx_;
}

// ---- riddles and tutorial ----------------------------------------------------------------------

void ScreenHost::CreatePuzzles() {
    riddles_ = std::make_unique<RIDDLES>("data\\riddles", paths::PlayerFile(paths::kRiddleProgress).c_str());
    riddles_->Init();
    tutorial_ = std::make_unique<TUTORIAL>();
    tutorial_->Build();
    // The test keeps a pointer to this object. That holds because the tutorial is owned here and
    // the host cannot be copied.
    tutorial_->SetFigureTest([this](int x, int y) { return PointerOnCurrentFigure(x, y); });
}

// Can be asked before CreatePuzzles, when the answer is false. A suspended tutorial still counts
// as running.
bool ScreenHost::TutorialRuns() const {
    return tutorial_ && tutorial_->Active();
}

// Turns FilterInput's answer round: true here means that the tutorial did not let the event
// through, and the caller should not handle it further.
bool ScreenHost::TutorialSwallows(const IOEVE& event) {
    return !tutorial_->FilterInput(event, *screen_->map_, *screen_->data_);
}

void ScreenHost::AdvanceTutorial() {
    // A suspended tutorial stays active but makes no progress. Passing *this lets its steps call
    // the TUTORIAL_HOST methods below during Advance.
    if (TutorialRuns() && !tutorial_->Suspended()) tutorial_->Advance(*screen_->map_, *screen_->data_, *this);
}

void ScreenHost::StartTutorial() {
    tutorial_->Start();
}

void ScreenHost::FillRiddleList(COR_RIDDLE_LIST* list) {
    if (list == nullptr || list->GetList() == nullptr) return;
    // Lines are added to what the list already holds; nothing is cleared here, so the list should
    // come in empty.
    for (const std::string& line : riddles_->ListLines())
        list->GetList()->AddItem(line.c_str());
}

void ScreenHost::DrawTutorialPicture(OSGFX* target) {
    if (picture_ != nullptr && target != nullptr) picture_->Copy(target, OSGFX_KEYED);
}

bool ScreenHost::AnyRequesterOpen() const {
    return std::any_of(std::begin(requesters_), std::end(requesters_),
                       [](const COR_REQUESTER* r) { return r; });
}

// ---- PUZZLE_REQUESTERS -------------------------------------------------------------------------

void ScreenHost::Open(PUZZLE_REQUESTER which, const char* line1, const char* line2, const char* okText,
                      const char* cancelText) {
    // The enum value is the index into requesters_, so anything outside the array is ignored.
    if (which < 0 || which >= REQ_COUNT) return;
    // A requester still open in this slot is closed first, as the assignment below would otherwise
    // lose the only pointer kept to it here.
    Close(which);
    // The cancel text alone decides the kind: null gives a requester with OK only.
    requesters_[which] =
        screen_->OpenRequester(cancelText != nullptr ? REQUESTER_KIND::OK_CANCEL : REQUESTER_KIND::OK, line1,
                               line2, okText, cancelText);
}

bool ScreenHost::IsOpen(PUZZLE_REQUESTER which) const {
    return which >= 0 && which < REQ_COUNT && requesters_[which] != nullptr;
}

// NONE stands for two cases, no requester in the slot and one that is still waiting for a click. A
// caller that has to tell them apart asks IsOpen as well.
REQ_ANSWER ScreenHost::Answer(PUZZLE_REQUESTER which) const {
    if (!IsOpen(which)) return REQ_ANSWER::NONE;
    const int16_t r = requesters_[which]->GetResult();
    return r == REQUESTER_FIRST    ? REQ_ANSWER::OK
           : r == REQUESTER_SECOND ? REQ_ANSWER::CANCEL
                                   : REQ_ANSWER::NONE;
}

// An empty slot or an index out of range is accepted, which is why Open can call this without
// asking first.
void ScreenHost::Close(PUZZLE_REQUESTER which) {
    if (!IsOpen(which)) return;
    screen_->CloseRequester(requesters_[which]);
}

// ---- TUTORIAL_HOST -----------------------------------------------------------------------------

bool ScreenHost::ShowPicture(const char* path) {
    // A null or empty path takes the picture away, and that counts as success.
    if (path == nullptr || *path == '\0') {
        delete picture_;
        picture_ = nullptr;
        picturePath_.clear();
        return true;
    }
    // Asking for the picture already shown costs no file access. The path is cleared whenever the
    // picture goes, so a failed load is tried again on the next call.
    if (picture_ != nullptr && picturePath_ == path) return true;
    // The old picture goes before the new one is loaded, so after a failure no picture is shown
    // rather than the wrong one.
    delete picture_;
    picture_ = nullptr;
    picturePath_.clear();
    if (gfxsys == nullptr) return false;
    OSGFX* s = gfxsys->CreateOSGFX();
    if (s == nullptr || OSGFX_LoadGRO(s, path, 0) != 0) {
        delete s;
        return false;
    }
    picture_ = s;
    picturePath_ = path;
    return true;
}

void ScreenHost::BlinkField(int column, int row, uint32_t ms) {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() == nullptr || map.Sprites() == nullptr) return;
    corv::ISOFIELD* field = map.Iso()->GetField(column, row);
    if (field == nullptr) return;
    // Blinks the sprites standing on the field one by one by instance number, so others with the
    // same definition elsewhere on the board are left alone. Objects without a sprite are passed
    // over.
    for (const auto& o : field->objects)
        if (o->user != nullptr)
            map.Sprites()->SetBlink(o->user->InstanceId(), true, static_cast<int32_t>(ms), kBlinkOn,
                                    kBlinkOff);
}

// Picks by definition number instead of by place, so the caller need not know where the sprite
// stands.
void ScreenHost::BlinkSprite(int spriteId, uint32_t ms) {
    GAMEMAP& map = *screen_->map_;
    if (map.Sprites() != nullptr)
        map.Sprites()->SetBlinkByDefID(spriteId, true, static_cast<int32_t>(ms), kBlinkOn, kBlinkOff);
}

void ScreenHost::SetArrowVisible(int arrow, bool visible) {
    if (arrow >= 0 && arrow < 12) screen_->arrowVisible_[arrow] = visible;
}

void ScreenHost::SetGoalDisplayVisible(bool visible) {
    goalDisplay_ = visible;
}

// Frees one narration but leaves its emptied entry in narrations_, since erasing it would shift
// the handles of those after it. A second call on the same entry returns at once.
void ScreenHost::ReleaseNarration(NARRATION& n) {
    if (n.library == nullptr) return;
    // The sample must be silent before its container is deleted, because the container owns the
    // memory being played.
    QUISND* snd = screen_->control_->gsnd;
    if (snd != nullptr && snd->Manager() != nullptr && snd->Manager()->IsPlaying(n.sample))
        snd->StopSample(n.sample);
    delete n.library; // the sample goes with its container
    n = NARRATION{};
}

// Returns a handle for the two methods below, or 0 when nothing was started: sound missing, not
// ready or switched off, or the entry not loadable.
uint32_t ScreenHost::PlayNarration(int entry) {
    QUISND* snd = screen_->control_->gsnd;
    if (snd == nullptr || !snd->Ready() || snd->Manager() == nullptr || !snd->IsEnabled()) return 0;
    // The narrations that have finished are released before the next one is loaded. The
    // player's one-shot sounds are not used here: their container is freed as soon as the sound
    // ends, and the tutorial asks after a narration for as long as its step lasts.
    for (NARRATION& n : narrations_)
        if (n.library != nullptr && !snd->Manager()->IsPlaying(n.sample)) ReleaseNarration(n);
    auto* library = new (std::nothrow) FCFLIB_SNDBUF(snd->Manager());
    if (library == nullptr) return 0;
    // Only this one entry is loaded, yet it is still fetched under its number in the file, not
    // under 0.
    if (library->LoadPart(kNarration, entry, 1, FCF_LOAD_OWNED) != 0 ||
        library->GetSample(entry) == nullptr) {
        LogError("ScreenHost::PlayNarration: cannot load narration %d of %s", entry, kNarration);
        delete library;
        return 0;
    }
    NARRATION n{library, library->GetSample(entry)};
    // The group is set before playing starts, so the narration is mixed as speech from its first
    // moment.
    if (n.sample != nullptr && n.sample->buffer != nullptr)
        plat::SoundSetGroup(n.sample->buffer, plat::MixGroup::SPEECH);
    snd->PlaySample(n.sample, 0);
    narrations_.push_back(n);
    // The size after the push is the new index plus one: the first narration gets handle 1, and 0
    // stays free to mean none.
    return static_cast<uint32_t>(narrations_.size());
}

bool ScreenHost::IsNarrationPlaying(uint32_t handle) const {
    QUISND* snd = screen_->control_->gsnd;
    if (handle == 0 || handle > narrations_.size() || snd == nullptr || snd->Manager() == nullptr)
        return false;
    const NARRATION& n = narrations_[handle - 1];
    // A released entry has a null library and is answered here, before its null sample could reach
    // the sound manager.
    return n.library != nullptr && snd->Manager()->IsPlaying(n.sample);
}

void ScreenHost::StopNarration(uint32_t handle) {
    if (handle == 0 || handle > narrations_.size()) return;
    ReleaseNarration(narrations_[handle - 1]);
}

// Sets the device's position and both stored copies together, so that code reading any of them in
// this pass sees the same place without waiting for a mouse event.
void ScreenHost::MovePointer(int x, int y) {
    if (dx_input != nullptr) dx_input->SetMousePosition(x, y);
    screen_->mouseX_ = static_cast<int16_t>(x);
    screen_->mouseY_ = static_cast<int16_t>(y);
    screen_->data_->mouse_x = screen_->mouseX_;
    screen_->data_->mouse_y = screen_->mouseY_;
}

void ScreenHost::PushEvent(const IOEVE& event) {
    // The queue holds a pointer that is read later, when the caller's event may be gone, so it
    // gets a copy of its own. Once pushed the copy belongs to the queue; if the push fails it is
    // freed here.
    IOEVE* copy = NewEvent();
    if (copy == nullptr) return;
    *copy = event;
    if (QueuePush(screen_->control_->readeve, copy, IOEVE_PUSH_SIZE) != 0) FreeMem(copy);
}

bool ScreenHost::LoadPosition(const char* path) {
    return screen_->LoadSavedGame(path, true);
}

// ---- the board ---------------------------------------------------------------------------------

void ScreenHost::RefreshFigures() {
    GAMEMAP& map = *screen_->map_;
    corv::SPRITELIB* sprites = map.Sprites();
    if (sprites == nullptr || map.Iso() == nullptr) return;
    // All four are shown first, because a figure hidden for an earlier player's turn would
    // otherwise stay hidden. Only then, and only at zoom 0, are others hidden in favour of the
    // current one.
    for (int figure = 0; figure < 4; ++figure) {
        corv::SPRITEBASE* s = sprites->FindInstanceByDefID(SPRITE_FIGURE_BASE + figure);
        if (s != nullptr) s->visible = true;
    }
    if (map.Iso()->GetZoom() != 0) return;
    corv::SPRITEBASE* current = sprites->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    if (current != nullptr) map.Iso()->HideOtherFigures(current);
}

void ScreenHost::BlinkStackTile() {
    GAMEMAP& map = *screen_->map_;
    const int field = map.GetStackField();
    // Fields are numbered row by row, nine to a row: field 23 is column 5, row 2. A negative
    // number means there is no such field.
    if (field >= 0) BlinkField(field % 9, field / 9, 1000);
}

void ScreenHost::BlinkCurrentGoal() {
    GAMEMAP& map = *screen_->map_;
    const int p = map.GetCurrentPlayer();
    if (p < 0 || map.Sprites() == nullptr) return;
    const int sprite = map.GetObjectSprite(map.GetCurrentGoal(p));
    // Blinks faster than the other methods here, 100 ms on and 100 ms off, so that one second
    // holds five blinks.
    if (sprite >= 0) map.Sprites()->SetBlinkByDefID(sprite, true, 1000, 100, 100);
}

void ScreenHost::PlayMusic(int track) {
    // The tutorial's track stops the game music first; the game music is started again from its
    // beginning.
    if (track == CD_TRACK_TUTORIAL)
        CdSwitchMusic(main_window, track);
    else
        CdRestartMusic(main_window, track);
}

bool ScreenHost::PointerOnCurrentFigure(int x, int y) const {
    GAMEMAP& map = *screen_->map_;
    if (map.Sprites() == nullptr || map.GetCurrentPlayer() < 0) return false;
    // The figure as the player saw it: its picture as last drawn (while it blinks, where it was
    // last seen), which stands up over the fields behind its own. A few pixels of slack let a
    // click on a thin staff or an arm count.
    const corv::SPRITEBASE* s =
        map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    // GetCurrentPlayer indexes map.players, while GetCurrentPlayerId chooses the figure's sprite.
    // They are not interchangeable.
    if (s == nullptr) return false;
    // In the close-up the figure stands large over its neighbours' fields, and a click on one of
    // them is a step there: there only the figure's own field (or none) counts.
    if (map.Iso() != nullptr && map.Iso()->GetZoom() == 1) {
        const int field = map.Iso()->PickFieldIndex(x, y);
        if (field >= 0 && field != map.players[map.GetCurrentPlayer()].position) return false;
    }
    const auto* drawn = dynamic_cast<const corv::FrameAnimation*>(s->Data().anim.get());
    return drawn != nullptr && drawn->Covers(x, y, kFigureSlack);
}

// A missing figure gives false just as a walking one does, so a caller waiting for true also waits
// until the figure is there.
bool ScreenHost::CurrentFigurePresentAndStill() const {
    GAMEMAP& map = *screen_->map_;
    if (map.Sprites() == nullptr) return false;
    const corv::SPRITEBASE* s =
        map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    return s != nullptr && !s->IsWalking();
}

bool ScreenHost::WandActionRuns() const {
    GAMEMAP& map = *screen_->map_;
    return map.Fields() != nullptr && map.Fields()->WallChangePending();
}

// Writes field and side only when it returns true. The side is the direction from the field's
// centre to the clicked object, or to the click itself when no object was hit.
bool ScreenHost::PickWandSide(int x, int y, int* field, int* side) const {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() == nullptr) return false;
    int column = -1, row = -1;
    corv::ISOOBJECT* hit = nullptr;
    corv::ISOFIELD* f = map.Iso()->Pick(corv::iso::Point{static_cast<int16_t>(x), static_cast<int16_t>(y)}, 2,
                                        false, &column, &row, &hit);
    if (f == nullptr) return false;
    *field = row * 9 + column;
    // the field's centre, and the middle of the hit object's footprint (between its top and
    // bottom vertices)
    const int cx = f->screenX + map.Iso()->StepX();
    const int cy = f->screenY + map.Iso()->StepY();
    int tx = x, ty = y;
    // A standing object rises above its footprint, so the click may lie on a quite different side
    // of the centre than the object does. With screenX 100, offsetX 10 and vertices at x 40 and
    // 20, tx becomes 100 + 10 + 30 = 140, wherever on the object the click was.
    if (hit != nullptr) {
        tx = f->screenX + hit->offsetX + (hit->polygon[0].x + hit->polygon[2].x) / 2;
        ty = f->screenY + hit->offsetY + (hit->polygon[0].y + hit->polygon[2].y) / 2;
    }
    *side = SideOfBearing(Bearing(cx, cy, tx, ty));
    return true;
}

int ScreenHost::SideFromFigureTo(int field) const {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() == nullptr) return 0;
    const int from = map.GetPlayerField(map.GetCurrentPlayer());
    const corv::ISOFIELD* a = map.Iso()->GetFieldByIndex(from);
    const corv::ISOFIELD* b = map.Iso()->GetFieldByIndex(field);
    if (a == nullptr || b == nullptr) return 0;
    // Both points are the fields' own origins, not their centres. The offset to the centre is the
    // same for both and cancels out, so the direction is right without StepX and StepY.
    return SideOfBearing(Bearing(a->screenX, a->screenY, b->screenX, b->screenY));
}

// Applies the wish at once, with no time elapsed. If FollowFigure returns early, for instance at
// zoom 0, a jump stays noted and is carried out by the first later call that gets through.
void ScreenHost::KeepFigureInSight(bool jump) {
    wandJump_ = jump;
    FollowFigure(0);
}

void ScreenHost::FollowFigure(uint32_t elapsedMs) {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() == nullptr || map.Sprites() == nullptr || map.Iso()->GetZoom() == 0) return;
    const corv::SPRITEBASE* s =
        map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    int x = 0, y = 0;
    if (s == nullptr || !corv::CloseUpViewPoint(*map.Iso(), *map.Sprites(), *s, x, y)) return;
    // towards the scroll that puts the figure in the middle of the view
    int32_t u = map.Iso()->Geometry().scrollU, v = map.Iso()->Geometry().scrollV;
    // Taking off 400 and 300 turns the point to look at into a scroll position: a figure at (900,
    // 700) asks for scroll (500, 400). u and v start as the present scroll and are changed in
    // place.
    flow::ScrollToward(u, v, x - 400, y - 300, elapsedMs, wandJump_);
    map.Iso()->SetScrollU(u);
    map.Iso()->SetScrollV(v);
    // A jump serves once; later calls scroll by elapsed time again.
    wandJump_ = false;
}

// Besides having the board drawn afresh, this undoes a SetGoalDisplayVisible(false) left over from
// the tutorial.
void ScreenHost::ResetView() {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() != nullptr) map.Iso()->Invalidate();
    goalDisplay_ = true;
}

void ScreenHost::DrawBoard(OSGFX* target) {
    GAMEMAP& map = *screen_->map_;
    if (map.Iso() == nullptr || gfxsys == nullptr) return;
    // The map knows its engine by a base type without drawing to a surface. With another kind of
    // engine the cast gives null and nothing is drawn.
    if (auto* drawn = dynamic_cast<corv::GFXISOENGINE*>(map.Iso()); drawn != nullptr && target != nullptr)
        drawn->DrawOn(*target);
}

void ScreenHost::DrawEffects(OSGFX* target, int layer) {
    GAMEMAP& map = *screen_->map_;
    if (auto* drawn = dynamic_cast<ScreenEffectList*>(map.Effects()); drawn != nullptr && target != nullptr)
        drawn->DrawEffects(layer, target);
}

OSGFX* ScreenHost::InterfaceFrame(int group, int frame) const {
    GAMEMAP& map = *screen_->map_;
    if (map.Sprites() == nullptr) return nullptr;
    const auto* drawn = dynamic_cast<const corv::GFXSPRITELIB*>(map.Sprites());
    // The cast also gives null for a sprite library that holds no drawn frames, so callers have to
    // expect null even for a valid group and frame.
    return drawn != nullptr ? drawn->GetFrame(group, frame) : nullptr;
}

OSGFX* ScreenHost::GoalIcon(int objectId) const {
    // the object's own board sprite, standing: the card shows what the player has to walk to
    const int sprite = GoalObjectSprite(objectId);
    // A negative sprite number means the object has no board sprite and therefore no icon.
    return sprite >= 0 ? InterfaceFrame(sprite, 0) : nullptr;
}

int ScreenHost::PlayerAtRank(int rank) const {
    GAMEMAP& map = *screen_->map_;
    const int n = map.GetPlayerCount();
    std::vector<int> order;
    for (int p = 0; p < n; ++p)
        order.push_back(p);
    // More points come first; at equal points the lower finish rank wins, and if that is equal too
    // the player order stays. With points 5, 8, 8 and finish ranks 0, 2, 1 the order is 2, 1, 0,
    // so rank 0 gives player 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (map.GetPoints(a) != map.GetPoints(b)) return map.GetPoints(a) > map.GetPoints(b);
        return map.GetFinishRank(a) < map.GetFinishRank(b);
    });
    return rank >= 0 && rank < n ? order[static_cast<size_t>(rank)] : -1;
}

GUI_BUTTON* ScreenHost::MakeIngameButton(int32_t fileId) {
    GUI_CONTROL* gui = screen_->gui_.get();
    if (gui == nullptr || gui->top == nullptr) return nullptr;
    // The pictures are loaded once and shared by later buttons, so fileId matters only until a
    // load succeeds. They must live as long as a button shows them, hence their release in the
    // destructor. After a failed load the button is still made, without pictures, and the next
    // call tries again.
    if (ingameButtonGfx_ == nullptr) {
        ingameButtonGfx_ = new FCFLIB_GFX();
        const std::string path = MENU_FilePath(fileId);
        if (ingameButtonGfx_->Load(path.c_str(), 1) != 0) {
            LogError("Mainmap::Mainmap(): can't load %s", path.c_str());
            delete ingameButtonGfx_;
            ingameButtonGfx_ = nullptr;
        }
    }
    auto* button = new GUI_BUTTON();
    auto* style = new GUI_STYLE_PRIMITIVE();
    if (ingameButtonGfx_ != nullptr)
        for (int i = 0; i < 3; ++i)
            style->SetGfx(GUI_SLOT_BUTTON + i, ingameButtonGfx_->GetSurface(i));
    button->SetStyle(style);
    button->SetPosition(17, 560);
    button->SetSize(30, 25);
    button->SetClickValue(kIngameClick);
    // While the tutorial runs, a click leads to its quit question instead of the menu. Otherwise
    // the menu opens only when the computer is not thinking and the game is not already paused. A
    // click that changes nothing is still reported as handled.
    button->SetCallback([this](GUI_OBJECT*, GUI_EVENT* e) {
        if (e->type != GUI_EV_CLICK) return false;
        if (TutorialRuns()) {
            screen_->state_ = SCREEN_STATE::TUTORIAL_QUIT;
        } else if (!screen_->ComputerThinks() && !screen_->data_->paused) {
            // The pause is set together with the menu state, which also makes a second click on
            // the button do nothing.
            screen_->data_->paused = 1;
            screen_->state_ = SCREEN_STATE::INGAME_MENU;
            screen_->ShowButtonBar(false);
        }
        return true;
    });
    gui->top->AddObject(button);
    return button;
}

// The pictures belong to the caller's container, which has to outlive the button; with a null
// container the button is made without them.
GUI_BUTTON* ScreenHost::MakeCeremonyButton(FCFLIB_GFX* container) {
    GUI_CONTROL* gui = screen_->gui_.get();
    if (gui == nullptr || gui->top == nullptr) return nullptr;
    auto* button = new GUI_BUTTON();
    auto* style = new GUI_STYLE_PRIMITIVE();
    if (container != nullptr)
        for (int i = 0; i < 3; ++i)
            style->SetGfx(GUI_SLOT_BUTTON + i, container->GetSurface(1 + i));
    button->SetStyle(style);
    button->SetPosition(17, 560);
    button->SetSize(30, 25);
    button->SetClickValue(kCeremonyClick);
    button->SetCallback([this](GUI_OBJECT*, GUI_EVENT* e) {
        if (e->type != GUI_EV_CLICK) return false;
        screen_->ceremonyRelease_ = true;
        // A new highscore goes to its own screen first; otherwise the ceremony ends in the main
        // menu.
        screen_->state_ = screen_->newHighscore_ ? SCREEN_STATE::HIGHSCORE : SCREEN_STATE::MAIN_MENU;
        return true;
    });
    gui->top->AddObject(button);
    return button;
}

} // namespace flow
