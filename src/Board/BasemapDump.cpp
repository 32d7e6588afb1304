// The board's diagnostic dumps to the log and its ASCII map.
#include <cstdio>
#include <cstring>
#include <string>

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

template <typename... Args> void Append(std::string& s, const char* format, Args... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, args...);
    s += buf;
}

bool OpenTo(const MAP_FIELD* t, int side) {
    return t && !(t->bounds & side);
}

} // namespace

void BASEMAP::DumpAll() const {
    DumpUniqueIds();
    DumpBoundFlags();
    DumpConnections();
    DumpObjectIds();
}

void BASEMAP::DumpUniqueIds() const {
    Title("BASEMAP::MAP with unique ID's:");
    LogIndent(2);
    std::string header = "    ";
    for (int c = 0; c < width; ++c)
        Append(header, "  %02d  ", c);
    Line(header);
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
            const MAP_FIELD* east = c + 1 < width ? _map_fields[r * width + c + 1] : nullptr;
            const MAP_FIELD* south = r + 1 < height ? _map_fields[(r + 1) * width + c] : nullptr;
            if (t)
                Append(row, " [%03d]%2s", t->uniqueId,
                       OpenTo(t, BOUND_E) && OpenTo(east, BOUND_W) ? "-" : "");
            else
                Append(row, "%8s", "");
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
                char id[16] = "";
                if (t->objectId >= 0) std::snprintf(id, sizeof id, "%3d", t->objectId);
                const bool fixed = !t->IsMovable();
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
            row += OpenTo(t, BOUND_W) ? west : " ";
            row += fixed ? "[" : " ";
            Append(row, "%03d", t->uniqueId);
            row += fixed ? "]" : " ";
            row += OpenTo(t, BOUND_E) ? east : " ";
        }
        line(ctx, row.c_str());
        if (r + 1 >= height) break;
        std::string between = "    ";
        for (int c = 0; c < width; ++c) {
            const MAP_FIELD* t = _map_fields[r * width + c];
            const MAP_FIELD* below = _map_fields[(r + 1) * width + c];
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
    FormatAsciiMap(
        false, [](void*, const char* text) { LogText(nullptr, LOG_TRACE, text); }, nullptr);
}

void BASEMAP::PrintAsciiMap() const {
    FormatAsciiMap(
        true, [](void*, const char* text) { std::printf("%s\n", text); }, nullptr);
    std::fflush(stdout);
}
