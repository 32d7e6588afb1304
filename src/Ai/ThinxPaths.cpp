#include "Ai/ThinxPaths.h"

#include "Board/Basemap.h"

namespace {

constexpr uint64_t kAll = (uint64_t(1) << THINX_PATHS::kNodes) - 1;
constexpr int kSide = THINX_PATHS::kSide;
// Slot order of the enumeration: N, E, S, W, and the index step of each.
const int kStep[4] = {-kSide, 1, kSide, -1};

// Nodes whose row + column is even.
constexpr uint64_t EvenColour() {
    uint64_t m = 0;
    for (int i = 0; i < THINX_PATHS::kNodes; ++i)
        if (((i / kSide) + (i % kSide)) % 2 == 0) m |= uint64_t(1) << i;
    return m;
}
constexpr uint64_t kEven = EvenColour();

constexpr uint64_t Edge(int rowOrCol, bool isRow) {
    uint64_t m = 0;
    for (int i = 0; i < THINX_PATHS::kNodes; ++i)
        if ((isRow ? i / kSide : i % kSide) == rowOrCol) m |= uint64_t(1) << i;
    return m;
}
constexpr uint64_t kNotTop = kAll & ~Edge(0, true);
constexpr uint64_t kNotBottom = kAll & ~Edge(kSide - 1, true);
constexpr uint64_t kNotLeft = kAll & ~Edge(0, false);
constexpr uint64_t kNotRight = kAll & ~Edge(kSide - 1, false);

// Grid distance between two nodes.
struct ManhattanTable {
    int8_t d[THINX_PATHS::kNodes][THINX_PATHS::kNodes];
    constexpr ManhattanTable() : d() {
        for (int a = 0; a < THINX_PATHS::kNodes; ++a)
            for (int b = 0; b < THINX_PATHS::kNodes; ++b) {
                const int dr = a / kSide - b / kSide, dc = a % kSide - b % kSide;
                d[a][b] = static_cast<int8_t>((dr < 0 ? -dr : dr) + (dc < 0 ? -dc : dc));
            }
    }
};
constexpr ManhattanTable kManhattan;

inline int Bit(uint64_t m) {
    return __builtin_ctzll(m);
}
inline int Count(uint64_t m) {
    return __builtin_popcountll(m);
}
inline int Manhattan(int a, int b) {
    return kManhattan.d[a][b];
}

} // namespace

bool THINX_PATHS::Load(const BASEMAP& board) {
    loaded_ = false;
    idsValid_ = false;
    GRAPH_CELL cells[kNodes];
    int w = 0, h = 0;
    if (board.GetInnerWidth() != kSide || board.GetInnerHeight() != kSide) return false;
    if (board.FillGraphInput(cells, kNodes, w, h) != kNodes) return false;
    // One mask per wall side; a connection needs both facing sides open.
    uint64_t wallN = 0, wallE = 0, wallS = 0, wallW = 0;
    for (int i = 0; i < kNodes; ++i) {
        if (!cells[i].present) return false;
        ids_[i] = cells[i].id;
        const uint64_t b = static_cast<uint64_t>(cells[i].bounds);
        wallN |= (b & 1) << i;
        wallE |= ((b >> 1) & 1) << i;
        wallS |= ((b >> 2) & 1) << i;
        wallW |= ((b >> 3) & 1) << i;
    }
    wallN_ = wallN;
    wallE_ = wallE;
    wallS_ = wallS;
    wallW_ = wallW;
    Connect();
    idsValid_ = true;
    loaded_ = true;
    return true;
}

void THINX_PATHS::Connect() {
    canN_ = ~wallN_ & ~(wallS_ << kSide) & kNotTop;
    canS_ = ~wallS_ & ~(wallN_ >> kSide) & kNotBottom;
    canE_ = ~wallE_ & ~(wallW_ >> 1) & kNotRight;
    canW_ = ~wallW_ & ~(wallE_ << 1) & kNotLeft;
}

uint64_t THINX_PATHS::WallMask(int side) const {
    switch (side) {
    case BOUND_N:
        return wallN_;
    case BOUND_E:
        return wallE_;
    case BOUND_S:
        return wallS_;
    case BOUND_W:
        return wallW_;
    default:
        return 0;
    }
}

namespace {

// The line an insert slot pushes: its nodes, the node the entering tile takes and the direction
// the tiles move in (as a shift of the node index).
struct SlotLine {
    uint64_t line;
    int entry;
    int step; // +7 south, -7 north, -1 west, +1 east
};

constexpr SlotLine MakeSlotLine(int slot) {
    // slots 0..2: columns 1, 3, 5 southwards; 3..5: rows 1, 3, 5 westwards; 6..8: columns 5, 3, 1
    // northwards; 9..11: rows 5, 3, 1 eastwards (inner coordinates)
    const int k = slot % 3;
    const int index = slot < 6 ? 1 + 2 * k : 5 - 2 * k;
    const bool column = slot < 3 || (slot >= 6 && slot < 9);
    uint64_t line = Edge(index, !column);
    if (slot < 3) return SlotLine{line, index, kSide};
    if (slot < 6) return SlotLine{line, index * kSide + kSide - 1, -1};
    if (slot < 9) return SlotLine{line, (kSide - 1) * kSide + index, -kSide};
    return SlotLine{line, index * kSide, 1};
}

struct SlotLines {
    SlotLine s[INSERT_SLOT_COUNT];
    constexpr SlotLines() : s() {
        for (int i = 0; i < INSERT_SLOT_COUNT; ++i)
            s[i] = MakeSlotLine(i);
    }
};
constexpr SlotLines kSlotLines;

inline uint64_t ShiftLine(uint64_t mask, const SlotLine& l, bool entering) {
    const uint64_t in = mask & l.line;
    const uint64_t moved = (l.step > 0 ? in << l.step : in >> -l.step) & l.line;
    return (mask & ~l.line) | moved | (entering ? uint64_t(1) << l.entry : 0);
}

} // namespace

int THINX_PATHS::EntryIndex(int slot) {
    return (slot >= 0 && slot < INSERT_SLOT_COUNT) ? kSlotLines.s[slot].entry : -1;
}

void THINX_PATHS::LoadShifted(const THINX_PATHS& base, int slot, int entering) {
    loaded_ = base.loaded_ && slot >= 0 && slot < INSERT_SLOT_COUNT;
    idsValid_ = false;
    if (!loaded_) return;
    const SlotLine& l = kSlotLines.s[slot];
    wallN_ = ShiftLine(base.wallN_, l, entering & BOUND_N);
    wallE_ = ShiftLine(base.wallE_, l, entering & BOUND_E);
    wallS_ = ShiftLine(base.wallS_, l, entering & BOUND_S);
    wallW_ = ShiftLine(base.wallW_, l, entering & BOUND_W);
    Connect();
}

int THINX_PATHS::IndexOfId(int uniqueId) const {
    if (!loaded_ || !idsValid_) return -1;
    for (int i = 0; i < kNodes; ++i)
        if (ids_[i] == uniqueId) return i;
    return -1;
}

inline uint64_t THINX_PATHS::Expand(uint64_t set) const {
    return ((set & canE_) << 1) | ((set & canW_) >> 1) | ((set & canS_) << kSide) | ((set & canN_) >> kSide);
}

uint64_t THINX_PATHS::Flood(uint64_t seed, uint64_t allowed) const {
    uint64_t r = seed;
    for (;;) {
        const uint64_t n = r | (Expand(r) & allowed);
        if (n == r) return r;
        r = n;
    }
}

// As Flood, but nothing is reached through `sink` (a path ends there).
uint64_t THINX_PATHS::FloodSink(uint64_t seed, uint64_t allowed, uint64_t sink) const {
    uint64_t r = seed;
    for (;;) {
        const uint64_t n = r | (Expand(r & ~sink) & allowed);
        if (n == r) return r;
        r = n;
    }
}

int THINX_PATHS::ShortestLength(int s, int t) {
    if (!loaded_ || s < 0 || t < 0 || s >= kNodes || t >= kNodes) return 0;
    const uint64_t tb = uint64_t(1) << t;
    uint64_t seen = uint64_t(1) << s;
    for (int len = 1;; ++len) {
        if (seen & tb) return len;
        const uint64_t n = seen | (Expand(seen) & kAll);
        if (n == seen) return 0;
        seen = n;
    }
}

// The nodes of `region` (reachable from v, target included) that some simple path from v to the
// target can use: the blocks on the way from v to the target in the block tree of region + v.
// Found with one depth-first search from v: a subtree that does not hold the target and does not
// reach above its parent hangs off a cut vertex (every path into it would have to come back through
// that vertex) and is left out. Every node of the blocks that remain lies on some simple path.
uint64_t THINX_PATHS::Corridor(int v, uint64_t region) const {
    // Iterative lowpoint search over region + v.
    int8_t disc[kNodes];
    int8_t low[kNodes];
    int8_t parent[kNodes];
    uint8_t slot[kNodes];
    uint64_t sub[kNodes]; // nodes of the finished subtree, per node
    int stack[kNodes];
    const uint64_t nodes = region | (uint64_t(1) << v);
    for (uint64_t m = nodes; m; m &= m - 1)
        disc[Bit(m)] = -1;
    int time = 0, sp = 0;
    disc[v] = low[v] = static_cast<int8_t>(time++);
    parent[v] = -1;
    slot[v] = 0;
    sub[v] = uint64_t(1) << v;
    stack[sp++] = v;
    uint64_t dropped = 0;
    while (sp > 0) {
        const int u = stack[sp - 1];
        if (slot[u] < 4) {
            const int k = slot[u]++;
            if (!(Conn(u) & (1 << k))) continue;
            const int w = u + kStep[k];
            if (!((nodes >> w) & 1)) continue;
            if (disc[w] < 0) {
                disc[w] = low[w] = static_cast<int8_t>(time++);
                parent[w] = static_cast<int8_t>(u);
                slot[w] = 0;
                sub[w] = uint64_t(1) << w;
                stack[sp++] = w;
            } else if (w != parent[u] && disc[w] < low[u]) {
                low[u] = disc[w];
            }
            continue;
        }
        --sp;
        const int p = parent[u];
        if (p < 0) break;
        if (low[u] < low[p]) low[p] = low[u];
        // A subtree below p that reaches no higher than p and holds no target cannot be part of
        // a simple path from v through p to the target.
        if (low[u] >= disc[p] && !(sub[u] & targetBit_))
            dropped |= sub[u];
        else
            sub[p] |= sub[u];
    }
    return region & ~dropped;
}

// The most nodes a path from v (excluded) to the target (included) can add inside region: the
// region's size, limited by the colours alternating along a path, with the parity of the grid
// distance.
int THINX_PATHS::UpperExtra(int v, uint64_t region) const {
    const uint64_t vb = uint64_t(1) << v;
    const uint64_t same = (kEven & vb) ? kEven : ~kEven;
    const int sameCount = Count(region & same);
    const int oppCount = Count(region & ~same);
    int k = Count(region);
    if (k > 2 * oppCount) k = 2 * oppCount;
    if (k > 2 * sameCount + 1) k = 2 * sameCount + 1;
    if ((k & 1) != (Manhattan(v, target_) & 1)) --k;
    return k;
}

void THINX_PATHS::Longest(int u, int depth, uint64_t onPath) {
    ++steps_;
    for (int k = 0; k < 4 && !done_; ++k) {
        if (!(Conn(u) & (1 << k))) continue;
        const int v = u + kStep[k];
        const uint64_t vb = uint64_t(1) << v;
        if (onPath & vb) continue;
        stack_[depth] = v;
        if (v == target_) {
            if (depth + 1 > best_) {
                best_ = depth + 1;
                if (record_)
                    for (int i = 0; i < best_; ++i)
                        bestPath_[i] = stack_[i];
                if (cap_ >= 0 && best_ > cap_) done_ = true;
            }
            continue;
        }
        const uint64_t path = onPath | vb;
        uint64_t region = FloodSink(vb, kAll & ~path, targetBit_) & ~vb;
        if (!(region & targetBit_)) continue;
        if (depth + 1 + UpperExtra(v, region) <= best_) continue;
        region = Corridor(v, region);
        if (depth + 1 + UpperExtra(v, region) <= best_) continue;
        Longest(v, depth + 1, path);
    }
}

int THINX_PATHS::LongestLength(int s, int t, int cap) {
    if (!loaded_ || s < 0 || t < 0 || s >= kNodes || t >= kNodes) return 0;
    if (s == t) return 1;
    target_ = t;
    targetBit_ = uint64_t(1) << t;
    const uint64_t sb = uint64_t(1) << s;
    if (!(FloodSink(sb, kAll, targetBit_) & targetBit_)) return 0;
    best_ = 0;
    cap_ = cap;
    done_ = false;
    record_ = false;
    stack_[0] = s;
    Longest(s, 1, sb);
    return best_;
}

// Depth-first in slot order for the first path of exactly want_ nodes; a branch is left when
// even its shortest way to the target is too long or its longest way too short.
bool THINX_PATHS::Exact(int u, int depth, uint64_t onPath) {
    ++steps_;
    for (int k = 0; k < 4; ++k) {
        if (!(Conn(u) & (1 << k))) continue;
        const int v = u + kStep[k];
        const uint64_t vb = uint64_t(1) << v;
        if (onPath & vb) continue;
        stack_[depth] = v;
        if (v == target_) {
            if (depth + 1 == want_) return true;
            continue;
        }
        if (lower_[v] < 0 || depth + 1 + lower_[v] > want_) continue;
        const uint64_t path = onPath | vb;
        const uint64_t region = FloodSink(vb, kAll & ~path, targetBit_) & ~vb;
        if (!(region & targetBit_)) continue;
        if (depth + 1 + UpperExtra(v, region) < want_) continue;
        if (depth + 1 + UpperExtra(v, Corridor(v, region)) < want_) continue;
        if (Exact(v, depth + 1, path)) return true;
    }
    return false;
}

int THINX_PATHS::FirstPath(int s, int t, int length, int32_t* out) {
    if (!loaded_ || !out || s < 0 || t < 0 || s >= kNodes || t >= kNodes || length < 1) return 0;
    if (s == t) {
        if (length != 1) return 0;
        out[0] = s;
        return 1;
    }
    target_ = t;
    targetBit_ = uint64_t(1) << t;
    // Breadth-first distance (in steps) of every node to the target: a lower bound for the rest
    // of any path.
    for (int i = 0; i < kNodes; ++i)
        lower_[i] = -1;
    uint64_t layer = targetBit_, seen = targetBit_;
    for (int d = 0; layer; ++d) {
        for (uint64_t m = layer; m; m &= m - 1)
            lower_[Bit(m)] = static_cast<int8_t>(d);
        const uint64_t n = Expand(layer) & ~seen;
        seen |= n;
        layer = n;
    }
    if (lower_[s] < 0 || 1 + lower_[s] > length) return 0;
    want_ = length;
    stack_[0] = s;
    if (!Exact(s, 1, uint64_t(1) << s)) return 0;
    for (int i = 0; i < length; ++i)
        out[i] = stack_[i];
    return length;
}

int THINX_PATHS::NearestEnds(int s, int t, int* out) {
    if (!loaded_ || !out || s < 0 || t < 0 || s >= kNodes || t >= kNodes) return 0;
    const uint64_t region = Flood(uint64_t(1) << s, kAll);
    int best = Manhattan(s, t);
    for (uint64_t m = region; m; m &= m - 1) {
        const int d = Manhattan(Bit(m), t);
        if (d < best) best = d;
    }
    if (best >= Manhattan(s, t)) return 0;
    // Plain depth-first walk from s in slot order; ends are listed when the walk leaves them.
    int stack[kNodes];
    uint8_t slot[kNodes];
    uint64_t seen = uint64_t(1) << s;
    int sp = 0, n = 0;
    stack[sp] = s;
    slot[sp++] = 0;
    while (sp > 0) {
        const int u = stack[sp - 1];
        int next = -1;
        while (slot[sp - 1] < 4 && next < 0) {
            const int k = slot[sp - 1]++;
            if (!(Conn(u) & (1 << k))) continue;
            const int v = u + kStep[k];
            if (!((seen >> v) & 1)) next = v;
        }
        if (next >= 0) {
            seen |= uint64_t(1) << next;
            stack[sp] = next;
            slot[sp++] = 0;
            continue;
        }
        if (Manhattan(u, t) == best) out[n++] = u;
        --sp;
    }
    return n;
}
