#include "fracture/area_grid.h"

#include <cmath>
#include <initializer_list>

#include "fracture/section_area.h"

namespace quenlor {

namespace {

constexpr int kStencil = 6;
// Below this range there is nothing to interpolate over (the net pressure
// at its floor from the closure start on).
constexpr double kShortestRange = 1e-4;
constexpr int kUnevaluated = -1;
// 1 / prod over b != a of (a - b), the six-point stencil's denominators.
constexpr double kReciprocalDenominator[kStencil] = {-1.0 / 120.0, 1.0 / 24.0,  -1.0 / 12.0,
                                                     1.0 / 12.0,   -1.0 / 24.0, 1.0 / 120.0};

double nodePressure(const SectionAreaGrid& g, int i) {
    return i == g.panels ? g.high : g.low + (g.high - g.low) * i / g.panels;
}

void layOut(SectionAreaGrid& g, double low, double high) {
    g.ready = true;
    g.low = low;
    g.high = high;
    g.panels = 0;
    const double range = high - low;
    if (!(range >= kShortestRange)) return;
    const double panels = std::ceil(range / kAreaGridSpacing);
    g.panels = panels < kStencil - 1 ? kStencil - 1 : static_cast<int>(panels);
    if (g.panels > SectionAreaGrid::kMaxPanels) g.panels = SectionAreaGrid::kMaxPanels;
    for (int i = 0; i <= g.panels; ++i) g.branches[i] = kUnevaluated;
}

// Node i's branches, its area evaluated first if need be.
int nodeBranches(ModelState& s, int i) {
    SectionAreaGrid& g = s.areaGrid;
    if (g.branches[i] == kUnevaluated) {
        unsigned branches = 0;
        g.area[i] = fractureSectionArea(s, nodePressure(g, i), &branches);
        g.branches[i] = static_cast<int>(branches);
    }
    return g.branches[i];
}

// Whether nodes first..first+5 all took these branches.
bool stencilOnBranches(ModelState& s, int first, int branches) {
    for (int i = first; i < first + kStencil; ++i)
        if (nodeBranches(s, i) != branches) return false;
    return true;
}

// The first node of a stencil that holds the panel and stays on its
// branches: the centred one (the panel its third), then one node further
// off-centre at a time; -1 when none does.
int stencilFor(ModelState& s, int panel, int branches) {
    const int panels = s.areaGrid.panels;
    const int lowest = panel - (kStencil - 2) < 0 ? 0 : panel - (kStencil - 2);
    const int highest = panel > panels - (kStencil - 1) ? panels - (kStencil - 1) : panel;
    const int centred = panel - (kStencil / 2 - 1);
    for (int offset = 0; offset < kStencil; ++offset) {
        for (int side : {1, -1}) {
            if (offset == 0 && side == -1) continue;
            const int first = centred + side * offset;
            if (first >= lowest && first <= highest && stencilOnBranches(s, first, branches)) return first;
        }
    }
    return -1;
}

}  // namespace

void resetAreaGrid(SectionAreaGrid& grid) { grid.ready = false; }

bool interpolateAreaAndSlope(ModelState& s, double p, double low, double high, AreaAndSlope& out) {
    SectionAreaGrid& g = s.areaGrid;
    if (!g.ready) layOut(g, low, high);
    if (g.panels == 0 || !(p >= g.low && p <= g.high)) return false;
    const double spacing = (g.high - g.low) / g.panels;
    const double position = (p - g.low) / spacing;  // in panels from the low end
    const int panel = position < g.panels - 1 ? static_cast<int>(position) : g.panels - 1;
    const int branches = nodeBranches(s, panel);
    if (nodeBranches(s, panel + 1) != branches) return false;
    const int first = stencilFor(s, panel, branches);
    if (first < 0) return false;
    // Lagrange weights of the nodes at 0..5, w_a(t) = prod over b != a of
    // (t - b) / (a - b), and their derivatives, from the products of the
    // factors t - b before and after each node.
    const double t = position - first;
    double factor[kStencil], before[kStencil + 1], after[kStencil + 1];
    double beforeSlope[kStencil + 1], afterSlope[kStencil + 1];
    before[0] = 1.0;
    beforeSlope[0] = 0.0;
    for (int b = 0; b < kStencil; ++b) {
        factor[b] = t - b;
        before[b + 1] = before[b] * factor[b];
        beforeSlope[b + 1] = beforeSlope[b] * factor[b] + before[b];
    }
    after[kStencil] = 1.0;
    afterSlope[kStencil] = 0.0;
    for (int b = kStencil - 1; b >= 0; --b) {
        after[b] = after[b + 1] * factor[b];
        afterSlope[b] = afterSlope[b + 1] * factor[b] + after[b + 1];
    }
    double area = 0.0, slope = 0.0;
    for (int a = 0; a < kStencil; ++a) {
        const double w = before[a] * after[a + 1] * kReciprocalDenominator[a];
        const double dw = (beforeSlope[a] * after[a + 1] + before[a] * afterSlope[a + 1]) * kReciprocalDenominator[a];
        area += w * g.area[first + a];
        slope += dw * g.area[first + a];
    }
    out = {area, slope / spacing};
    return true;
}

}  // namespace quenlor
