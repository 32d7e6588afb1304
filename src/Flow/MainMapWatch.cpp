/*
 * Plays a recorded game back on the game screen itself, by changing that screen's state rather
 * than running a loop of its own. Start reads a record, passes it to the map's StartReplay and
 * keeps the returned source; while watching_ is set, the input, frame and drawing hooks act on
 * that source until Leave hands the seats and recording back. Filling the load list and resolving
 * a choice from it share listFirst_ and listed_, so the list must be filled before an index is
 * looked up.
 */
#include "Flow/MainMapWatch.h"
#include "Flow/ScreenPaint.h"

#include "Base/GamePaths.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Flow/FlowRules.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Font/Font.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Gui/GuiControls.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Menu/MenuScreen.h"
#include "Platform/Base/PlatBase.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace flow {

namespace {

constexpr int kLineX = 17, kLineY = 520; // where the hint's line goes: above the buttons

// Draws the text twice for a shadow: dark one pixel right and down, then yellow one pixel left and
// up. With x = 17 the copies start at 18 and 16, and the yellow one must come last to lie on top.
void Line(OSGFX* target, int x, int y, const std::string& text) {
    QUIFONT_BASE* font = MENU_Font(3);
    if (font == nullptr || target == nullptr || text.empty()) return;
    font->DrawText(target, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), Rgb(1, 1, 1), 0,
                   text.c_str(), 0);
    font->DrawText(target, static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), Rgb(251, 248, 98), 0,
                   text.c_str(), 0);
}

// c must be an upper-case letter, because the typed character is raised before comparing: both w
// and W match 'W'. The mask keeps the value within the range toupper accepts.
bool IsChar(const IOEVE& e, char c) {
    return (e.type & IOEVE_CHAR) && std::toupper(e.character & 0xFF) == c;
}

bool KeyReleased(const IOEVE& e, int key) {
    return (e.type & IOEVE_KEYUP) && !(e.type & IOEVE_MOUSE) && static_cast<int>(e.key) == key;
}

std::string SaveDir() {
    return paths::PlayerFile(paths::kSaveGameDir);
}

// Cuts at the last dot, so "a.b.rec" gives "a.b"; a name without a dot comes back whole.
std::string Stem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// Opens and parses every candidate file, so the cost grows with the directory; DrawOver keeps its
// answer for that reason. Records with equal times are ordered by name, which keeps the order
// stable between calls.
std::vector<std::string> FinishedRecords(const std::string& dir) {
    std::vector<plat::DirEntry> entries = plat::ListDirEntries(dir.c_str(), "*.rec");
    std::sort(entries.begin(), entries.end(), [](const plat::DirEntry& a, const plat::DirEntry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
    });
    std::vector<std::string> out;
    for (const plat::DirEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        corv::GameRecord r;
        // A record that reads well but has no ending, such as one of a game broken off, is left
        // out too.
        if (corv::ReadRecordFile((dir + "/" + e.name).c_str(), r, nullptr) && r.end.present)
            out.push_back(e.name);
    }
    return out;
}

WatchAgain::WatchAgain(MAINMAP* screen) : screen_(screen) {}

bool WatchAgain::Ended() const {
    return watching_ && screen_->map_->turn.state == TURN_GAME_OVER;
}

bool WatchAgain::Failed() const {
    return watching_ && source_ && source_->Failed();
}

size_t WatchAgain::IntentsShown() const {
    return source_ ? source_->Taken() : 0;
}

// Call this after the saved games are in the list, since the count at this moment becomes the
// index of the first record. With 3 saves and 2 records, the records get indices 3 and 4.
void WatchAgain::AddToLoadList(GUI_LIST* list) {
    listed_.clear();
    if (list == nullptr) return;
    listFirst_ = static_cast<size_t>(list->Count());
    listed_ = FinishedRecords(SaveDir());
    for (const std::string& name : listed_)
        list->AddItem(FillIn(MENU_Text(kTextWatchItem), Stem(name).c_str()).c_str());
}

// Turns a list index back into a file: with listFirst_ = 3, index 4 means listed_[1], and index 2
// is a saved game and returns false. The result of Start is not passed on, so true means the item
// was a record, not that it plays.
bool WatchAgain::ChosenFromLoadList(int index) {
    if (index < 0 || static_cast<size_t>(index) < listFirst_ ||
        static_cast<size_t>(index) >= listFirst_ + listed_.size())
        return false;
    Start(SaveDir() + "/" + listed_[static_cast<size_t>(index) - listFirst_]);
    return true;
}

bool WatchAgain::Start(const std::string& path) {
    MAINMAP& m = *screen_;
    std::string why;
    corv::GameRecord record;
    if (!corv::ReadRecordFile(path.c_str(), record, &why)) {
        LogError("WATCH: %s cannot be watched: %s", path.c_str(), why.c_str());
        return false;
    }
    const SCREEN_STATE previous = m.state_;
    // The screen stands in LOADING and paused while the map is rebuilt, so RunState runs no
    // handler on a half-made game.
    m.state_ = SCREEN_STATE::LOADING;
    m.data_->paused = 1;
    std::shared_ptr<corv::ReplaySource> source = m.map_->StartReplay(*m.data_, record, &why);
    if (!source) {
        LogError("WATCH: %s cannot be watched: %s", path.c_str(), why.c_str());
        m.map_->SetRecording(true);
        m.state_ = previous;
        m.data_->paused = 0;
        return false;
    }
    // The record moves into the member only after StartReplay has succeeded, so a failed start
    // leaves the earlier one in place. BeforeFrame needs it for the whole watch.
    record_ = std::move(record);
    source_ = std::move(source);
    watching_ = true;
    fast_ = false;
    endLogged_ = false;
    GameClock().SetSpeed(1.0f);
    m.ClearGameOverMarkers();
    m.ResetView();
    m.map_->StartGoalBar(true, 0);
    // A watch can begin from the load list or the highscore screen; CloseScreen ignores those that
    // are not open.
    m.CloseScreen(m.loadList_);
    m.CloseScreen(m.highscoreList_);
    m.CloseScreen(m.mainMenu_);
    m.ShowButtonBar(false);
    m.data_->paused = 0;
    m.state_ = SCREEN_STATE::GAME;
    LogInfo("WATCH: watching %s again: %d intents", path.c_str(), static_cast<int>(source_->Count()));
    return true;
}

// Does nothing unless a watch is running. The clock goes back to normal speed and recording is
// switched on again, or the next game would inherit the watch's settings.
void WatchAgain::Leave() {
    if (!watching_) return;
    MAINMAP& m = *screen_;
    watching_ = false;
    fast_ = false;
    GameClock().SetSpeed(1.0f);
    // The seats are emptied before the source they play from is released below.
    for (int i = 0; i < MAX_PLAYERS; ++i)
        m.map_->SetSeat(i, nullptr);
    m.map_->SetRecording(true);
    source_.reset();
    m.StopAllSounds();
    m.data_->paused = 0;
    m.state_ = SCREEN_STATE::MAIN_MENU;
    LogInfo("WATCH: left");
}

// True means the event is used up and the screen must not handle it. On the highscore screen W is
// used up even when there is no finished record to start.
bool WatchAgain::TakesInput(const IOEVE& e) {
    MAINMAP& m = *screen_;
    if (!watching_) {
        if (m.state_ == SCREEN_STATE::HIGHSCORE && IsChar(e, 'W')) {
            const std::vector<std::string> finished = FinishedRecords(SaveDir());
            if (!finished.empty()) Start(SaveDir() + "/" + finished.front());
            return true;
        }
        return false;
    }
    if (m.state_ != SCREEN_STATE::GAME) return false;
    if (KeyReleased(e, KEY_ESCAPE)) {
        Leave();
    } else if (KeyReleased(e, KEY_SPACE)) {
        fast_ = !fast_;
        GameClock().SetSpeed(fast_ ? kWatchFastSpeed : 1.0f);
    }
    return true; // the game's own keys and clicks do nothing while watching
}

void WatchAgain::BeforeFrame() {
    if (watching_) screen_->map_->SetTimePaused(record_.timePaused);
}

// endLogged_ serves both the end and a failure, so whichever is seen first is logged and the other
// stays silent for this watch.
void WatchAgain::Pass() {
    if (!watching_) return;
    if (Ended() && !endLogged_) {
        endLogged_ = true;
        LogInfo("WATCH: the game ran to its end (%d of %d intents)", static_cast<int>(source_->Taken()),
                static_cast<int>(source_->Count()));
        GameClock().SetSpeed(1.0f);
        fast_ = false;
    }
    if (Failed() && !endLogged_) {
        endLogged_ = true;
        LogError("WATCH: the record does not play on: %s", source_->Error().c_str());
    }
}

void WatchAgain::DrawOver(OSGFX* target) {
    const MAINMAP& m = *screen_;
    if (!watching_) {
        // the highscore screen offers the latest finished game (looked for once per visit)
        if (m.state_ != SCREEN_STATE::HIGHSCORE) {
            offerChecked_ = false;
            return;
        }
        // The directory is searched on the first draw of a highscore visit only; drawing any other
        // state clears the flag, so a later visit searches again.
        if (!offerChecked_) {
            offerChecked_ = true;
            offer_ = !FinishedRecords(SaveDir()).empty();
        }
        if (offer_) Line(target, kLineX, 575, MENU_Text(kTextWatchOffer));
        return;
    }
    if (m.state_ != SCREEN_STATE::GAME) return;
    // The order matters: an ended game shows its end text even if the replay failed or is set to
    // fast.
    const int text = Ended()    ? kTextWatchEnded
                     : Failed() ? kTextWatchFailed
                     : fast_    ? kTextWatchFast
                                : kTextWatching;
    Line(target, kLineX, kLineY, MENU_Text(text));
}

} // namespace flow
