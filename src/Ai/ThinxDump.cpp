// The search's diagnostic dumps to the log (log level 128): the decision tree, a node's children
// and every node's values and move.
#include "Ai/Thinx.h"

#include <cstdio>

#include "Base/LogSys.h"

namespace {

// A move of stepCount steps holds stepCount + 1 ids, start first, so two steps print as "PATH:
// 005->006->013".
void DumpPath(const THINX_MOVE& m) {
    if (!m.path) {
        LogTrace("PATH: IS EMPTY");
        return;
    }
    // The prefix takes 6 characters and a three-digit id with its arrow takes 5, so 6 per id
    // leaves room to spare.
    char line[16 + 6 * (MAX_PATH_LEN + 2)];
    size_t used = static_cast<size_t>(std::snprintf(line, sizeof line, "PATH: "));
    const int n = m.stepCount + 1;
    // snprintf returns the length it wanted to write, so used can pass the end of the buffer once
    // text is cut. The loop test must come first, or sizeof line - used would wrap to a huge size.
    for (int i = 0; i < n && used < sizeof line; ++i)
        used += static_cast<size_t>(
            std::snprintf(line + used, sizeof line - used, i + 1 < n ? "%03d->" : "%03d", m.path[i]));
    LogText(nullptr, LOG_TRACE, line);
}

} // namespace

// Prints a parent before its children. With bestOnly the float comparison is exact, so children
// tied for the best value are all followed, not just the first.
void THINX_SEARCH::DumpNode(const THINX_NODE* node, bool bestOnly) const {
    DumpNodeLines(node);
    for (const THINX_NODE* c = node->firstChild; c; c = c->next)
        if (!bestOnly || c->value == node->bestChildValue) DumpNode(c, bestOnly);
}

void THINX_SEARCH::DumpNodeLines(const THINX_NODE* node) const {
    // The same amount is taken back at the end, so an early return in between would leave later
    // log lines indented.
    LogIndent(node->depth * 2);
    if (node->parent) LogTrace("|");
    LogTrace(" - [%d] VALUE = %.2f", node->depth, static_cast<double>(node->value));
    LogTrace("       PATH VALUE = %.2f", static_cast<double>(node->pathValue));
    LogTrace("       BLOCK VALUE = %d", node->blockValue);
    LogTrace("       AI PLAYER POINTS = %d", node->aiPlayerPoints);
    LogTrace("       NEXT PLAYER CAN REACH GOAL = %s", node->nextPlayerCanReachGoal ? "YES" : "NO");
    LogTrace("       BEST CHILD VALUE = %.2f", static_cast<double>(node->bestChildValue));
    const THINX_MOVE& m = node->move;
    LogTrace("STACK TILE was ROTATED %02d times and moved from FIELD[%03d] to FIELD[%03d] to SHIFT CORVELLAN",
             m.rotations, m.formerStackField, m.stackField);
    // Stays empty without the wand, so its %s below adds nothing.
    char wand[80] = "";
    if (m.usesWand)
        std::snprintf(wand, sizeof wand, " and use MAGIC WAND on field %03d for direction %d", m.wandField,
                      m.wandDirection);
    LogTrace("PLAYER %02d ( AI_LEVEL %d ) moved from FIELD-ID[%03d] to FIELD-ID[%03d] in %02d STEPS%s%s%s",
             m.player, board_ ? board_->GetAILevel(m.player) : 0, m.startId, m.targetId, m.stepCount,
             m.reachesGoal ? " to REACHED GOAL" : "", wand, m.lostPath ? " -> LOST PATH!!!" : "");
    DumpPath(m);
    LogUnindent(node->depth * 2);
}

void THINX_SEARCH::DumpTree(const THINX_NODE* root, bool bestOnly) const {
    LogTrace(" ");
    LogTrace("=====================");
    LogTrace("THINX::DECISION-TREE:");
    LogTrace("=====================");
    if (root) DumpNode(root, bestOnly);
}

// Prints the direct children only, without descending further.
void THINX_SEARCH::DumpChildren(const THINX_NODE* node) const {
    if (!node) return;
    LogTrace("THINX::CHILDS OF NODE DEPTH[%02d]:", node->depth);
    LogTrace("==================================");
    for (const THINX_NODE* c = node->firstChild; c; c = c->next)
        DumpNodeLines(c);
}
