// The section areas of the closed fracture's storage, interpolated between
// net pressures on a grid, for the marched shut-in.
//
// The storage after closure (closure_storage.h) takes at its net pressure
// p the section area A(p) and its slope by central differences,
// (A(p + h) - A(p - h)) / 2h with h = 1e-6: three section areas, each a
// tip solve and four quadratures. The marched shut-in asks for it once per
// interval at a new pressure, and those evaluations were most of its cost.
// Here A is evaluated at the nodes of a uniform grid from the area floor to
// the closure-start net pressure (at most kAreaGridSpacing apart; only the
// nodes a run reaches, on first need), and A and its slope at p are the
// six-point Lagrange interpolant through the nodes around p and its
// derivative, the stencil centred on p's panel where the grid allows.
//
// Why the slope is the interpolant's derivative. A as evaluated is smooth
// to about 1e-9 of itself within a branch (the quadrature's and the tip
// solver's stopping rules), and the central difference over 2e-6 turns
// those steps into rare spikes of the slope (1e-4 of it where p +- h
// straddles one); interpolating such slopes spread a spike over six panels.
// The derivative of the interpolated areas has no spikes, and costs one
// area per node instead of three.
//
// A bends or jumps between branches of its evaluation (section_area.h: a
// clamped interface position, the pinned tip). A node records the branches
// it took; p's panel is interpolated only when its two nodes and all six
// nodes of a stencil holding it took the same branches, and is otherwise
// evaluated directly.
//
// Error: the interpolation's truncation error falls as the spacing's fifth
// power (measured on a 10 ft layer, the catalogue case with the most
// curved areas: a marched fall-off 3.9e-6 of the shut-in pressure away
// from the evaluated one at a spacing of 0.01, 1.1e-7 at 0.005, within the
// areas' own roughness at 0.0025); docs/model.md has the effect on every
// catalogue case against the discretisation error.
#pragma once

#include "state/model_state.h"

namespace quenlor {

// The largest distance between nodes, in net pressure over S2 (net
// pressures run from the floor 0.001 to at most 0.99).
inline constexpr double kAreaGridSpacing = 0.0025;

struct AreaAndSlope {
    double area;
    double slope;
};

// Forgets the nodes: the next lookup lays the grid out again (a new run,
// new groups).
void resetAreaGrid(SectionAreaGrid& grid);

// The area and slope at p, interpolated on the grid over [low, high]
// (laid out on the first lookup after a reset). False where p must be
// evaluated directly: outside the grid, a range too short for a grid, or
// branches that differ around p.
bool interpolateAreaAndSlope(ModelState& state, double p, double low, double high, AreaAndSlope& out);

}  // namespace quenlor
