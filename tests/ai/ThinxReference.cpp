/*
 * Searches a computer player's move by building the tree of pushes and walks outright on one board
 * copy and scoring its ends. Search makes a dummy root, and Construct, Expand, GenerateChildren
 * and MakeChild recurse from it, a child being built while the board still holds its push and
 * walk. These changes have to be undone in reverse order before the next alternative is tried.
 * ScoreLeaves then carries the leaf scores up to the root's children, and FinalMove picks one of
 * them. The nodes share the board, the graph and the pruning values, so the order of visits is
 * part of the result.
 */
#include "ai/ThinxReference.h"

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "Base/Timer.h"

namespace thinxref {
namespace {

// State shared by the whole recursion of one search. The graph holds only the board looked at
// last, so results needed after a child is built must be copied out first. bestValueSeen and
// depthFlag are not reset between branches: what an earlier branch found limits later ones.
struct Searcher {
    BASEMAP* board = nullptr;
    int aiPlayer = -1;
    THINX_LEVEL level{};
    int maxDepth = 1;
    std::vector<Node*> leaves;
    GRAPH graph;
    float bestValueSeen = 0.0f;
    bool depthFlag[32] = {};
    int nodes = 0;
    bool truncated = false;

    // Each player is judged by its own level, so an opponent's replies follow its own limits. A
    // level outside 0..4 counts as 4 here, while Search turns such an argument into 2.
    int LevelOf(int p) const {
        const int l = board->GetAILevel(p);
        return (l >= 0 && l <= 4) ? l : 4;
    }

    // ---- move record ----
    bool ApplyShift(Move& m, int field, int r, bool checkBlocked) {
        m.rotations = r;
        m.stackField = field;
        // Saved before anything changes, because UndoShift needs both to restore the starting
        // state.
        m.formerStackField = board->GetStackField();
        m.formerBlockedSlot = board->GetBlockedSlot();
        if (m.formerStackField == -1) return false;
        board->SetStackField(field);
        for (int i = 0; i < r; ++i)
            board->RotateTile(true, -1);
        if (board->ShiftMap(checkBlocked)) return true;
        // After a refused push the turns and the stack field are put back, so the caller has
        // nothing to undo.
        for (int i = 0; i < r; ++i)
            board->RotateTile(false, -1);
        board->SetStackField(m.formerStackField);
        return false;
    }

    bool UndoShift(Move& m) {
        // The stack tile waits where it was pushed out, so pushing again moves the same line back.
        // The turns are reversed only afterwards, when the original tile is the stack tile again.
        if (!board->ShiftMap(false)) return false;
        for (int i = 0; i < m.rotations; ++i)
            board->RotateTile(false, -1);
        board->SetStackField(m.formerStackField);
        board->SetBlockedSlot(m.formerBlockedSlot);
        return true;
    }

    // Carries out a walk on the pushed board and fills in the move record, with the magic wand
    // added when the walk ends off the goal and the player's level permits it.
    bool SetupMove(Move& m, int targetField, int steps, const std::vector<int>* path) {
        const int p = m.player;
        if (path) {
            m.hasPath = true;
            // The start tile belongs to the path, so 5 steps store 6 ids.
            m.path.assign(path->begin(), path->begin() + steps + 1);
        }
        m.stepCount = steps;
        // Starts as the negated old score; adding the new score at the end leaves the difference.
        // From 100 points, a goal in 5 steps gives -100 + 290 = 190.
        m.pointsGained = -board->GetPoints(p);
        m.targetField = targetField;
        m.targetId = board->GetUniqueId(targetField);
        m.startField = board->GetPlayerField(p);
        m.startId = board->GetUniqueId(m.startField);
        if (m.startField < 0) return false;
        const bool moved = board->MovePlayer(p, targetField);
        const THINX_LEVEL& row = kThinxLevels[LevelOf(p)];
        const int collected = 28 / board->GetPlayerCount() - board->GetGoalsLeft(p);
        // The wand is held back until a share of the player's goals is collected. With 2 players
        // each has 28 / 2 = 14, so a wandPercent of 50 would ask for 7.
        const bool ready = collected >= (28 / board->GetPlayerCount()) * row.wandPercent / 100;
        int dir = 0;
        if (targetField == board->GetCurrentGoalField(p)) {
            m.reachesGoal = true;
            board->CollectGoal(p);
            m.noPlayersLeft = board->CountActivePlayers(false, 5) == 0;
        } else if (row.wandAllowed && ready && board->FindMagicWandDirection(p, dir)) {
            m.wandField = board->GetPlayerField(p);
            m.wandDirection = dir;
            if (!board->UseMagicWand(p, m.wandField, dir)) return false;
            // The goal field is read before CollectGoal, which moves the player on to its next
            // goal.
            m.targetField = board->GetCurrentGoalField(p);
            m.targetId = board->GetUniqueId(m.targetField);
            if (!board->MovePlayer(p, m.targetField)) return false;
            m.reachesGoal = true;
            board->CollectGoal(p);
            m.noPlayersLeft = board->CountActivePlayers(false, 5) == 0;
            if (m.hasPath) m.path.push_back(m.targetId);
            // The wand counts as one more step, matching the id added to the path, and so earns
            // the points of a step.
            m.stepCount += 1;
            m.usesWand = true;
        }
        if (!moved) return false;
        board->AddPoints(p, m.reachesGoal ? 38 * m.stepCount : -2 * m.stepCount);
        m.pointsGained += board->GetPoints(p);
        return true;
    }

    bool UndoMove(Move& m) {
        const int p = m.player;
        // The old score is worked out first and written back directly after the goal is returned,
        // so it does not depend on what UncollectGoal does to points.
        const int before = board->GetPoints(p) - m.pointsGained;
        if (m.reachesGoal) board->UncollectGoal(p);
        board->players[p].points = before;
        if (!board->MovePlayer(p, m.startField)) return false;
        if (m.usesWand) board->UndoMagicWand(p, m.wandField, m.wandDirection);
        return true;
    }

    // ---- nodes ----
    Node* Construct(Node* parent, const Move& move, int depth) {
        // Builds a node and, through Expand, its whole subtree before returning. The board must
        // already hold the node's move. A failed subtree shows in ok, and the caller then discards
        // the node.
        Node* n = new Node();
        ++nodes;
        n->parent = parent;
        n->move = move;
        n->depth = depth;
        if (!parent && depth != 0) return n;
        n->ok = Expand(n);
        return n;
    }

    // Gives the leader 100 and takes off 100 / n for each drop in score; equal scores share a
    // rank. Four players with 50, 50, 30 and 10 points get 100, 100, 75 and 50.
    void Ranks(float rank[4]) const {
        const int n = board->GetPlayerCount();
        int order[4] = {0, 1, 2, 3};
        for (int i = 0; i < n; ++i) { // selection sort, highest first
            int best = i;
            for (int j = i + 1; j < n; ++j)
                if (board->GetPoints(order[j]) > board->GetPoints(order[best])) best = j;
            std::swap(order[i], order[best]);
        }
        for (int i = 0; i < 4; ++i)
            rank[i] = 0.0f;
        rank[order[0]] = 100.0f;
        for (int i = 1; i < n; ++i) {
            rank[order[i]] = rank[order[i - 1]];
            if (board->GetPoints(order[i]) < board->GetPoints(order[i - 1]))
                rank[order[i]] = rank[order[i - 1]] - 100.0f / static_cast<float>(n);
        }
        // A searching player who trails the leader in points and also has more goals left loses
        // one further step.
        if (board->GetCurrentPlayer() == aiPlayer && order[0] != aiPlayer &&
            board->GetGoalsLeft(aiPlayer) > board->GetGoalsLeft(order[0]))
            rank[aiPlayer] -= 100.0f / static_cast<float>(n);
    }

    float Evaluate(Node* node, int p) {
        node->aiPlayerPoints = board->GetPoints(aiPlayer);
        float rank[4];
        Ranks(rank);
        int same = 0;
        for (int q = 0; q < board->GetPlayerCount(); ++q)
            if (q != p && rank[q] == rank[p]) same++;
        // Each player sharing the rank costs 5. Two players tied at the top have 95 each, so a
        // move gaining 190 points is worth 10 * 95 + 190 = 1140.
        float value = rank[p] - 5.0f * static_cast<float>(same);
        value = 10.0f * value + static_cast<float>(node->move.pointsGained);
        // An opponent's node carries on the sums of its parent, while the searching player's node
        // starts them afresh.
        if (node->parent && node->move.player != aiPlayer) {
            node->blockValue = node->parent->blockValue;
            node->pathValue = node->parent->pathValue;
        } else {
            node->blockValue = 0;
            node->pathValue = 0.0f;
        }
        if (node->depth > 0) {
            // The searching player's value moves into pathValue, where the opponents' nodes below
            // inherit it. An opponent who misses its goal raises blockValue instead, which is
            // added to the searching player's next move.
            if (p == aiPlayer) {
                node->pathValue = static_cast<float>(node->parent->blockValue) + value + node->pathValue;
                value = 0.0f;
            } else if (!node->move.reachesGoal) {
                node->blockValue++;
            }
        }
        value = node->pathValue + value;
        node->value = value;
        // Tells the parent that the player moving below it can reach its goal; GenerateChildren
        // then stops adding moves that miss it.
        if (node->parent && node->move.reachesGoal) node->parent->nextPlayerCanReachGoal = true;
        return value;
    }

    // Evaluates the node in any case, since its siblings and parent depend on the values set
    // there, and then decides whether to go deeper.
    bool ShouldExpand(Node* node) {
        const float value = Evaluate(node, node->move.player);
        if (node->parent && value >= node->parent->bestChildValue) node->parent->bestChildValue = value;
        bool stop = board->HasFinished(aiPlayer);
        // From depth 2 on, the searching player's own node must beat the best such value met so
        // far in the entire search, or it is not expanded.
        if (level.depthFactor > 0 && node->depth > 1 && node->move.player == aiPlayer) {
            if (value > bestValueSeen)
                bestValueSeen = value;
            else
                stop = true;
        }
        // A node already worse than a sibling is not followed further. CollectLeaves removes it
        // later.
        if (node->depth >= 2 && value < node->parent->bestChildValue) return false;
        return node->depth < maxDepth && !stop && !node->move.noPlayersLeft;
    }

    // Returns true for a node left without children on purpose; false reports a failed board or
    // graph operation, and the node is then dropped.
    bool Expand(Node* node) {
        if (!ShouldExpand(node)) return true;
        int next = node->move.player;
        for (;;) {
            // Takes the next player in turn who has not finished, wrapping round to 0. Coming back
            // to the mover means nobody else is left to answer.
            next = next + 1 < board->GetPlayerCount() ? next + 1 : 0;
            if (next == node->move.player) return true;
            if (!board->HasFinished(next)) break;
        }
        // An empty range: the minimum of 255 and maximum of 0 let the first length for a field
        // pass.
        for (auto& l : node->lengths) {
            l[0] = 255;
            l[1] = 0;
        }
        const int current = board->GetStackSlot();
        const int blocked = board->GetBlockedSlot();
        // A straight tile looks the same after a half turn, so two rotations cover it.
        const int rotations = board->GetStackTile()->tileType == TILE_STRAIGHT ? 2 : 4;
        // Starts behind the stack tile's slot and stops on returning to it, so that slot is never
        // tried. Both slot numbers stay valid during the loop because each push is undone.
        for (int slot = board->NextInsertSlot(current); slot != current; slot = board->NextInsertSlot(slot)) {
            if (slot == blocked) continue;
            for (int r = 0; r < rotations; ++r) {
                Move move;
                move.player = next;
                if (!ApplyShift(move, InsertSlotField(slot), r, false)) return false;
                const bool ok = GenerateChildren(node, move);
                // UndoShift stands first so that the push is taken back even when building the
                // children failed.
                if (!UndoShift(move) || !ok) return false;
            }
        }
        return true;
    }

    // Makes the walk, builds the subtree on the resulting board and takes the walk back. The
    // length counts tiles, so the steps are one fewer.
    bool MakeChild(Node* node, const Move& move, int field, int length, const std::vector<int>* path) {
        Move copy = move;
        if (!SetupMove(copy, field, length - 1, path)) return false;
        Node* child = Construct(node, copy, node->depth + 1);
        if (child->ok) {
            node->children.push_back(child);
            depthFlag[node->depth] = true;
        } else {
            delete child;
        }
        return UndoMove(copy);
    }

    // Adds the moves one push allows: to the goal if it is connected, otherwise to the nearest end
    // nodes, otherwise standing still. Returning true without a child is normal and means this
    // push offers nothing worth adding.
    bool GenerateChildren(Node* node, Move& move) {
        const int p = move.player;
        const int start = board->GetUniqueId(board->GetPlayerField(p));
        const int goal = board->GetUniqueId(board->GetCurrentGoalField(p));
        if (start < 0 || goal < 0) return false;
        int w = 0, h = 0;
        GRAPH_CELL* matrix = board->BuildGraphInput(w, h);
        if (!graph.Init(w, h, matrix, 4, true)) return false;
        graph.FindPaths(start, goal);
        truncated = truncated || graph.WasTruncated();
        const THINX_LEVEL& row = kThinxLevels[LevelOf(p)];
        const int goalField = board->GetCurrentGoalField(p);

        if (graph.IsFound()) {
            int L;
            if (row.pathLimit >= 81) {
                L = graph.GetLongestPathLength();
            } else if (row.pathLimit == -1) {
                // The draw comes before the check for more than 16 tiles, so a long path uses up a
                // random number as well. CompareTest relies on equal draws.
                L = TimerRandomRange(0, 1) == 1 ? graph.GetLongestPathLength()
                                                : graph.GetShortestPathLength();
                if (graph.GetLongestPathLength() > 16) L = graph.GetShortestPathLength();
            } else {
                L = graph.GetShortestPathLength();
                if (L > row.pathLimit) return true;
            }
            int* lens = node->lengths[goalField];
            // A target is tried again only with a length outside the range already seen. After 9
            // and 12, a length of 10 is skipped and 7 is tried.
            if (L < lens[0] || L > lens[1]) {
                if (L < lens[0]) lens[0] = L;
                if (L > lens[1]) lens[1] = L;
                std::vector<int> path;
                // Only the root's children can be played, so deeper nodes keep no path. The graph
                // is asked for something longer than L - 1.
                if (node->depth == 0) {
                    int len = L - 1;
                    int* ids = graph.GetNextLongerPath(len);
                    if (!ids) return false;
                    path.assign(ids, ids + len);
                    GRAPH::FreeIds(ids);
                }
                return MakeChild(node, move, goalField, L, node->depth == 0 ? &path : nullptr);
            }
            return true;
        }
        if (graph.HasPaths()) {
            if (node->nextPlayerCanReachGoal) return true;
            int count = 0;
            int* ends = graph.GetNearestEndNodes(count);
            std::vector<int> endList(ends, ends + count);
            GRAPH::FreeIds(ends);
            // The children's searches re-initialise the shared graph: everything this board's
            // end nodes need is taken from it first.
            struct End {
                int field, length;
                std::vector<int> path;
            };
            std::vector<End> todo;
            for (int e : endList) {
                int L;
                // Off the goal each step costs 2 points: with a limit of 81 or more the shortest
                // walk is taken, otherwise the longest, as far as the limit admits it.
                if (row.pathLimit >= 81) {
                    L = graph.GetShortestNearestLength(e);
                } else {
                    L = graph.GetLongestNearestLength(e);
                    if (row.pathLimit >= 0 && L > row.pathLimit) continue;
                }
                End end{board->FindFieldOfId(e), L, {}};
                if (node->depth == 0) {
                    int len = L - 1;
                    int* ids = graph.GetNextNearestPath(len, e);
                    if (!ids) return false;
                    end.path.assign(ids, ids + len);
                    GRAPH::FreeIds(ids);
                }
                todo.push_back(end);
            }
            for (End& end : todo) {
                int* lens = node->lengths[end.field];
                if (end.length < lens[0] || end.length > lens[1]) {
                    if (end.length < lens[0]) lens[0] = end.length;
                    if (end.length > lens[1]) lens[1] = end.length;
                    if (!MakeChild(node, move, end.field, end.length, node->depth == 0 ? &end.path : nullptr))
                        return false;
                }
            }
            return true;
        }
        if (node->nextPlayerCanReachGoal) return true;
        // Below the root, standing still is added only within the first round of active players
        // and only if no node at this depth has had a child yet.
        if (node->depth != 0 &&
            (node->depth >= board->CountActivePlayers(false, 5) || depthFlag[node->depth]))
            return true;
        Move stay = move;
        stay.startField = stay.targetField = board->GetPlayerField(p);
        stay.startId = stay.targetId = start;
        // The player stays put, so the board is unchanged and no UndoMove follows.
        Node* child = Construct(node, stay, node->depth + 1);
        if (child->ok) {
            node->children.push_back(child);
            depthFlag[node->depth] = true;
        } else {
            delete child;
        }
        return true;
    }

    // Removes the children that fell behind their best sibling and gathers the ends of what
    // remains. The root's children are all kept, since they are the candidates.
    void CollectLeaves(Node* node, int blocked) {
        for (size_t i = 0; i < node->children.size();) {
            Node* c = node->children[i];
            node->blockValue = blocked;
            if (node->parent && c->value < node->bestChildValue) {
                // The index stays where it is after a removal, because the next child has moved
                // into its place.
                delete c;
                node->children.erase(node->children.begin() + static_cast<long>(i));
                continue;
            }
            int b = blocked;
            // Counts, along the way down, the opponents' moves at which no goal could be reached.
            if (level.blockBonus && c->move.player != aiPlayer && !node->nextPlayerCanReachGoal)
                b = blocked + 1;
            CollectLeaves(c, b);
            ++i;
        }
        if (node->parent && node->children.empty()) leaves.push_back(node);
    }

    // Scores each leaf and keeps, in its ancestor at depth 1, the highest score found. That
    // ancestor is the move to be played, so most terms look at it and not at the leaf.
    void ScoreLeaves(Node* root) {
        leaves.clear();
        CollectLeaves(root, 0);
        const int active = board->CountActivePlayers(false, 5);
        for (Node* leaf : leaves) {
            Node* d1 = leaf;
            while (d1->depth > 1)
                d1 = d1->parent;
            const Move& m = d1->move;
            double e = static_cast<double>(m.pointsGained) + leaf->aiPlayerPoints + 99999.0;
            if (m.reachesGoal) {
                // Steps to the goal count extra only up to detourSteps. At pathLimit -1 the bonus
                // stays at 608 beyond 16 steps, which is 38 * 16.
                if (m.stepCount <= level.detourSteps) {
                    if (level.pathLimit == -1)
                        e += m.stepCount > 16 ? 608.0 : 38.0 * m.stepCount;
                    else
                        e += 38.0 * m.stepCount;
                }
                if (m.usesWand && level.pathLimit < 81) e += 100.0;
            }
            if (!m.reachesGoal && !root->nextPlayerCanReachGoal) {
                // Without a goal in reach, the middle limits favour long walks and the others
                // short ones: 4 steps add 18 * 8 = 144, while 15 steps take off 54.
                if (level.pathLimit >= 0 && level.pathLimit <= 80)
                    e += 38.0 * m.stepCount;
                else if (m.stepCount > 0)
                    e += 18.0 * (12 - m.stepCount);
            }
            if (level.blockBonus && !m.reachesGoal) {
                double b = board->GetGoalsLeft(aiPlayer) > 0 ? 250.0 : 500.0;
                if (active > 1) b = b / (active - 1);
                // Blocking counts less the deeper it lies. This is integer division: with 2 active
                // players, depth 3 divides by 1 and depth 4 by 2.
                if (leaf->depth > 1) b = b / ((leaf->depth - 1) / (active + 1) + 1);
                e += b * leaf->blockValue;
            }
            // Applies when the remaining opponent needs one more goal and can reach it after this
            // move. Outside the middle limits the whole base of 99999 is taken off, which puts the
            // move behind those that prevent it.
            if (leaf->move.player == aiPlayer && active < 3 && d1->nextPlayerCanReachGoal &&
                board->GetGoalsLeft(board->NextActivePlayer(aiPlayer)) == 1) {
                if (level.pathLimit >= 0 && level.pathLimit <= 80)
                    e -= m.pointsGained;
                else
                    e -= 99999.0;
            }
            if (d1->value < e) d1->value = static_cast<float>(e);
            if (root->value < e) root->value = static_cast<float>(e);
        }
    }

    // Picks at random among the root's children with the highest value, then may bend a goal walk
    // that exceeds detourSteps into another one.
    bool FinalMove(Node* root, Move& out) {
        if (root->children.empty()) return false;
        float best = root->children[0]->value;
        for (Node* c : root->children)
            best = c->value > best ? c->value : best;
        std::vector<Node*> top;
        for (Node* c : root->children)
            if (c->value == best) top.push_back(c);
        // A number is drawn even when only one candidate is left, so this step uses the same
        // amount of randomness each time.
        out = top[static_cast<size_t>(TimerRandomRange(0, static_cast<int>(top.size()) - 1))]->move;
        if (!level.detour || out.stepCount <= level.detourSteps || out.usesWand) return true;
        Move shift;
        shift.player = out.player;
        // The tree has undone its pushes, so the chosen one is repeated before the graph is
        // rebuilt for the detour.
        if (!ApplyShift(shift, out.stackField, out.rotations, true)) return true;
        int w = 0, h = 0;
        graph.Init(w, h, board->BuildGraphInput(w, h), 4, true);
        std::vector<int> ids(out.path.begin(), out.path.begin() + out.stepCount + 1);
        // DetourFrom changes the ids in place and reports the new number in count, so the buffer
        // is enlarged beforehand and cut to size afterwards.
        ids.resize(MAX_PATH_LEN + 2);
        int count = out.stepCount + 1;
        if (graph.DetourFrom(ids.data(), level.detourSteps, count)) {
            // RebuildWalk
            Move bent = out;
            // SetupMove only ever sets these flags, so the values of the copied move must be
            // cleared before it runs again.
            bent.reachesGoal = bent.noPlayersLeft = bent.usesWand = false;
            bent.wandDirection = 0;
            bent.wandField = -1;
            bent.lostPath = true;
            ids.resize(static_cast<size_t>(count));
            if (SetupMove(bent, board->FindFieldOfId(ids[static_cast<size_t>(count) - 1]), count - 1, &ids) &&
                UndoMove(bent))
                out = bent;
        }
        UndoShift(shift);
        return true;
    }
};

} // namespace

// Works on its own copy, so the caller's board is untouched. The clock is not: the draws made here
// move it on.
Result Search(const BASEMAP& source, int level) {
    Result r;
    BASEMAP copy(source);
    Searcher s;
    s.board = &copy;
    s.aiPlayer = copy.GetCurrentPlayer();
    s.level = kThinxLevels[(level >= 0 && level <= 4) ? level : 2];
    const int active = copy.CountActivePlayers(false, 5);
    // With more than two active players only the searching player's own move is looked at. Two
    // players with a depthFactor of 1 give 2 * 1 + 1 = 3 levels.
    s.maxDepth = active > 2 ? 1 : active * s.level.depthFactor + 1;
    Move dummy;
    // The dummy move belongs to the player before the searching one, so that Expand moves on to
    // the searching player. With 4 players and player 0 searching, it is player 3.
    dummy.player = s.aiPlayer == 0 ? copy.GetPlayerCount() - 1 : s.aiPlayer - 1;
    Node* root = s.Construct(nullptr, dummy, 0);
    if (root->ok) {
        s.ScoreLeaves(root);
        for (Node* c : root->children) {
            // Copied out before the root is deleted; the order is that of creation, which
            // CompareTest compares.
            r.candidates.push_back(c->move);
            r.values.push_back(c->value);
        }
        r.found = s.FinalMove(root, r.move);
    }
    r.nodes = s.nodes;
    r.graphTruncated = s.truncated;
    delete root;
    return r;
}

} // namespace thinxref
