/*
 * Turns the GUI object tree into a flat list of clickable rectangles and picks among them by
 * position. Targets walks the tree from the modal object or the top, adding up parent offsets to
 * get screen positions, and either returns the rows of an open combo box or collects controls and
 * drops the covered ones. TargetAt, Nearest and Step then work on that list alone and return
 * indices into it, so an index means nothing once the list has been built again. DrawFocus paints
 * the marker around one target.
 */
#include "Gui/GuiNavigator.h"

#include "Gfx/Osgfx.h"
#include "Gui/GuiControls.h"
#include "Gui/GuiObject.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace gui {

namespace {

bool Usable(const GUI_OBJECT* o) {
    return o->IsVisible() && !o->IsDisabled();
}

// The rows of a list that are on show.
void AddRows(const GUI_LIST* list, int16_t ax, int16_t ay, std::vector<Target>* out) {
    const int16_t lh = list->ItemHeight();
    if (lh <= 0 || list->Count() == 0) return;
    const int first = list->ScrollPosition();
    // Whole rows only, but at least one: a height of 50 with rows of 12 gives 4, and a list lower
    // than one row still gives 1.
    const int shown = std::max(1, list->height / lh);
    const int16_t w =
        static_cast<int16_t>(list->width - (list->bar != nullptr && list->bar->IsVisible() ? 16 : 0));
    // The item keeps its index in the list while y counts from the first row on show: with first =
    // 5 and lh = 12, item 7 lies at ay + 24.
    for (int i = first; i < list->Count() && i < first + shown; ++i)
        out->push_back(Target{ax, static_cast<int16_t>(ay + (i - first) * lh), w, lh,
                              const_cast<GUI_LIST*>(list), static_cast<int16_t>(i)});
}

// A frame drawn over others: what lies under it takes no clicks where it is covered.
struct Cover {
    int order;
    int16_t x, y, w, h;
};

struct Collector {
    std::vector<Target> targets;
    std::vector<int> orders; // per target: when its control is drawn
    std::vector<Cover> covers;
    int order = 0;

    void Visit(const GUI_OBJECT* o, int16_t parentX, int16_t parentY) {
        // A hidden or disabled object takes its whole subtree with it, and such a frame covers
        // nothing either.
        if (!Usable(o)) return;
        const auto ax = static_cast<int16_t>(parentX + o->x), ay = static_cast<int16_t>(parentY + o->y);
        // Numbered before the children, so a frame's own controls get higher numbers than the
        // frame and are not covered by it.
        const int mine = order++;
        switch (o->type) {
        case GUI_TYPE_BUTTON:
        case GUI_TYPE_INPUTBOX:
        case GUI_TYPE_COMBOBOX:
            targets.push_back(Target{ax, ay, o->width, o->height, const_cast<GUI_OBJECT*>(o), -1});
            break;
        case GUI_TYPE_LIST:
            AddRows(static_cast<const GUI_LIST*>(o), ax, ay, &targets);
            break;
        case GUI_TYPE_FRAME:
            covers.push_back(Cover{mine, ax, ay, o->width, o->height});
            break;
        default:
            break;
        }
        // Fills in the order for just the targets added above, which may be none or, for a list,
        // several; this keeps orders parallel to targets, as Uncovered needs.
        orders.resize(targets.size(), mine);
        if (o->type == GUI_TYPE_COMBOBOX) return; // its list is a target only while it is open
        for (const GUI_OBJECT* c : o->Children())
            Visit(c, ax, ay);
    }

    // The targets no frame drawn later covers (at their centre).
    std::vector<Target> Uncovered() const {
        std::vector<Target> out;
        for (size_t i = 0; i < targets.size(); ++i) {
            const Target& t = targets[i];
            bool covered = false;
            for (const Cover& c : covers)
                covered = covered || (c.order > orders[i] && t.CentreX() >= c.x && t.CentreX() < c.x + c.w &&
                                      t.CentreY() >= c.y && t.CentreY() < c.y + c.h);
            if (!covered) out.push_back(t);
        }
        return out;
    }
};

// An open combo box below o, and where its list lies.
const GUI_COMBOBOX* OpenCombobox(const GUI_OBJECT* o, int16_t parentX, int16_t parentY, int16_t* lx,
                                 int16_t* ly) {
    if (!Usable(o)) return nullptr;
    const auto ax = static_cast<int16_t>(parentX + o->x), ay = static_cast<int16_t>(parentY + o->y);
    if (o->type == GUI_TYPE_COMBOBOX) {
        const auto* box = static_cast<const GUI_COMBOBOX*>(o);
        if (box->IsOpen()) {
            *lx = static_cast<int16_t>(ax + box->list->x);
            *ly = static_cast<int16_t>(ay + box->list->y);
            return box;
        }
        return nullptr;
    }
    for (const GUI_OBJECT* c : o->Children())
        if (const GUI_COMBOBOX* box = OpenCombobox(c, ax, ay, lx, ly)) return box;
    return nullptr;
}

} // namespace

std::vector<Target> Targets(const GUI_CONTROL& control) {
    std::vector<Target> out;
    const GUI_OBJECT* root = control.modal != nullptr ? control.modal : control.top;
    if (root == nullptr) return out;
    int16_t lx = 0, ly = 0;
    // lx and ly are set only when a box is found. The rows skip the cover test, since nothing else
    // is offered while the list is open.
    if (const GUI_COMBOBOX* box = OpenCombobox(root, 0, 0, &lx, &ly)) {
        AddRows(box->list, lx, ly, &out);
        return out;
    }
    Collector c;
    c.Visit(root, 0, 0);
    return c.Uncovered();
}

int TargetAt(const std::vector<Target>& targets, int x, int y) {
    for (int i = static_cast<int>(targets.size()) - 1; i >= 0; --i)
        if (targets[static_cast<size_t>(i)].Contains(x, y)) return i;
    return -1;
}

int Nearest(const std::vector<Target>& targets, int x, int y) {
    int best = -1;
    long bestDistance = std::numeric_limits<long>::max();
    for (size_t i = 0; i < targets.size(); ++i) {
        const long ddx = targets[i].CentreX() - x, ddy = targets[i].CentreY() - y;
        const long d = ddx * ddx + ddy * ddy;
        // Strictly less, so of two equally near targets the earlier one in the list wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int Step(const std::vector<Target>& targets, int x, int y, int dx, int dy) {
    const int current = TargetAt(targets, x, y);
    // Where the step starts: the target there (its centre, and its edges), else the point.
    Target from{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, nullptr, -1};
    if (current >= 0) from = targets[static_cast<size_t>(current)];
    const int ox = current >= 0 ? from.CentreX() : x, oy = current >= 0 ? from.CentreY() : y;
    int best = -1;
    long bestScore = std::numeric_limits<long>::max();
    for (size_t i = 0; i < targets.size(); ++i) {
        if (static_cast<int>(i) == current) continue;
        const Target& t = targets[i];
        // Ahead means beyond the edge of where the step starts, so that a column of staggered
        // buttons is not taken for the next one to the side.
        const bool ahead = dx > 0   ? t.CentreX() > from.x + from.w
                           : dx < 0 ? t.CentreX() < from.x
                           : dy > 0 ? t.CentreY() > from.y + from.h
                                    : t.CentreY() < from.y;
        if (!ahead) continue;
        const long along = dx != 0 ? std::labs(t.CentreX() - ox) : std::labs(t.CentreY() - oy);
        const long across = dx != 0 ? std::labs(t.CentreY() - oy) : std::labs(t.CentreX() - ox);
        // From a centre at (50, 50) going right, a target centred at (150, 50) scores 100 and one
        // at (90, 90) scores 40 + 2 * 40 = 120, so the one straight ahead wins although the other
        // is closer.
        const long score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    // Only a start off all targets falls back to the nearest; from a target with nothing ahead the
    // result stays -1.
    if (best < 0 && current < 0) best = Nearest(targets, x, y);
    return best;
}

void DrawFocus(OSGFX* surface, const Target& t, uint32_t colour) {
    if (surface == nullptr) return;
    // Three pixels out with bars two thick leaves a gap of one pixel between the frame and the
    // target, unless clipping moves an edge.
    const int x0 = std::max(0, t.x - 3), y0 = std::max(0, t.y - 3);
    const int x1 = std::min<int>(surface->width, t.x + t.w + 3),
              y1 = std::min<int>(surface->height, t.y + t.h + 3);
    // Below four pixels the opposite bars would overlap and the side bars get a negative height;
    // this also drops targets wholly off the surface.
    if (x1 - x0 < 4 || y1 - y0 < 4) return;
    auto fill = [&](int x, int y, int w, int h) {
        surface->DirectFill(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                            static_cast<int16_t>(h), colour);
    };
    fill(x0, y0, x1 - x0, 2);
    fill(x0, y1 - 2, x1 - x0, 2);
    // The side bars run between the top and bottom ones, so no corner is filled twice: a frame 20
    // high has sides of 16.
    fill(x0, y0 + 2, 2, y1 - y0 - 4);
    fill(x1 - 2, y0 + 2, 2, y1 - y0 - 4);
}

} // namespace gui
