// The path graph's diagnostic dumps to the log: paths by length, every path, the path lengths and
// the node grid by id, cost or distance.
#include "Ai/Graph.h"

#include <cstdio>

#include "Base/LogSys.h"
#include "Board/MapField.h"

// Builds the text by appending at offset used, which snprintf advances by the length it wanted to
// write, not by what fitted. The test used < size therefore ends the loop after a cut and also
// keeps size - used from wrapping around. A long path comes out shortened but terminated. With
// prefix "PATH [03]: " and ids 5, 12, 130 the result is "PATH [03]: 005->012->130".
void GRAPH::FormatIds(char* buf, size_t size, const char* prefix, const int32_t* ids, int count) {
    size_t used = static_cast<size_t>(std::snprintf(buf, size, "%s", prefix));
    for (int i = 0; i < count && used < size; ++i)
        used += static_cast<size_t>(
            std::snprintf(buf + used, size - used, i + 1 < count ? "%03d->" : "%03d", ids[i]));
}

// Shows one example per length rather than every path. For an unreachable target the same is done
// separately for each end node, using the nearest paths.
void GRAPH::DumpPathsByLength() const {
    char line[64 + 6 * 256];
    LogTrace("GRAPH::ONE PATH FOR EACH POSSIBLE LENGTH AND NODE (ASCENDING):");
    LogIndent(2);
    if (reachable) {
        // Starting from 0, each call asks for the next greater length; a result of 0 or less ends
        // the loop.
        for (int len = GetNextPathLength(0); len > 0; len = GetNextPathLength(len)) {
            for (int i = 0; i < paths.Count(); ++i) {
                if (paths.Length(i) != len) continue;
                int n = 0;
                const int32_t* p = paths.Path(i, n);
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "PATH [%02d]: ", len);
                FormatIds(line, sizeof line, prefix, p, n);
                LogText(nullptr, LOG_TRACE, line);
                // The first stored path of this length stands for all others of the same length.
                break;
            }
        }
    } else {
        // GetNearestEndNodes hands over an array that must go back through FreeIds below.
        int endCount = 0;
        int* ends = GetNearestEndNodes(endCount);
        for (int e = 0; e < endCount; ++e) {
            LogTrace("PATHES FOR NODE [%03d]:", ends[e]);
            int len = 0;
            for (;;) {
                // Selects the smallest length above len among the paths ending at this node, so
                // lengths come out ascending and without repeats although the list is unsorted.
                // Lengths 5, 3, 5 give 3, then 5, then no match, which leaves the loop.
                int best = -1, bestIndex = -1;
                for (int i = 0; i < nearest.Count(); ++i) {
                    const int l = nearest.Length(i);
                    if (nearest.End(i) == ends[e] && l > len && (best < 0 || l < best)) {
                        best = l;
                        bestIndex = i;
                    }
                }
                if (bestIndex < 0) break;
                int n = 0;
                const int32_t* p = nearest.Path(bestIndex, n);
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "NEARESTPATH [%02d]: ", best);
                FormatIds(line, sizeof line, prefix, p, n);
                LogText(nullptr, LOG_TRACE, line);
                len = best;
            }
        }
        FreeIds(ends);
    }
    LogUnindent(2);
}

void GRAPH::DumpAllPaths() const {
    char line[64 + 6 * 256];
    LogTrace("GRAPH::ALL CALCULATED PATHES (UNSORTED):");
    // The last search decides the list: real paths when the target was reached, otherwise those
    // leading nearest to it.
    const GRAPH_PATHLIST& list = reachable ? paths : nearest;
    for (int i = 0; i < list.Count(); ++i) {
        int n = 0;
        const int32_t* p = list.Path(i, n);
        char prefix[32];
        // The number in brackets counts the ids on the path, start included, so it is one more
        // than the steps walked.
        std::snprintf(prefix, sizeof prefix, reachable ? "\tPATH [%02d]: " : "\tNEARESTPATH [%02d]: ", n);
        FormatIds(line, sizeof line, prefix, p, n);
        LogText(nullptr, LOG_TRACE, line);
    }
}

void GRAPH::DumpPathLengths() const {
    LogTrace("GRAPH::POSSIBLE PATH LENGTH VALUES (ASCENDING):");
    LogIndent(2);
    for (int len = GetNextPathLength(0); len > 0; len = GetNextPathLength(len))
        LogTrace("%d", len);
    LogUnindent(2);
}

// Draws each board row as two log lines: the values with a "-" where a node is connected
// eastwards, then a "|" under each node connected southwards. The parameter what picks the id for
// 0, the cost for 1 and the distance for anything else.
void GRAPH::DumpGrid(int what, const char* title) const {
    LogTrace("%s", title);
    if (!initialized) return;
    LogIndent(2);
    // The connections array is indexed by slot, and the slot of a direction depends on whether
    // nodes have 4 or 8 of them.
    const int eastSlot = GRAPHNODE::SlotOf(BOUND_E, possible);
    const int southSlot = GRAPHNODE::SlotOf(BOUND_S, possible);
    char row[16 * 1024];
    for (int r = 0; r < height; ++r) {
        size_t used = 0;
        for (int c = 0; c < width && used < sizeof row; ++c) {
            const GRAPHNODE& n = nodes[r * width + c];
            const int value = what == 0 ? n.id : what == 1 ? n.cost : n.distance;
            // A cell takes six characters for values from -99 to 999, the same width as the filler
            // strings of the line below, so the bars stay under their nodes. An unset distance of
            // -1 prints as "-01" and keeps the alignment.
            used += static_cast<size_t>(std::snprintf(row + used, sizeof row - used, "[%03d]%s", value,
                                                      n.connections[eastSlot] ? "-" : " "));
        }
        LogText(nullptr, LOG_TRACE, row);
        used = 0;
        row[0] = '\0';
        for (int c = 0; c < width && used < sizeof row; ++c)
            used += static_cast<size_t>(
                std::snprintf(row + used, sizeof row - used, "%s",
                              nodes[r * width + c].connections[southSlot] ? "  |   " : "      "));
        LogText(nullptr, LOG_TRACE, row);
    }
    LogUnindent(2);
}

void GRAPH::DumpConnectionsById() const {
    DumpGrid(0, "GRAPH::GRAPH-CONNECTIONS (by UNIQU-ID's):");
}

void GRAPH::DumpConnectionsByCost() const {
    DumpGrid(1, "GRAPH::GRAPH-CONNECTIONS (by COST's):");
}

void GRAPH::DumpConnectionsByDistance() const {
    DumpGrid(2, "GRAPH::GRAPH-CONNECTIONS (by DISTANCES):");
}
