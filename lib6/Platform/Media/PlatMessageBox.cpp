// The layer's own message box, for systems on which SDL cannot show one (an X server without the
// core fonts that SDL's box asks for, and no dialog program): a small window of its own with the
// caption as its heading, the text in the layer's 8 × 8 character font at twice its size, and the
// buttons. Return answers with the first button, Escape and closing the window with the last.
#include "Platform/Media/MediaInternal.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plat::media {

namespace {

// Shows a modal box in a window of its own and gives back the button the user chose. OwnMessageBox
// wraps the text first, because the number of lines and the longest of them decide the window's
// size, then places the buttons and opens the window. Its loop takes events, finds the button
// under a click through ButtonAt and has Draw paint the whole picture again after a change.
// Buttons are known by their index throughout: pressed is the one held down, chosen ends the loop.
// Video is started for the box if it was not running, and stopped again afterwards.
constexpr int kScale = 2;
constexpr int kCell = 8 * kScale;
constexpr int kMargin = 24;
constexpr int kHeading = 40;
constexpr int kLineGap = 6;
constexpr int kButtonW = 136, kButtonH = 40, kButtonGap = 20;
constexpr int kMinWidth = 360;
constexpr size_t kColumns = 44; // characters of a text line

// The rectangle stays empty until OwnMessageBox knows the window's size. The label is a plain
// pointer and must outlive the box, as string literals do.
struct Button {
    SDL_Rect r;
    const char* label;
    MsgBoxAnswer answer;
};

// The text's lines: its own line breaks, and words carried over at kColumns characters (a word
// longer than a line is cut).
std::vector<std::string> WrapText(const char* text) {
    std::vector<std::string> lines;
    std::string paragraph;
    // Wraps one paragraph. An empty paragraph still adds an empty line, so blank lines in the text
    // are kept; extra spaces at the start of a line vanish.
    auto flush = [&lines](const std::string& p) {
        std::string line;
        size_t i = 0;
        while (i < p.size()) {
            const size_t end = p.find(' ', i);
            std::string word = p.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? p.size() : end + 1;
            // A word of 100 characters gives two lines of 44, and the remaining 12 go on as an
            // ordinary word. The line begun before it is stored first to keep the order.
            while (word.size() > kColumns) {
                if (!line.empty()) lines.push_back(line);
                lines.push_back(word.substr(0, kColumns));
                line.clear();
                word.erase(0, kColumns);
            }
            // The 1 is the space before the word: after 40 characters a word of 3 still fits (44),
            // a word of 4 starts a new line.
            if (!line.empty() && line.size() + 1 + word.size() > kColumns) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += word;
        }
        lines.push_back(line);
    };
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            flush(paragraph);
            paragraph.clear();
        } else if (*c != '\r') {
            // A tab becomes one space and so a place to wrap. Carriage returns are dropped, so CR
            // LF counts as a single break.
            paragraph += *c == '\t' ? ' ' : *c;
        }
    }
    // The last paragraph has no line break after it. This call also gives an empty text one line,
    // which the height calculation relies on.
    flush(paragraph);
    return lines;
}

int TextWidth(const std::string& t) {
    return static_cast<int>(t.size()) * kCell;
}

void DrawText(SDL_Surface* s, int x, int y, const std::string& t, Uint32 colour) {
    for (size_t i = 0; i < t.size(); ++i) {
        // The cast keeps bytes from 0x80 up from turning into negative character numbers where
        // char is signed.
        const uint8_t* bits = GlyphBits(static_cast<unsigned char>(t[i]));
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (bits[row] & (0x80 >> col)) {
                    // The top bit of a row is its leftmost pixel; each set bit becomes a square of
                    // 2 × 2 pixels.
                    SDL_Rect px{x + static_cast<int>(i) * kCell + col * kScale, y + row * kScale, kScale,
                                kScale};
                    SDL_FillRect(s, &px, colour);
                }
    }
}

// The bars lie inside r, so a frame takes no room beyond the rectangle that was laid out.
void Frame(SDL_Surface* s, const SDL_Rect& r, int width, Uint32 colour) {
    const SDL_Rect sides[4] = {{r.x, r.y, r.w, width},
                               {r.x, r.y + r.h - width, r.w, width},
                               {r.x, r.y, width, r.h},
                               {r.x + r.w - width, r.y, width, r.h}};
    for (const SDL_Rect& side : sides)
        SDL_FillRect(s, &side, colour);
}

void Draw(SDL_Window* window, const char* caption, const std::vector<std::string>& lines,
          const std::vector<Button>& buttons, int pressed) {
    // Fetched anew for each picture, because SDL invalidates the surface when the window's size
    // changes. Without one the drawing is skipped, while the loop still takes keys and clicks.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) return;
    auto rgb = [s](Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(s->format, r, g, b); };
    const Uint32 paper = rgb(238, 226, 198), ink = rgb(44, 30, 18), wood = rgb(92, 60, 34),
                 light = rgb(246, 236, 212), face = rgb(218, 198, 156), faceDown = rgb(196, 174, 130);
    SDL_FillRect(s, nullptr, paper);
    const SDL_Rect heading{0, 0, s->w, kHeading};
    SDL_FillRect(s, &heading, wood);
    DrawText(s, kMargin / 2, (kHeading - kCell) / 2, caption, light);
    Frame(s, SDL_Rect{0, 0, s->w, s->h}, 3, wood);
    int y = kHeading + kMargin;
    for (const std::string& line : lines) {
        DrawText(s, kMargin, y, line, ink);
        // This step must match the one in OwnMessageBox's textH, or long texts would run into the
        // buttons.
        y += kCell + kLineGap;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        SDL_FillRect(s, &b.r, static_cast<int>(i) == pressed ? faceDown : face);
        Frame(s, b.r, 2, wood);
        // The held button's label moves one pixel right and down, which together with the darker
        // face makes it look pushed in.
        const int shift = static_cast<int>(i) == pressed ? 1 : 0;
        DrawText(s, b.r.x + (b.r.w - TextWidth(b.label)) / 2 + shift, b.r.y + (b.r.h - kCell) / 2 + shift,
                 b.label, ink);
    }
    SDL_UpdateWindowSurface(window);
}

int ButtonAt(const std::vector<Button>& buttons, int x, int y) {
    const SDL_Point p{x, y};
    for (size_t i = 0; i < buttons.size(); ++i)
        if (SDL_PointInRect(&p, &buttons[i].r)) return static_cast<int>(i);
    return -1;
}

} // namespace

// The three pointers must not be null. False means that no box was shown and *answer is untouched,
// so the caller still has to get its answer another way.
bool OwnMessageBox(const char* text, const char* caption, MsgBoxKind kind, MsgBoxAnswer* answer) {
    const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!videoWasUp && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const std::vector<std::string> lines = WrapText(text);
    std::vector<Button> buttons;
    if (kind == MSGBOX_OK) {
        buttons.push_back({{}, "OK", MSGBOX_ANSWER_OK});
    } else {
        buttons.push_back({{}, "Retry", MSGBOX_ANSWER_RETRY});
        buttons.push_back({{}, "Cancel", MSGBOX_ANSWER_CANCEL});
    }
    // The heading starts at half a margin, so the caption needs one margin less than the text;
    // taking it off here balances the two margins added to w.
    int textW = TextWidth(caption) - kMargin;
    for (const std::string& line : lines)
        textW = std::max(textW, TextWidth(line));
    const int rowW =
        static_cast<int>(buttons.size()) * kButtonW + (static_cast<int>(buttons.size()) - 1) * kButtonGap;
    // Two buttons need 136 + 20 + 136 = 292 pixels, less than the minimum of 312 inside the
    // margins, so a short text gives a window 360 wide.
    const int w = std::max({textW, rowW, kMinWidth - 2 * kMargin}) + 2 * kMargin;
    // There is no gap under the last line: three lines take 3 × 22 - 6 = 60 pixels.
    const int textH = static_cast<int>(lines.size()) * (kCell + kLineGap) - kLineGap;
    const int h = kHeading + kMargin + textH + kMargin + kButtonH + kMargin;
    int x = (w - rowW) / 2;
    for (Button& b : buttons) {
        b.r = {x, h - kMargin - kButtonH, kButtonW, kButtonH};
        x += kButtonW + kButtonGap;
    }
    SDL_Window* window =
        SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (window == nullptr) {
        if (!videoWasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_RaiseWindow(window);
    // The system pointer shows over the box, whatever the program's window made of it (hidden
    // over its frame, where the program draws its own); afterwards it is as it was.
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    const Uint32 id = SDL_GetWindowID(window);
    int pressed = -1;
    int chosen = -1;
    bool redraw = true;
    while (chosen < 0) {
        if (redraw) Draw(window, caption, lines, buttons, pressed);
        redraw = false;
        SDL_Event e;
        // The box is modal: the events of other windows are not theirs while it is open.
        if (SDL_WaitEventTimeout(&e, 250) == 0) {
            redraw = true; // a window without a compositor may have lost its picture
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            // The last button is Cancel beside Retry, and OK when it stands alone.
            chosen = static_cast<int>(buttons.size()) - 1;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) chosen = static_cast<int>(buttons.size()) - 1;
            redraw = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) chosen = 0;
            if (e.key.keysym.sym == SDLK_ESCAPE) chosen = static_cast<int>(buttons.size()) - 1;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
                pressed = ButtonAt(buttons, e.button.x, e.button.y);
                redraw = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
                // A click counts when it is released over the button where it began; sliding off
                // before letting go cancels it.
                if (pressed >= 0 && ButtonAt(buttons, e.button.x, e.button.y) == pressed) chosen = pressed;
                pressed = -1;
                redraw = true;
            }
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    SDL_ShowCursor(cursor);
    if (!videoWasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    *answer = buttons[static_cast<size_t>(chosen)].answer;
    return true;
}

} // namespace plat::media
