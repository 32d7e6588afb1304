// The board's diagnostic dumps to the log, its ASCII map, and its tiles as text (written and read
// back, so that a test can state a position).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/LogSys.h"
#include "Board/Basemap.h"

namespace {

const char kRule[] = "==============================";

void Title(const char* title) {
    LogTrace("%s", title);
    LogTrace("%s", kRule);
}

void Line(const std::string& s) {
    LogText(nullptr, LOG_TRACE, s.c_str());
}

// Formats one short piece and adds it to the line. A piece is cut at 63 characters by the local
// buffer, so long text has to be added to the string directly, not through this helper.
template <typename... Args> void Append(std::string& s, const char* format, Args... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, args...);
    s += buf;
}

// A set bit in bounds is a wall, so a side is open when its bit is clear. A null tile counts as
// closed, which lets callers pass an empty field or a neighbour beyond the edge without a check of
// their own.
bool OpenTo(const MAP_FIELD* t, int side) {
    return t && !(t->bounds & side);
}

} // namespace

// The ASCII map is not part of this; DumpAsciiMap has to be called for it.
void BASEMAP::DumpAll() const {
    DumpUniqueIds();
    DumpBoundFlags();
    DumpConnections();
    DumpObjectIds();
}

void BASEMAP::DumpUniqueIds() const {
    Title("BASEMAP::MAP with unique ID's:");
    // Paired with LogUnindent(2) at the end, as in the other dumps; a return added in between
    // would leave the two calls unbalanced.
    LogIndent(2);
    // Four blanks stand over the row number and its two blanks. Each column is six wide, the same
    // as the blank cell of an empty field; an id of 100 or more widens its cell and pushes the
    // rest of the row to the right.
    std::string header = "    ";
    for (int c = 0; c < width; ++c)
        Append(header, "  %02d  ", c);
    Line(header);
    // The test of initialized keeps _map_fields from being read on a board without a grid; just
    // the titles and the header appear then.
    for (int r = 0; r < height && initialized; ++r) {
        std::string row;
        Append(row, "%02d  ", r);
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            if (t)
                Append(row, "  %02d  ", t->uniqueId);
            else
                Append(row, "%6s", "");
        }
        Line(row);
    }
    LogUnindent(2);
    LogTrace("stack tile has id: %d", GetStackTileId());
}

void BASEMAP::DumpBoundFlags() const {
    Title("BASEMAP::MAP with BOUNDFLAG's:");
    LogIndent(2);
    for (int r = 0; r < height && initialized; ++r) {
        std::string row;
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            if (t) {
                const int b = t->bounds;
                // The digits after 0x are the single bits 3 down to 0, not a hexadecimal number:
                // bounds 5 is shown as 0x0101. With the two blanks the cell is eight wide, like an
                // empty one.
                Append(row, "0x%d%d%d%d  ", (b >> 3) & 1, (b >> 2) & 1, (b >> 1) & 1, b & 1);
            } else {
                Append(row, "%8s", "");
            }
        }
        Line(row);
    }
    LogUnindent(2);
}

void BASEMAP::DumpConnections() const {
    Title("BASEMAP::MAP with Connections:");
    LogIndent(2);
    for (int r = 0; r < height && initialized; ++r) {
        std::string row, below;
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            // The edge is tested before indexing: in the last column c + 1 would land on the first
            // field of the next row, and in the last row the index would run past the array.
            // Looking just east and south is enough, since a link to the west or north was already
            // drawn from the other tile.
            const MAP_FIELD* east = c + 1 < width ? _map_fields[r * width + c + 1] : nullptr;
            const MAP_FIELD* south = r + 1 < height ? _map_fields[(r + 1) * width + c] : nullptr;
            if (t)
                Append(row, " [%03d]%2s", t->uniqueId,
                       OpenTo(t, BOUND_E) && OpenTo(east, BOUND_W) ? "-" : "");
            else
                Append(row, "%8s", "");
            // A link needs both tiles open towards each other; one open side facing a wall draws
            // nothing. The bar is the fourth of eight characters, which puts it under the middle
            // digit of the id.
            below += OpenTo(t, BOUND_S) && OpenTo(south, BOUND_N) ? "   |    " : "        ";
        }
        Line(row);
        Line(below);
    }
    LogUnindent(2);
}

void BASEMAP::DumpObjectIds() const {
    Title("BASEMAP::MAP with OBJECT ID's:");
    LogIndent(2);
    for (int r = 0; r < height && initialized; ++r) {
        std::string row, below;
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            const MAP_FIELD* east = c + 1 < width ? _map_fields[r * width + c + 1] : nullptr;
            const MAP_FIELD* south = r + 1 < height ? _map_fields[(r + 1) * width + c] : nullptr;
            if (t) {
                // Stays empty for a negative objectId; the %3s below then pads it to three blanks,
                // so the cell keeps its width of eight.
                char id[16] = "";
                if (t->objectId >= 0) std::snprintf(id, sizeof id, "%3d", t->objectId);
                const bool fixed = !t->IsMovable();
                // Square brackets mark a tile that cannot be moved.
                Append(row, " %c%3s%c%2s", fixed ? '[' : ' ', id, fixed ? ']' : ' ',
                       OpenTo(t, BOUND_E) && OpenTo(east, BOUND_W) ? "-" : "");
            } else {
                Append(row, "%8s", "");
            }
            below += OpenTo(t, BOUND_S) && OpenTo(south, BOUND_N) ? "   |    " : "        ";
        }
        Line(row);
        Line(below);
    }
    LogUnindent(2);
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i)
        LogTrace("Position PLAYER %d -> [%03d] actual GOAL position -> [%03d]", i, players[i].position,
                 GetCurrentGoalField(i));
}

// Builds each line once for both outputs and hands it to the callback. The text belongs to a local
// string, so a callback that wants to keep it must copy it.
void BASEMAP::FormatAsciiMap(bool arrows, void (*line)(void* ctx, const char* text), void* ctx) const {
    // The standard-output variant draws arrows where the log variant draws dots.
    const char* west = arrows ? "\u25C4" : ".";
    const char* east = arrows ? "\u25BA" : ".";
    const char* down = arrows ? "\u25BC" : ".";
    const char* up = arrows ? "\u25B2" : ".";
    std::string header = "    ";
    for (int c = 0; c < width; ++c)
        Append(header, "   %02d  ", c);
    const int active = CountActivePlayers(false, AI_LEVEL_NONE);
    if (active > 0)
        Append(header, "   [%02d/%02d]", currentPlayer, active);
    else
        header += "   GAME OVER";
    line(ctx, header.c_str());
    for (int r = 0; r < height && initialized; ++r) {
        std::string row;
        Append(row, "%02d  ", r);
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            if (!t) {
                row += "       ";
                continue;
            }
            const bool fixed = !t->IsMovable();
            // Unlike DumpConnections, each open side is marked without regard to the neighbour, so
            // two tiles are linked where both show a mark at their common edge. A cell is seven
            // characters wide: mark, bracket, three digits, bracket, mark.
            row += OpenTo(t, BOUND_W) ? west : " ";
            row += fixed ? "[" : " ";
            Append(row, "%03d", t->uniqueId);
            row += fixed ? "]" : " ";
            row += OpenTo(t, BOUND_E) ? east : " ";
        }
        line(ctx, row.c_str());
        // The last row has nothing beneath it, and reading row r + 1 there would run past the
        // array.
        if (r + 1 >= height) break;
        std::string between = "    ";
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            const MAP_FIELD* below = _map_fields[(r + 1) * width + c];
            // Two blanks, the mark of the upper tile, a blank, the mark of the lower tile and two
            // blanks make the same seven characters as a cell above.
            between += "  ";
            between += OpenTo(t, BOUND_S) ? down : " ";
            between += " ";
            between += OpenTo(below, BOUND_N) ? up : " ";
            between += "  ";
        }
        line(ctx, between.c_str());
    }
}

void BASEMAP::DumpAsciiMap() const {
    // A lambda without captures converts to the plain function pointer that FormatAsciiMap takes;
    // ctx is not needed.
    FormatAsciiMap(
        false, [](void*, const char* text) { LogText(nullptr, LOG_TRACE, text); }, nullptr);
}

void BASEMAP::PrintAsciiMap() const {
    FormatAsciiMap(
        true, [](void*, const char* text) { std::printf("%s\n", text); }, nullptr);
    std::fflush(stdout);
}

namespace {

// The box-drawing character of each set of open sides (index: the open sides as BOUND_* bits);
// null for the sets no tile has (all four open: a junction that lost its wall to the magic wand).
const char* const kShapeGlyphs[16] = {
    nullptr, nullptr,  nullptr,  "\u2514", nullptr,  "\u2502", "\u250C", "\u251C",
    nullptr, "\u2518", "\u2500", "\u2534", "\u2510", "\u2524", "\u252C", "\u253C",
};
const char kNoTile[] = "\u00B7";

// The tile type of a set of open sides (two opposite: straight, two adjacent: corner, three:
// junction, four: open).
int TileTypeOfOpenSides(int open) {
    // Opposite pairs are tested first because the count below cannot tell them from a corner: both
    // have two open sides. Callers pass sets that have a glyph, which have at least two sides
    // open, so the final case really is a corner.
    if (open == (BOUND_N | BOUND_S) || open == (BOUND_E | BOUND_W)) return TILE_STRAIGHT;
    int sides = 0;
    for (int b = open; b != 0; b >>= 1)
        sides += b & 1;
    return sides == 4 ? TILE_OPEN : sides == 3 ? TILE_JUNCTION : TILE_CORNER;
}

} // namespace

// The result can be read back by SetTilesFromText as long as it holds no '?', which stands for a
// tile whose open sides have no glyph. A board without a grid gives an empty string.
std::string BASEMAP::TilesAsText() const {
    std::string text;
    for (int r = 0; r < height && initialized; ++r) {
        for (int c = 0; c < width; ++c) {
            if (c > 0) text += ' ';
            const MAP_FIELD* t = _map_fields[r * width + c];
            // Inverting turns walls into open sides, and the mask drops the higher bits so that
            // the index stays within the table. For example, bounds 10 gives ~10 & 15 = 5, the
            // vertical straight.
            const char* glyph = t ? kShapeGlyphs[~t->bounds & BOUND_ALL] : kNoTile;
            text += glyph ? glyph : "?";
        }
        text += '\n';
    }
    return text;
}

// Works in two passes: the whole text is first read and checked into a separate list, and the
// tiles are written after the last check has passed. Any new check belongs before the final loop,
// or a refused text could leave the board half changed.
bool BASEMAP::SetTilesFromText(const std::string& text, std::string* why) {
    // Sets the reason, if the caller wants one, and returns false so that a check can fail in one
    // statement. Rows and columns count from 0.
    auto fail = [&](int row, int col, const std::string& what) {
        if (why) *why = "row " + std::to_string(row) + ", column " + std::to_string(col) + ": " + what;
        return false;
    };
    if (!initialized) return fail(0, 0, "the board has no grid");
    std::vector<int> open(static_cast<size_t>(width * height), -1); // -1: no tile
    int row = 0, col = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
            ++i;
            continue;
        }
        if (text[i] == '\n') {
            // A break at column 0 is skipped, so blank lines may stand before, between or after
            // the rows. A break inside a row is refused: five fields on a board seven wide fail
            // here.
            if (col != 0 && col != width)
                return fail(row, col, "the row has " + std::to_string(col) + " fields");
            if (col == width) ++row, col = 0;
            ++i;
            continue;
        }
        // A full row stays at col == width until its line break, so one shape too many is caught
        // here, as is a row too many. This must come before the field is looked up below.
        if (row >= height || col >= width) return fail(row, col, "more fields than the grid has");
        // -2 means nothing recognised yet, -1 the sign for no tile, and 0 to 15 the open sides,
        // which are also the index into kShapeGlyphs.
        int shape = -2;
        if (text.compare(i, sizeof kNoTile - 1, kNoTile) == 0) {
            shape = -1;
            i += sizeof kNoTile - 1;
        }
        for (int s = 0; s < 16 && shape == -2; ++s) {
            // A glyph can take several bytes, so it is compared and skipped by its byte length,
            // while col counts it as one field.
            if (kShapeGlyphs[s] && text.compare(i, std::strlen(kShapeGlyphs[s]), kShapeGlyphs[s]) == 0) {
                shape = s;
                i += std::strlen(kShapeGlyphs[s]);
            }
        }
        if (shape == -2) return fail(row, col, "not a tile shape: '" + text.substr(i, 1) + "'");
        const MAP_FIELD* t = _map_fields[row * width + col];
        // Shape and tile must both be there or both be missing. The final loop relies on this when
        // it uses the tile of each field with a shape without testing for null.
        if ((shape >= 0) != (t != nullptr))
            return fail(row, col, t ? "the field has a tile" : "the field has no tile");
        open[static_cast<size_t>(row * width + col)] = shape;
        ++col;
    }
    // Closes a last row that has no line break after it.
    if (col == width) ++row, col = 0;
    if (row != height || col != 0) return fail(row, col, "the text ends before the grid");
    for (int f = 0; f < width * height; ++f) {
        if (open[static_cast<size_t>(f)] < 0) continue;
        // Back from open sides to walls: the glyph with index 3 gives ~3 & 15 = 12. The tile type
        // is set along with the bounds, since both describe the same shape and must agree.
        _map_fields[f]->bounds = ~open[static_cast<size_t>(f)] & BOUND_ALL;
        _map_fields[f]->tileType = TileTypeOfOpenSides(open[static_cast<size_t>(f)]);
    }
    return true;
}
