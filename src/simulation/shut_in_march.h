// The marched shut-in: the model's own test, injection at unit rate for
// injectionDuration and shut-in after it, with the wellbore pressure that
// test really has (rising during injection, falling after shut-in).
//
// The host's marches give the response to a constant unit rate; a host
// turns it into a fall-off by superposition, p(T) - p(T + dt) + p(dt).
// That is exact only for a linear system, and a closing fracture's storage
// is not linear: after closure the superposed fall-off can rise again.
// Here the rate change enters by superposition, which is exact, and only
// the storage's change is marched in time.
//
// Formulation. The wellbore and fracture store C(t) dp/dt of the surface
// rate q(t); the reservoir sees the rest. Split C = C_open + dC(t), with
// C_open the open fracture's storage with the wellbore's. Moving dC dp/dt
// to the rate side leaves a system with constant storage C_open, whose
// unit-rate response p_open(t) is the Laplace-space solution with storage
// C_open, inverted. By Duhamel's principle
//   p(t) = p_lin(t) - int_0^t dC(tau) p'(tau) p_open'(t - tau) dtau,
//   p_lin(t) = p_open(t) - p_open(t - T)   (the second term for t > T),
// p_lin being the constant-storage injection and shut-in, exact at any
// time. With dC and dp/dt constant over each interval k (t_{k-1}, t_k):
//   p_n = p_lin(t_n) - H_n - dC_n (p_n - p_{n-1}) g_n,
//   H_n = sum_{k<n} dC_k (p_k - p_{k-1}) [p_open(t_n - t_{k-1}) - p_open(t_n - t_k)] / (t_k - t_{k-1}),
//   g_n = p_open(t_n - t_{n-1}) / (t_n - t_{n-1}),
// solved for p_n as (p_{n-1} dC_n g_n - H_n + p_lin(t_n)) / (1 + dC_n g_n).
// dC is zero until closure, so p = p_lin exactly before it; after it the
// convolved term is a correction of the pressure's own size, not the
// difference of two terms a hundred times larger (which marching the whole
// storage against the response without storage would be).
//
// Reference storage. The same holds with any constant reference C_r in
// place of C_open (p_lin and the kernel then with storage C_r, dC = C -
// C_r), and the open reference stops working where the storage falls far
// below it within a step or two: the open kernel forgets the past too
// slowly for the closed fracture, and the pressure after a full closure
// oscillated (from 72 % of the shut-in pressure to 19 %, 47 %, 20 %, ...
// with storage at 0.2 % of the open value). So each step takes the open
// reference while its interval's storage is at least half the open one,
// and otherwise the largest of C_open / 4^j (j = 1..16) at or below that
// storage; the whole history is convolved against the step's reference,
// each reference's equal-step responses inverted once (the open ones and
// the last two others kept). With dC >= 0 the step update is a weighted
// mean of p_{n-1} and the convolved pressure and cannot overshoot.
//
// The storage of each interval is taken at that interval's own time (its
// midpoint) and pressure (its mean), as for any pressure-dependent
// storage, and fixed once the interval is marched: the history is a plain
// convolution with one storage evaluation per interval. The current
// interval's mean pressure is predicted from p_lin's known change and the
// correction's last change.
//
// Closure. By time (closure models 1 to 4) the fracture's storage is
// dropped at the end of injection, as in the host's marches (without their
// margin of 1e-6 in model time, which on short tests is a large part of a
// step). By pressure
// (closure model 5) the storage follows the fracture's section area
// (closedFractureStorage) at a net pressure lowered by the fall of the
// wellbore pressure below its value at the closure time (p_lin there,
// exact); until the closure time the fracture is open. The storage's
// section areas and their slope are interpolated between net pressures on
// a grid (fracture/area_grid.h; closedFractureStorageOnGrid): one storage
// per interval at a new pressure made the section areas most of the run's
// cost, and the interpolation moves no row by more than 1e-6 of the
// shut-in pressure. With closure model
// 0 the storage is the fracture's, constant, as in the host's injection
// rows, and the run is p_lin itself.
//
// Times. The equal steps of the control file (stepsPerInjection per
// injection, falloffPeriods injection lengths after shut-in) are n h, so
// every equal-step kernel is one of p_r(j h), inverted once per step and
// reference; the stepsPerInjection geometric tail steps to
// simulationEndTime invert p_r at their distance from every earlier record
// time (from the first changed interval on, with the open reference). Every value is
// inverted (Stehfest, stehfestTerms terms); the calibration fits and the
// inversion thresholds serve the host's marches only. The table gets the
// same rows as the host's run of the same controls, values the pressure
// on min(fracture height, thickness) per unit rate during injection.
#pragma once

#include "datafiles/problems.h"
#include "state/model_state.h"

namespace quenlor {

// What the marched shut-in needs beyond the run's requirements: a single
// pass (the whole injection, fall-off and tail). Reports a problem and
// returns false for several passes. As in the host's passes, no pass or a
// spacing mode other than equal steps runs nothing.
bool checkShutInRequirements(const ModelState& state, const char* controlPath, ProblemSink& problems);

// Marches the shut-in and appends its rows to the (restarted) table.
void shutInMarch(ModelState& state);

// The open fracture's storage with the wellbore's, for the closure model
// of the controls: the storage the marches give an open fracture.
double openStorage(const ModelState& state);

}  // namespace quenlor
