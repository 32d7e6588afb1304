/*
 * Turns a grid of walled cells into linked nodes and finds the simple paths between two node ids.
 * Init checks and copies the cell matrix, then ConnectNodes links cells with no wall between them
 * and SetNeighbores links grid neighbours regardless of walls. FindPaths numbers the nodes from
 * the target, walks depth first from the start and fills one of two lists: paths to the target, or
 * paths to the nearest nodes if the target is cut off. The queries read those lists and hand out
 * copies, so FindPaths has to come before them. The numbering, the search and the walks share one
 * set of scratch arrays and the nodes' cost fields, so one run overwrites what another left there.
 */
#include "Ai/Graph.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"
#include "Board/MapField.h"

namespace {

// Largest w * h that Init accepts: 65536 nodes, so 256 x 256 still passes.
constexpr int kMaxNodes = 1 << 16;

// Slot order of the directions: 4 slots N E S W; 8 slots N NE E SE S SW W NW.
const int kDir4[4] = {BOUND_N, BOUND_E, BOUND_S, BOUND_W};
// The index is shared with kDRow8, kDCol8 and kDirName8, so the four tables must keep the same
// order. The even entries are N, E, S, W, which lets a 4-slot graph use these tables with index d
// * 2.
const int kDir8[8] = {BOUND_N, BOUND_N | BOUND_E, BOUND_E, BOUND_E | BOUND_S,
                      BOUND_S, BOUND_S | BOUND_W, BOUND_W, BOUND_W | BOUND_N};
// Grid offsets (row, column) of each direction of kDir8.
const int kDRow8[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Index 3, south-east, gives row +1 and column +1; rows grow to the south and columns to the east.
const int kDCol8[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const char* const kDirName8[8] = {"NORTH", "NORTH-EAST", "EAST", "SOUTH-EAST",
                                  "SOUTH", "SOUTH-WEST", "WEST", "NORTH-WEST"};

// Moves an array to a larger block. If there is no memory, it returns null and leaves the old
// block alone, so the caller still owns valid data. The copy is bytewise, so T must be a plain
// type, and newCount must not be below oldCount.
template <typename T> T* GrowArray(T* old, size_t oldCount, size_t newCount) {
    T* fresh = static_cast<T*>(CORV_GETMEM(static_cast<uint32_t>(newCount * sizeof(T))));
    if (!fresh) return nullptr;
    if (old) {
        std::memcpy(fresh, old, oldCount * sizeof(T));
        CORV_FREEMEM(old);
    }
    return fresh;
}

} // namespace

// ---- path list -------------------------------------------------------------------------------

GRAPH_PATHLIST::~GRAPH_PATHLIST() {
    Release();
}

// Frees both arrays and sets the capacities to 0, so a later Add begins with fresh blocks and a
// second Release does nothing.
void GRAPH_PATHLIST::Release() {
    if (ids) CORV_FREEMEM(ids);
    if (starts) CORV_FREEMEM(starts);
    ids = nullptr;
    starts = nullptr;
    pathCount = 0;
    idCount = 0;
    idCapacity = 0;
    pathCapacity = 0;
}

// Appends one path to the shared ids array and records where it ends. Path i covers ids[starts[i]]
// up to, but not including, ids[starts[i + 1]]. Paths of lengths 3 and 5 give starts 0, 3, 8. An
// empty path or lack of memory returns false, and the paths already stored stay as they were.
bool GRAPH_PATHLIST::Add(const int32_t* path, int length) {
    if (length <= 0) return false;
    // starts needs one entry more than there are paths. With capacity 64 and 63 paths stored, the
    // next path writes starts[64], so the array has to grow first.
    if (pathCount + 1 >= pathCapacity) {
        const int cap = pathCapacity ? pathCapacity * 2 : 64;
        uint32_t* s = GrowArray(starts, static_cast<size_t>(pathCapacity), static_cast<size_t>(cap));
        if (!s) return false;
        starts = s;
        pathCapacity = cap;
    }
    if (idCount + static_cast<uint32_t>(length) > idCapacity) {
        uint32_t cap = idCapacity ? idCapacity * 2 : 1024;
        // One doubling may not be enough for a long path, so it doubles until the path fits.
        while (cap < idCount + static_cast<uint32_t>(length))
            cap *= 2;
        int32_t* n = GrowArray(ids, idCount, cap);
        if (!n) return false;
        ids = n;
        idCapacity = cap;
    }
    if (pathCount == 0) starts[0] = 0;
    std::memcpy(ids + idCount, path, static_cast<size_t>(length) * sizeof(int32_t));
    idCount += static_cast<uint32_t>(length);
    ++pathCount;
    starts[pathCount] = idCount;
    return true;
}

// The pointer leads into the list's own array, so it holds only until an Add moves that array or
// Release frees it. An index out of range, such as the -1 of an unset shortest path, gives null
// and length 0.
const int32_t* GRAPH_PATHLIST::Path(int i, int& length) const {
    if (i < 0 || i >= pathCount) {
        length = 0;
        return nullptr;
    }
    length = static_cast<int>(starts[i + 1] - starts[i]);
    return ids + starts[i];
}

int GRAPH_PATHLIST::Length(int i) const {
    if (i < 0 || i >= pathCount) return 0;
    return static_cast<int>(starts[i + 1] - starts[i]);
}

// Add refuses empty paths, so a valid path has a last id to read. An index out of range gives -1.
int GRAPH_PATHLIST::End(int i) const {
    if (i < 0 || i >= pathCount) return -1;
    return ids[starts[i + 1] - 1];
}

// ---- node ------------------------------------------------------------------------------------

void GRAPHNODE::Clear(int possibleSlots) {
    // Resets everything but index, which Prepare sets right after. All eight slots are cleared
    // even for a 4-slot node.
    id = -1;
    cost = 0;
    distance = -1;
    possible = possibleSlots;
    count = 0;
    for (int s = 0; s < 8; ++s) {
        neighbours[s] = nullptr;
        connections[s] = nullptr;
        closed[s] = 1;
    }
}

// With 8 slots the direction must match exactly. With 4 slots a diagonal falls into the slot of
// the straight direction before it, clockwise: N|E gives slot 0, the same as N. Any other
// combination gives -1.
int GRAPHNODE::SlotOf(int direction, int possibleSlots) {
    if (possibleSlots == 8) {
        for (int s = 0; s < 8; ++s)
            if (kDir8[s] == direction) return s;
        return -1;
    }
    switch (direction) {
    case BOUND_N:
    case BOUND_N | BOUND_E:
        return 0;
    case BOUND_E:
    case BOUND_E | BOUND_S:
        return 1;
    case BOUND_S:
    case BOUND_S | BOUND_W:
        return 2;
    case BOUND_W:
    case BOUND_W | BOUND_N:
        return 3;
    default:
        return -1;
    }
}

int GRAPHNODE::Opposite(int direction) {
    // N<->S and E<->W bit by bit; diagonals follow (NE<->SW, SE<->NW).
    int o = 0;
    if (direction & BOUND_N) o |= BOUND_S;
    if (direction & BOUND_S) o |= BOUND_N;
    if (direction & BOUND_E) o |= BOUND_W;
    if (direction & BOUND_W) o |= BOUND_E;
    return o;
}

// With 4 slots this does not undo SlotOf for diagonals: N|E goes to slot 0, and slot 0 comes back
// as N. A slot out of range gives 0.
int GRAPHNODE::SlotDirection(int slot, int possibleSlots) {
    if (possibleSlots == 8) return (slot >= 0 && slot < 8) ? kDir8[slot] : 0;
    return (slot >= 0 && slot < 4) ? kDir4[slot] : 0;
}

// Makes a one-way link; the caller links the other node back. It returns 1 for linked, 0 if the
// slot holds another node or the node is full, and -1 for a direction without a slot.
int GRAPHNODE::ConnectTo(GRAPHNODE* other, int direction) {
    const int slot = SlotOf(direction, possible);
    if (slot < 0) {
        LogError("GRAPHNODE:: ConnectTo( %p )  index = %d ( < 0 )", static_cast<void*>(other), slot);
        return -1;
    }
    // ConnectNodes meets each pair from both sides, so a repeated link counts as success and must
    // not raise count again.
    if (connections[slot] == other) return 1;
    if (connections[slot] != nullptr || count >= possible) {
        LogError("GRAPHNODE:: %p ConnectTo( %p ) failed ( connections = %d / possible connections = %d)!",
                 static_cast<void*>(this), static_cast<void*>(other), count, possible);
        return 0;
    }
    connections[slot] = other;
    closed[slot] = 0;
    ++count;
    return 1;
}

// Setting the same neighbour twice is accepted; a different node in a taken slot is refused.
bool GRAPHNODE::SetNeighbor(GRAPHNODE* other, int direction) {
    const int slot = SlotOf(direction, possible);
    if (slot < 0 || (neighbours[slot] != nullptr && neighbours[slot] != other)) {
        LogError("GRAPHNODE:: %p SetNeighbor( %p ) failed ( connections = %d / possible connections = %d)!",
                 static_cast<void*>(this), static_cast<void*>(other), count, possible);
        return false;
    }
    neighbours[slot] = other;
    return true;
}

// ---- graph: construction ---------------------------------------------------------------------

GRAPH::GRAPH() = default;

// A constructor cannot report failure. After a failed Init, or with a null matrix, the graph stays
// uninitialized and the id lookups return null.
GRAPH::GRAPH(int w, int h, GRAPH_CELL* matrix, int possibleSlots, bool freeMatrix) {
    if (matrix) Init(w, h, matrix, possibleSlots, freeMatrix);
}

GRAPH::~GRAPH() {
    Destroy();
}

// The nodes' memory is freed without running destructors, so a GRAPHNODE must not own anything.
// start and target point into that memory and have to be dropped with it.
void GRAPH::Destroy() {
    if (nodes) CORV_FREEMEM(nodes);
    nodes = nullptr;
    nodeCount = 0;
    width = height = 0;
    if (scratchIds) CORV_FREEMEM(scratchIds);
    if (scratchNodes) CORV_FREEMEM(scratchNodes);
    if (scratchSlot) CORV_FREEMEM(scratchSlot);
    if (onPath) CORV_FREEMEM(onPath);
    if (cellBuffer) CORV_FREEMEM(cellBuffer);
    scratchIds = nullptr;
    scratchNodes = nullptr;
    scratchSlot = nullptr;
    onPath = nullptr;
    cellBuffer = nullptr;
    scratchSize = 0;
    cellCapacity = 0;
    paths.Release();
    nearest.Release();
    initialized = computed = enumerated = reachable = truncated = false;
    start = target = nullptr;
    shortestIndex = longestIndex = shortestNearestIndex = longestNearestIndex = -1;
}

// Sizes the scratch arrays for one entry per node plus one. They only grow, and growing loses
// their contents, so this must not run in the middle of a search.
bool GRAPH::EnsureScratch() {
    if (scratchSize >= nodeCount + 1) return true;
    const size_t n = static_cast<size_t>(nodeCount) + 1;
    if (scratchIds) CORV_FREEMEM(scratchIds);
    if (scratchNodes) CORV_FREEMEM(scratchNodes);
    if (scratchSlot) CORV_FREEMEM(scratchSlot);
    if (onPath) CORV_FREEMEM(onPath);
    scratchIds = static_cast<int32_t*>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(int32_t))));
    scratchNodes = static_cast<GRAPHNODE**>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(GRAPHNODE*))));
    scratchSlot = static_cast<uint8_t*>(CORV_GETMEM(static_cast<uint32_t>(n)));
    onPath = static_cast<uint8_t*>(CORV_GETMEM(static_cast<uint32_t>(n)));
    if (!scratchIds || !scratchNodes || !scratchSlot || !onPath) {
        // Size 0 makes the next call try again; it then frees whichever arrays were obtained here.
        scratchSize = 0;
        return false;
    }
    scratchSize = static_cast<int>(n);
    return true;
}

// Keeps the node array if the size and slot count are unchanged, so setting up the same board
// shape again costs no allocation. The nodes are cleared in either case.
bool GRAPH::Prepare(int w, int h, int possibleSlots) {
    if (!nodes || w != width || h != height || possibleSlots != possible) {
        if (nodes) CORV_FREEMEM(nodes);
        nodeCount = 0;
        nodes = static_cast<GRAPHNODE*>(
            CORV_GETMEM(static_cast<uint32_t>(static_cast<size_t>(w) * h * sizeof(GRAPHNODE))));
        if (!nodes) {
            LogError("GRAPH::Init: no memory for %dx%d nodes.", w, h);
            width = height = 0;
            return false;
        }
        width = w;
        height = h;
        possible = possibleSlots;
        nodeCount = w * h;
        for (int i = 0; i < nodeCount; ++i)
            new (&nodes[i]) GRAPHNODE();
    }
    for (int i = 0; i < nodeCount; ++i) {
        nodes[i].Clear(possible);
        nodes[i].index = i;
    }
    if (!EnsureScratch()) {
        LogError("GRAPH::Init: no memory for the search.");
        return false;
    }
    // Enumerate expects onPath to be all zero when it starts and restores that state when it ends.
    std::memset(onPath, 0, static_cast<size_t>(scratchSize));
    return true;
}

// Reads the matrix row by row, cell r * width + c becoming the node of the same index. All ids are
// set before any linking, and one absent cell fails the whole graph.
bool GRAPH::ConnectNodes(const GRAPH_CELL* matrix) {
    for (int i = 0; i < nodeCount; ++i) {
        if (!matrix[i].present) {
            LogError("GRAPH: Init() NULL-Pointer in MAP_FIELD array!");
            return false;
        }
        nodes[i].id = matrix[i].id;
    }
    const int dirs = possible == 8 ? 8 : 4;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int here = r * width + c;
            const int b = matrix[here].bounds;
            for (int d = 0; d < dirs; ++d) {
                const int k = possible == 8 ? d : d * 2; // index into the 8-direction tables
                const int dir = kDir8[k];
                const int nr = r + kDRow8[k], nc = c + kDCol8[k];
                if (nr < 0 || nr >= height || nc < 0 || nc >= width) continue;
                const int there = nr * width + nc;
                const int back = GRAPHNODE::Opposite(dir);
                // A wall on either side is enough to block: E on the left cell or W on the right
                // one. For a diagonal, either of its two bits blocks, so N|E is closed by a north
                // or an east wall here, or by a south or west wall there.
                if ((b & dir) || (matrix[there].bounds & back)) continue;
                int result = nodes[here].ConnectTo(&nodes[there], dir);
                if (result > 0) result = nodes[there].ConnectTo(&nodes[here], back);
                if (result <= 0) {
                    LogError("GRAPH::ConnectNodes( %d -> %d ) -> CONNECT %s -> RESULT = %d!", here, there,
                             kDirName8[k], result);
                    return false;
                }
            }
        }
    }
    return true;
}

// Links each node to the grid cells around it, walls or not. FillDistance measures over these
// links, so distances exist even where no path does.
bool GRAPH::SetNeighbores() {
    const int dirs = possible == 8 ? 8 : 4;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            for (int d = 0; d < dirs; ++d) {
                const int k = possible == 8 ? d : d * 2;
                const int nr = r + kDRow8[k], nc = c + kDCol8[k];
                if (nr < 0 || nr >= height || nc < 0 || nc >= width) continue;
                if (!nodes[r * width + c].SetNeighbor(&nodes[nr * width + nc], kDir8[k])) return false;
            }
        }
    }
    return true;
}

// Drops all earlier results first, so nothing can point to old nodes or paths if a later step
// fails. Width and height must be positive and possibleSlots 4 or 8.
bool GRAPH::Init(int w, int h, GRAPH_CELL* matrix, int possibleSlots, bool freeMatrix) {
    initialized = computed = enumerated = reachable = truncated = false;
    start = target = nullptr;
    paths.Clear();
    nearest.Clear();
    shortestIndex = longestIndex = shortestNearestIndex = longestNearestIndex = -1;
    bool ok = matrix != nullptr && w > 0 && h > 0 && w * h <= kMaxNodes &&
              (possibleSlots == 4 || possibleSlots == 8);
    if (!ok) {
        LogError("GRAPH: Init() NULL-Pointer in MAP_FIELD array!");
        LogError("GRAPH:Init() -> ConnectNodes() failed!");
    }
    if (ok) ok = Prepare(w, h, possibleSlots);
    if (ok && !ConnectNodes(matrix)) {
        LogError("GRAPH:Init() -> ConnectNodes() failed!");
        ok = false;
    }
    if (ok && !SetNeighbores()) {
        LogError("GRAPH:Init() -> SetNeighbores() failed!");
        ok = false;
    }
    // With freeMatrix the matrix is given up by the caller on failure as well as on success, so
    // the caller must not use or free it afterwards.
    if (freeMatrix) FreeGraphInput(matrix);
    initialized = ok;
    return ok;
}

// The cell buffer is kept between calls and grows only when a board needs more cells. It belongs
// to the graph and Destroy frees it, which is why Init is told not to free the matrix.
bool GRAPH::InitFromBoard(const BASEMAP& board) {
    const int need = board.GetInnerWidth() * board.GetInnerHeight();
    if (need > cellCapacity) {
        if (cellBuffer) CORV_FREEMEM(cellBuffer);
        cellBuffer = static_cast<GRAPH_CELL*>(CORV_GETMEM(static_cast<uint32_t>(need * sizeof(GRAPH_CELL))));
        cellCapacity = cellBuffer ? need : 0;
    }
    int w = 0, h = 0;
    if (board.FillGraphInput(cellBuffer, cellCapacity, w, h) <= 0) {
        initialized = false;
        return false;
    }
    return Init(w, h, cellBuffer, 4, false);
}

// ---- numbering -------------------------------------------------------------------------------

GRAPHNODE* GRAPH::NodeOf(int id) const {
    // Searches node by node, so the time grows with the size of the grid; with duplicate ids the
    // lowest index wins.
    if (!initialized) return nullptr;
    for (int i = 0; i < nodeCount; ++i)
        if (nodes[i].id == id) return &nodes[i];
    return nullptr;
}

const GRAPHNODE* GRAPH::FindNode(int id) const {
    return NodeOf(id);
}

const GRAPHNODE* GRAPH::Node(int index) const {
    if (!initialized || index < 0 || index >= nodeCount) return nullptr;
    return &nodes[index];
}

// Depth-first numbering: every node first met from n in slot order gets n's cost + 1.
void GRAPH::FillCost(GRAPHNODE* from) {
    // The cost is the depth in this walk, not the shortest distance. On an open 2 x 2 grid,
    // numbered 0 1 over 2 3 and started at 0, the walk goes east to 1, south to 3 and west to 2.
    // Node 2 therefore gets cost 4 although it lies next to 0.
    for (int i = 0; i < nodeCount; ++i)
        nodes[i].cost = 0;
    GRAPHNODE** stack = scratchNodes;
    uint8_t* next = scratchSlot;
    int depth = 0;
    from->cost = 1;
    stack[depth] = from;
    next[depth++] = 0;
    while (depth > 0) {
        GRAPHNODE* n = stack[depth - 1];
        GRAPHNODE* child = nullptr;
        // Goes on from the slot after the last child taken, so no slot of a node is tried twice.
        for (int s = next[depth - 1]; s < n->possible; ++s) {
            GRAPHNODE* c = n->connections[s];
            if (c && c->cost == 0) {
                child = c;
                next[depth - 1] = static_cast<uint8_t>(s + 1);
                break;
            }
        }
        if (!child) {
            --depth;
            continue;
        }
        child->cost = n->cost + 1;
        stack[depth] = child;
        next[depth++] = 0;
    }
}

// Breadth-first grid distance (walls ignored) from the target.
void GRAPH::FillDistance(GRAPHNODE* from) {
    for (int i = 0; i < nodeCount; ++i)
        nodes[i].distance = -1;
    // A node gets its distance when it is queued, so it enters the queue once and the queue never
    // outgrows the scratch array.
    GRAPHNODE** queue = scratchNodes;
    int head = 0, tail = 0;
    from->distance = 0;
    queue[tail++] = from;
    while (head < tail) {
        GRAPHNODE* n = queue[head++];
        for (int s = 0; s < n->possible; ++s) {
            GRAPHNODE* c = n->neighbours[s];
            if (c && c->distance < 0) {
                c->distance = n->distance + 1;
                queue[tail++] = c;
            }
        }
    }
}

// Prepares a new start and target pair and discards the results of the last one. IsReachable needs
// no more than this; the costly enumeration is left to FindPaths.
void GRAPH::Number(GRAPHNODE* s, GRAPHNODE* t) {
    start = s;
    target = t;
    paths.Clear();
    nearest.Clear();
    shortestIndex = longestIndex = shortestNearestIndex = longestNearestIndex = -1;
    truncated = false;
    for (int i = 0; i < nodeCount; ++i)
        for (int k = 0; k < nodes[i].possible; ++k)
            nodes[i].closed[k] = nodes[i].connections[k] ? 0 : 1;
    FillCost(t);
    // Links go both ways, so a cost given to the start by the walk from the target means that a
    // path exists.
    reachable = s->cost >= 1;
    FillDistance(t);
    computed = true;
    enumerated = false;
}

// ---- path enumeration ------------------------------------------------------------------------

// All simple paths from the start, depth first in slot order. Reachable target: every path that
// ends on the target, stored when it is met. Otherwise: every path ending on a node nearer to
// the target than the start, stored when the walk leaves that node, keeping only the nearest.
void GRAPH::Enumerate() {
    paths.Clear();
    nearest.Clear();
    truncated = false;
    const bool nearestMode = !reachable;
    int bestDistance = INT_MAX;
    int64_t steps = 0;

    GRAPHNODE** stack = scratchNodes;
    uint8_t* next = scratchSlot;
    int32_t* ids = scratchIds;
    int depth = 0;

    stack[0] = start;
    next[0] = 0;
    ids[0] = start->id;
    onPath[start->index] = 1;
    depth = 1;
    // Start and target in one node is a path of a single id; the walk below would never meet the
    // target as a child.
    if (start == target) {
        paths.Add(ids, 1);
        onPath[start->index] = 0;
        return;
    }
    while (depth > 0) {
        // The number of simple paths can explode on an open grid, so the walk stops after a fixed
        // number of steps and keeps what it has found.
        if (++steps > kMaxSearchSteps) {
            truncated = true;
            break;
        }
        GRAPHNODE* n = stack[depth - 1];
        GRAPHNODE* child = nullptr;
        for (int s = next[depth - 1]; s < n->possible; ++s) {
            GRAPHNODE* c = n->connections[s];
            if (c && !n->closed[s] && !onPath[c->index]) {
                child = c;
                next[depth - 1] = static_cast<uint8_t>(s + 1);
                break;
            }
        }
        if (child) {
            // The target is never pushed, because a simple path ends there. The slot counter of n
            // has already moved on, so the loop goes on with the next slot of n.
            if (child == target) {
                ids[depth] = child->id;
                // Reaching the storage limit also marks the result as truncated, though this last
                // path has been stored.
                if (!paths.Add(ids, depth + 1) || paths.Count() >= kMaxStoredPaths) {
                    truncated = true;
                    break;
                }
                continue;
            }
            onPath[child->index] = 1;
            stack[depth] = child;
            ids[depth] = child->id;
            next[depth++] = 0;
            continue;
        }
        // leaving n
        if (nearestMode && n->distance < start->distance && n->distance <= bestDistance) {
            // A nearer end node makes the paths kept so far worthless. If the start is 5 away,
            // paths ending at distance 3 are dropped once a node at distance 2 is left, and later
            // only distance 2 or less counts.
            if (n->distance < bestDistance) {
                nearest.Clear();
                bestDistance = n->distance;
            }
            if (!nearest.Add(ids, depth) || nearest.Count() >= kMaxStoredPaths) {
                truncated = true;
                break;
            }
        }
        // Frees the node for other paths, which may pass through it by another way.
        onPath[n->index] = 0;
        --depth;
    }
    // After an early stop, nodes are still on the stack; their marks must go or the next search
    // would avoid them. After a full walk, depth is 0 and nothing is left to do.
    for (int i = 0; i < depth; ++i)
        onPath[stack[i]->index] = 0;
    if (truncated)
        LogPrintf(nullptr, LOG_WARNING,
                  "GRAPH::FindPaths( %d -> %d ): stopped after %d paths and %lld steps.", start->id,
                  target->id, nearestMode ? nearest.Count() : paths.Count(), static_cast<long long>(steps));
}

// Comparisons are strict, so the path found first wins among equal lengths. An empty list leaves
// both indices at -1.
void GRAPH::SelectExtremes() {
    auto select = [](const GRAPH_PATHLIST& list, int& shortest, int& longest) {
        shortest = longest = -1;
        for (int i = 0; i < list.Count(); ++i) {
            const int len = list.Length(i);
            if (shortest < 0 || len < list.Length(shortest)) shortest = i;
            if (longest < 0 || len > list.Length(longest)) longest = i;
        }
    };
    select(paths, shortestIndex, longestIndex);
    select(nearest, shortestNearestIndex, longestNearestIndex);
}

// Numbers the nodes anew on each call and clears the stored paths. A following FindPaths for the
// same pair reuses that numbering. An unknown id gives false.
bool GRAPH::IsReachable(int startId, int targetId) {
    GRAPHNODE* s = NodeOf(startId);
    GRAPHNODE* t = NodeOf(targetId);
    if (!s || !t) {
        computed = enumerated = reachable = false;
        paths.Clear();
        nearest.Clear();
        shortestIndex = longestIndex = shortestNearestIndex = longestNearestIndex = -1;
        return false;
    }
    Number(s, t);
    return reachable;
}

// Repeating the call for the same pair returns the stored result without a new search. If the
// target is out of reach, the number returned counts the nearest paths instead, so the number
// alone does not tell which list was filled. An unknown id gives 0.
int GRAPH::FindPaths(int startId, int targetId) {
    GRAPHNODE* s = NodeOf(startId);
    GRAPHNODE* t = NodeOf(targetId);
    if (!s || !t) {
        computed = enumerated = reachable = false;
        paths.Clear();
        nearest.Clear();
        shortestIndex = longestIndex = shortestNearestIndex = longestNearestIndex = -1;
        return 0;
    }
    if (!computed || s != start || t != target) Number(s, t);
    if (!enumerated) {
        Enumerate();
        SelectExtremes();
        enumerated = true;
    }
    return reachable ? paths.Count() : nearest.Count();
}

// ---- queries ---------------------------------------------------------------------------------

void GRAPH::FreeIds(int* ids) {
    // Arrays from the path queries and RandomWalk come from CORV_GETMEM and must be given back
    // here, not with delete.
    if (ids) CORV_FREEMEM(ids);
}

int* GRAPH::CopyIds(const int32_t* ids, int count) {
    if (!ids || count <= 0) return nullptr;
    int* out = static_cast<int*>(CORV_GETMEM(static_cast<uint32_t>(count * sizeof(int))));
    if (!out) {
        LogError("GRAPH: no memory for a path of %d ids.", count);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        out[i] = ids[i];
    return out;
}

// The caller owns the copy and releases it with FreeIds. Without a path it returns null and sets
// count to 0.
int* GRAPH::GetShortestPath(int& count) const {
    const int32_t* p = paths.Path(shortestIndex, count);
    int* out = CopyIds(p, count);
    if (!out) count = 0;
    return out;
}

int* GRAPH::GetLongestPath(int& count) const {
    const int32_t* p = paths.Path(longestIndex, count);
    int* out = CopyIds(p, count);
    if (!out) count = 0;
    return out;
}

// Lengths count ids with both ends included, so a path of 3 steps has length 4; -1 means there is
// none.
int GRAPH::GetShortestPathLength() const {
    return shortestIndex < 0 ? -1 : paths.Length(shortestIndex);
}

int GRAPH::GetLongestPathLength() const {
    return longestIndex < 0 ? -1 : paths.Length(longestIndex);
}

int GRAPH::GetNextPathLength(int length) const {
    int best = -1;
    for (int i = 0; i < paths.Count(); ++i) {
        const int len = paths.Length(i);
        if (len > length && (best < 0 || len < best)) best = len;
    }
    return best;
}

// Steps through the different lengths, not through all paths. With stored lengths 5, 5 and 7,
// starting from 0 gives the first path of length 5, then the 7, then null. length changes only
// when a path is returned.
int* GRAPH::GetNextLongerPath(int& length) const {
    const int want = GetNextPathLength(length);
    if (want < 0) return nullptr;
    for (int i = 0; i < paths.Count(); ++i) {
        if (paths.Length(i) != want) continue;
        int n = 0;
        const int32_t* p = paths.Path(i, n);
        int* out = CopyIds(p, n);
        if (out) length = want;
        return out;
    }
    return nullptr;
}

// Works like GetNextLongerPath on the nearest paths. An endId of -1 accepts any end node; another
// value keeps to paths that end there.
int* GRAPH::GetNextNearestPath(int& length, int endId) const {
    int best = -1, bestIndex = -1;
    for (int i = 0; i < nearest.Count(); ++i) {
        if (endId != -1 && nearest.End(i) != endId) continue;
        const int len = nearest.Length(i);
        if (len > length && (best < 0 || len < best)) {
            best = len;
            bestIndex = i;
        }
    }
    if (bestIndex < 0) return nullptr;
    int n = 0;
    const int32_t* p = nearest.Path(bestIndex, n);
    int* out = CopyIds(p, n);
    if (out) length = best;
    return out;
}

int GRAPH::GetShortestNearestLength(int endId) const {
    int best = -1;
    for (int i = 0; i < nearest.Count(); ++i) {
        if (endId != -1 && nearest.End(i) != endId) continue;
        const int len = nearest.Length(i);
        if (best < 0 || len < best) best = len;
    }
    return best;
}

int GRAPH::GetLongestNearestLength(int endId) const {
    int best = -1;
    for (int i = 0; i < nearest.Count(); ++i) {
        if (endId != -1 && nearest.End(i) != endId) continue;
        const int len = nearest.Length(i);
        if (len > best) best = len;
    }
    return best;
}

int* GRAPH::GetNearestEndNodes(int& count) const {
    count = 0;
    if (nearest.Count() == 0) return nullptr;
    // Borrows the search's scratch array, so the ids are copied out before the next search can
    // overwrite them.
    int32_t* ends = scratchIds; // at most one per node
    int n = 0;
    for (int i = 0; i < nearest.Count(); ++i) {
        const int e = nearest.End(i);
        bool seen = false;
        for (int k = 0; k < n && !seen; ++k)
            seen = ends[k] == e;
        if (!seen && n < scratchSize) ends[n++] = e;
    }
    int* out = CopyIds(ends, n);
    if (out) count = n;
    return out;
}

// ---- walks -----------------------------------------------------------------------------------

bool GRAPH::DetourFrom(int* ids, int index, int& count) {
    // Rewrites the path in place from index on and may shorten it. At least three ids must follow
    // index: with count 6, index 0 to 2 is accepted.
    if (!ids || index < 0 || index >= count - 3) return false;
    GRAPHNODE* cur = NodeOf(ids[index]);
    if (!cur) return false;
    FillCost(cur);
    // FillCost has overwritten the costs of the last search, so FindPaths must number the nodes
    // again.
    computed = enumerated = false;
    for (int k = index; k < count - 1; ++k) {
        GRAPHNODE* a = nullptr;
        GRAPHNODE* b = nullptr;
        // a is the first and b the last neighbour in slot order that lies one step deeper in the
        // numbering. With one such neighbour they are the same node.
        for (int s = 0; s < cur->possible && !a; ++s) {
            GRAPHNODE* c = cur->connections[s];
            if (c && c->cost == cur->cost + 1) a = c;
        }
        for (int s = cur->possible - 1; s >= 0 && !b; --s) {
            GRAPHNODE* c = cur->connections[s];
            if (c && c->cost == cur->cost + 1) b = c;
        }
        const bool hasBefore = k > 0;
        const int before = hasBefore ? ids[k - 1] : 0;
        const int after = ids[k + 1];
        // Prefers a, but turns to b if a is missing, is the node just left or is the old next
        // node. If b is the node just left, it falls back to a.
        GRAPHNODE* chosen = a;
        if (!a || (hasBefore && a->id == before) || a->id == after) {
            chosen = b;
            if (b && hasBefore && b->id == before) chosen = a;
        }
        if (k == count - 3 && chosen && chosen->id == ids[k + 1]) {
            count = k + 3;
            return true;
        }
        // A dead end: the path is cut after the current node, so count becomes k + 1.
        if (!chosen) {
            count = k + 1;
            return true;
        }
        ids[k + 1] = chosen->id;
        cur = chosen;
    }
    return true;
}

// Walks from fromId to ever higher costs and returns a copy for FreeIds. It may end before
// maxSteps at a dead end, and gives null with count 0 if it cannot take a single step.
int* GRAPH::RandomWalk(int fromId, int maxSteps, int& count) {
    count = 0;
    GRAPHNODE* cur = NodeOf(fromId);
    if (!cur || maxSteps <= 0) return nullptr;
    FillCost(cur);
    computed = enumerated = false;
    // Costs strictly grow along the walk, so it never holds more ids than there are nodes.
    const int cap = maxSteps < nodeCount ? maxSteps + 1 : nodeCount;
    int32_t* walk = scratchIds;
    int n = 0;
    walk[n++] = cur->id;
    for (int step = 0; step < maxSteps && n < cap; ++step) {
        // The draw sets the direction of the slot scan, so the choice is between the first and the
        // last deeper neighbour in slot order.
        const bool forward = TimerRandomRange(0, 1) == 0;
        GRAPHNODE* next = nullptr;
        for (int i = 0; i < cur->possible && !next; ++i) {
            GRAPHNODE* c = cur->connections[forward ? i : cur->possible - 1 - i];
            if (c && c->cost == cur->cost + 1) next = c;
        }
        if (!next) break;
        walk[n++] = next->id;
        cur = next;
    }
    if (n < 2) return nullptr;
    int* out = CopyIds(walk, n);
    if (out) count = n;
    return out;
}

// Searches between the two ends of the given path, so the results of another pair are lost. A path
// of one id is rejected, and a match must have the same ids in the same order.
bool GRAPH::IsKnownPath(const int* ids, int count) {
    if (!ids || count <= 1) return false;
    FindPaths(ids[0], ids[count - 1]);
    if (!reachable) return false;
    for (int i = 0; i < paths.Count(); ++i) {
        int len = 0;
        const int32_t* p = paths.Path(i, len);
        if (len != count) continue;
        bool same = true;
        for (int k = 0; k < count && same; ++k)
            same = p[k] == ids[k];
        if (same) return true;
    }
    return false;
}

// Returns the length of the stored path that resembles the given ids most, or 0 if the target is
// out of reach or no stored path is short enough. Like IsKnownPath, it replaces the current search
// results.
int GRAPH::ValidPathLength(const int* ids, int count) {
    static const char kStars[] = "************************************************************";
    char line[64 + 6 * 256];
    LogTrace("%s", kStars);
    LogTrace("Inserted PATH with length = %d:", count);
    if (!ids || count <= 0) {
        LogTrace("PATH: IS EMPTY");
    } else {
        // Only the first 256 ids go to the log, to suit the fixed line buffer; the comparison
        // below uses all of them.
        const int shown = count < 256 ? count : 256;
        FormatIds(line, sizeof line, "PATH: ", ids, shown);
        LogText(nullptr, LOG_TRACE, line);
    }
    int result = 0;
    if (ids && count >= 1) {
        FindPaths(ids[0], ids[count - 1]);
        LogTrace("Recent PATHES in GRAPH:");
        DumpPathsByLength();
        int bestMatch = -1, bestLength = 0;
        if (reachable) {
            for (int i = 0; i < paths.Count(); ++i) {
                int len = 0;
                const int32_t* p = paths.Path(i, len);
                // Paths longer than the given one are not candidates.
                if (len > count) continue;
                int matches = 0, from = 0;
                for (int k = 0; k < count; ++k) {
                    // Counts ids that appear in both paths in the same order; from moves past each
                    // match, so no entry of p is used twice.
                    for (int j = from; j < len; ++j) {
                        if (p[j] == ids[k]) {
                            ++matches;
                            from = j + 1;
                            break;
                        }
                    }
                }
                // Most matches win, then the shorter path. For ids 1 2 3 6, the path 1 4 6 has 2
                // matches and 1 2 5 6 has 3, so the result is 4.
                if (matches > bestMatch || (matches == bestMatch && len < bestLength)) {
                    bestMatch = matches;
                    bestLength = len;
                }
            }
        }
        result = bestMatch < 0 ? 0 : bestLength;
    }
    LogTrace("Calculated valid path length: %d", result);
    LogTrace("%s", kStars);
    return result;
}
