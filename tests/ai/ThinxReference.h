// A straightforward decision-tree search written step by step after the description of the
// computer opponent: a fresh graph input and GRAPH::Init for every candidate board, FindPaths with
// every simple path stored, paths fetched with GetNextLongerPath/GetNextNearestPath, nodes with
// their own 81 pairs of path lengths and a std::vector of children. It is slow on purpose; the
// tests and the benchmark compare THINX against it so that no optimisation can change a choice.
#pragma once

#include <vector>

#include "Board/Basemap.h"

namespace thinxref {

struct Move {
    int player = -1;
    bool reachesGoal = false;
    bool noPlayersLeft = false;
    bool usesWand = false;
    int wandDirection = 0;
    int wandField = -1;
    int targetField = -1;
    int targetId = -1;
    int startField = -1;
    int startId = -1;
    int pointsGained = 0;
    bool hasPath = false;
    std::vector<int> path;
    int stepCount = 0;
    int rotations = 0;
    int stackField = -1;
    int formerStackField = -1;
    int formerBlockedSlot = -1;
    bool lostPath = false;
};

struct Node {
    bool ok = false;
    int lengths[BOARD_FIELDS][2];
    float value = 0.0f;
    float pathValue = 0.0f;
    int blockValue = 0;
    int aiPlayerPoints = 0;
    Move move;
    int depth = 0;
    std::vector<Node*> children;
    Node* parent = nullptr;
    float bestChildValue = -1000000.0f;
    bool nextPlayerCanReachGoal = false;
    ~Node() {
        for (Node* c : children)
            delete c;
    }
};

struct Result {
    bool found = false;
    Move move;
    int nodes = 0;
    bool graphTruncated = false; // GRAPH stopped an enumeration early: the answer may differ
    // The root's children after scoring, in list order.
    std::vector<Move> candidates;
    std::vector<float> values;
};

// Searches the board's current player's move at `level` on a copy of the board.
Result Search(const BASEMAP& board, int level);

} // namespace thinxref
