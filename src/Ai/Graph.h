// GRAPH: the path questions of the game on a snapshot of the playing area - can a figure reach a
// tile, which simple paths lead there (shortest, longest, of a given length), which paths lead as
// close as possible when it cannot, random walks away from a tile, and the rating of a walked
// sequence. Nodes are identified by the tiles' unique ids, so paths survive shifting.
//
// One GRAPH object is meant to be re-initialised for every board a search looks at: Init keeps
// the nodes when the size is unchanged and the path lists keep their capacity, so after the first
// board a search allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Board/GraphInput.h"

class BASEMAP;

// Growable list of paths kept in one id buffer; capacity survives Clear.
class GRAPH_PATHLIST {
public:
    GRAPH_PATHLIST() = default;
    GRAPH_PATHLIST(const GRAPH_PATHLIST&) = delete;
    GRAPH_PATHLIST& operator=(const GRAPH_PATHLIST&) = delete;
    ~GRAPH_PATHLIST();

    void Clear() {
        pathCount = 0;
        idCount = 0;
    }
    int Count() const { return pathCount; }
    const int32_t* Path(int i, int& length) const;
    int Length(int i) const;
    int End(int i) const; // last id of path i
    bool Add(const int32_t* ids, int length);
    void Release();

private:
    int32_t* ids = nullptr;
    uint32_t* starts = nullptr; // pathCount + 1 entries
    int pathCount = 0;
    uint32_t idCount = 0;
    uint32_t idCapacity = 0;
    int pathCapacity = 0;
};

class GRAPHNODE {
public:
    int id = -1;
    int cost = 0;
    int distance = -1;
    int possible = 4;
    int16_t count = 0;
    GRAPHNODE* neighbours[8] = {};
    GRAPHNODE* connections[8] = {};
    uint8_t closed[8] = {};
    int index = 0; // position in the graph's node array

    void Clear(int possibleSlots);
    // 1 on success (also when the link is already there), 0 when the node is full, -1 when the
    // direction has no slot.
    int ConnectTo(GRAPHNODE* other, int direction);
    bool SetNeighbor(GRAPHNODE* other, int direction);

    // Slot of a direction (BOUND_* values and their diagonal sums) for 4 or 8 slots; -1 for none.
    static int SlotOf(int direction, int possibleSlots);
    static int Opposite(int direction);
    // The direction of each slot.
    static int SlotDirection(int slot, int possibleSlots);
};

class GRAPH {
public:
    // Upper bounds of one enumeration: a board whose simple paths exceed them is answered with
    // the paths found up to that point (logged once per search). Real boards stay far below.
    static constexpr int kMaxStoredPaths = 100000;
    static constexpr int64_t kMaxSearchSteps = 5000000;

    GRAPH();
    GRAPH(int width, int height, GRAPH_CELL* matrix, int possible, bool freeMatrix);
    GRAPH(const GRAPH&) = delete;
    GRAPH& operator=(const GRAPH&) = delete;
    ~GRAPH();

    // (Re)builds from a matrix of width x height cells as BASEMAP::BuildGraphInput makes it; with
    // freeMatrix the matrix is released afterwards (also on failure).
    bool Init(int width, int height, GRAPH_CELL* matrix, int possible, bool freeMatrix);
    // The same straight from a board, four neighbours, without allocating once the graph exists.
    bool InitFromBoard(const BASEMAP& board);
    void Destroy();
    bool IsInitialized() const { return initialized; }

    bool IsReachable(int startId, int targetId);
    int FindPaths(int startId, int targetId);
    bool IsFound() const { return reachable; }
    bool HasPaths() const { return reachable || nearest.Count() > 0; }
    // True when the last enumeration hit one of the bounds above.
    bool WasTruncated() const { return truncated; }

    // Arrays handed out are owned by the caller: release them with FreeIds.
    int* GetShortestPath(int& count) const;
    int* GetLongestPath(int& count) const;
    int GetShortestPathLength() const;
    int GetLongestPathLength() const;
    int* GetNextLongerPath(int& length) const;
    int GetNextPathLength(int length) const;
    int* GetNextNearestPath(int& length, int endId) const;
    int GetShortestNearestLength(int endId) const;
    int GetLongestNearestLength(int endId) const;
    int* GetNearestEndNodes(int& count) const;
    bool DetourFrom(int* ids, int index, int& count);
    int* RandomWalk(int fromId, int maxSteps, int& count);
    bool IsKnownPath(const int* ids, int count);
    int ValidPathLength(const int* ids, int count);
    static void FreeIds(int* ids);

    // Read-only views of the lists of the last search (valid until the next search or Init).
    const GRAPH_PATHLIST& Paths() const { return paths; }
    const GRAPH_PATHLIST& NearestPaths() const { return nearest; }
    int ShortestIndex() const { return shortestIndex; }
    int LongestIndex() const { return longestIndex; }
    int Width() const { return width; }
    int Height() const { return height; }
    const GRAPHNODE* Node(int index) const;
    const GRAPHNODE* FindNode(int id) const;

    // Diagnostic dumps to the log.
    void DumpPathsByLength() const;
    void DumpAllPaths() const;
    void DumpPathLengths() const;
    void DumpConnectionsById() const;
    void DumpConnectionsByCost() const;
    void DumpConnectionsByDistance() const;

private:
    GRAPHNODE* NodeOf(int id) const;
    bool Prepare(int w, int h, int possible);
    bool ConnectNodes(const GRAPH_CELL* matrix);
    bool SetNeighbores();
    void Number(GRAPHNODE* start, GRAPHNODE* target);
    void FillCost(GRAPHNODE* from);
    void FillDistance(GRAPHNODE* target);
    void Enumerate();
    void SelectExtremes();
    static int* CopyIds(const int32_t* ids, int count);
    void DumpGrid(int what, const char* title) const;
    // Writes prefix, then "%03d->" for every id but the last and "%03d" for the last (GraphDump.cpp).
    static void FormatIds(char* buf, size_t size, const char* prefix, const int32_t* ids, int count);
    bool EnsureScratch();

    bool initialized = false;
    int width = 0;
    int height = 0;
    int possible = 4;
    GRAPHNODE* nodes = nullptr; // width x height
    int nodeCount = 0;
    GRAPHNODE* start = nullptr;
    GRAPHNODE* target = nullptr;
    bool reachable = false;
    bool computed = false;
    bool enumerated = false;
    bool truncated = false;
    GRAPH_PATHLIST paths;
    GRAPH_PATHLIST nearest;
    int shortestIndex = -1;
    int longestIndex = -1;
    int shortestNearestIndex = -1;
    int longestNearestIndex = -1;
    // scratch of the searches, sized to the node count
    int32_t* scratchIds = nullptr;
    GRAPHNODE** scratchNodes = nullptr;
    uint8_t* scratchSlot = nullptr;
    uint8_t* onPath = nullptr;
    GRAPH_CELL* cellBuffer = nullptr;
    int scratchSize = 0;
    int cellCapacity = 0;
};
