// THINX_PATHS: the path answers the decision-tree search needs for one candidate board, computed
// on a 7 x 7 bit board instead of enumerating every simple path.
//
// The search asks the path graph the same few questions for every candidate: can the figure reach
// its goal; the shortest and the longest simple path length (in nodes); the first path of a given
// length in the graph's enumeration order (depth first, slots N, E, S, W); and, when the goal is
// unreachable, the end nodes of the nearest paths in the order the enumeration lists them with the
// shortest and longest path to each. GRAPH answers them after storing every simple path; here
//  - reachability and shortest lengths are breadth-first layers over 49-bit masks,
//  - the longest path is a depth-first search in the same slot order that skips a branch only when
//    a bound proves it cannot beat the best length found so far (the nodes still reachable from
//    the branch without crossing the path, limited by the alternating colours of the grid and by
//    the blocks of the reachable part that a path to the target can pass), so the first
//    longest path in enumeration order is found, as GRAPH's list would hold it first,
//  - the first path of an exact length is the same search bounded from below and above,
//  - the nearest end nodes are the nodes of the start's region with the smallest grid distance to
//    the target, in the order a plain depth-first walk from the start finishes them (that is the
//    order in which the exhaustive enumeration first leaves each of them, so the order of the
//    graph's nearest list).
// Nothing is allocated; one object serves a whole search.
#pragma once

#include <cstdint>

class BASEMAP;

class THINX_PATHS {
public:
    static constexpr int kSide = 7;
    static constexpr int kNodes = kSide * kSide;

    // Reads the playing area of a 9 x 9 board. False when it is not a full 7 x 7 area.
    bool Load(const BASEMAP& board);
    // The playing area of `base` after the stack tile, with walls `entering`, was pushed in from
    // insert slot `slot` (0..11): the pushed line moves one field on, the far tile leaves and the
    // entering tile takes the first field. Unique ids are left behind: read them from the board.
    void LoadShifted(const THINX_PATHS& base, int slot, int entering);
    // The node the entering tile takes when pushed in from `slot`; -1 for no slot.
    static int EntryIndex(int slot);
    // Walls of one side (BOUND_N, BOUND_E, BOUND_S or BOUND_W) as a mask over the nodes.
    uint64_t WallMask(int side) const;

    int IndexOfId(int uniqueId) const; // -1 when no tile has the id
    // The node of a field of the 9 x 9 board, -1 outside the playing area.
    static int IndexOfField(int field) {
        const int r = field / 9 - 1, c = field % 9 - 1;
        return (field >= 0 && r >= 0 && r < kSide && c >= 0 && c < kSide) ? r * kSide + c : -1;
    }
    int IdOfIndex(int index) const { return ids_[index]; }
    static int FieldOfIndex(int index) { return (index / kSide + 1) * 9 + index % kSide + 1; }

    // Shortest path from s to t in nodes (1 when s == t), 0 when t cannot be reached.
    int ShortestLength(int s, int t);
    // Longest simple path from s to t in nodes, 0 when t cannot be reached. With cap >= 0 the
    // search stops as soon as a path of more than cap nodes is found and answers that length.
    int LongestLength(int s, int t, int cap = -1);
    // The first path from s to t with exactly `length` nodes in enumeration order, written as
    // node indices to out (room for kNodes entries). Returns length, or 0 when there is none.
    int FirstPath(int s, int t, int length, int32_t* out);
    // Unreachable target: the end nodes of the nearest paths in list order (room for kNodes);
    // 0 when no node of the start's region is nearer to t than s.
    int NearestEnds(int s, int t, int* out);

    // Work counter (search nodes visited) for the benchmark.
    uint64_t Steps() const { return steps_; }

private:
    // Open connections of a node, bits N E S W in slot order.
    unsigned Conn(int u) const {
        return static_cast<unsigned>(((canN_ >> u) & 1) | (((canE_ >> u) & 1) << 1) |
                                     (((canS_ >> u) & 1) << 2) | (((canW_ >> u) & 1) << 3));
    }
    uint64_t Expand(uint64_t set) const;
    uint64_t Flood(uint64_t seed, uint64_t allowed) const;
    uint64_t FloodSink(uint64_t seed, uint64_t allowed, uint64_t sink) const;
    int UpperExtra(int v, uint64_t region) const;
    uint64_t Corridor(int v, uint64_t region) const;
    void Longest(int u, int depth, uint64_t onPath);
    bool Exact(int u, int depth, uint64_t onPath);

    void Connect();

    int32_t ids_[kNodes] = {};
    bool idsValid_ = false;
    uint64_t wallN_ = 0, wallE_ = 0, wallS_ = 0, wallW_ = 0;
    uint64_t canN_ = 0, canE_ = 0, canS_ = 0, canW_ = 0;
    bool loaded_ = false;

    // state of one search
    int target_ = -1;
    uint64_t targetBit_ = 0;
    int best_ = 0;
    int cap_ = -1;
    int want_ = 0;
    bool done_ = false;
    bool record_ = false;
    int8_t lower_[kNodes] = {}; // breadth-first distance to the target (-1: none)
    int32_t stack_[kNodes] = {};
    int32_t bestPath_[kNodes] = {};
    uint64_t steps_ = 0;
};
