// The two-dimensional transient: the device followed in time over the deck's
// time segments, with bias and light waveforms, by implicit time steps.
//
// One step solves a linear Poisson equation for the new potential with the
// space charge of the previous time level (the matrix is the same at every
// step, so it is factorised once and the factors are kept), then the hole
// and the electron continuity equations by the trapezoidal rule in Slotboom
// variables referred to the previous potential, each with an inner
// fixed-point iteration on its quasi-Fermi level. The terminal currents are
// the flux rows of the contact nodes; they carry no displacement current.
#pragma once

#include <string>
#include <vector>

#include "common/array.hpp"

namespace semitri {

struct Simulation;
struct Settings;

// The segment driver, called once after the sweeps: segments, waveforms,
// ".timesum.timeiv" rows, console lines and snapshots.
void transientsolve(Simulation& sim);

// Allocates the step state and takes the start values of the transient
// from the present state (contact voltages, frozen trap charge).
void start_transient_state(Simulation& sim);

// The waveform of segment k at time t (s): the contact value (prev when the
// code drives no value) and the light scale (unchanged for codes 1 to 3 and
// unknown codes). Returns true for the dark code 4.
bool segment_waveform(const Settings& s, int k, double t, double prev, double& value,
                      double& lightscale);

// The spacing of the doubles at the time t (s): a step below half of it
// leaves t + dt at t.
double resolution_step(double t);

// The piece of a snapshot name for snapshot n at time t: n and t as
// "(Ik,'.',ES11.5)" with k the digits of n (1 to 4), trailing blanks
// removed; "3.2.50000E-09" for the third snapshot at 2.5e-9 s.
std::string snapshot_piece(int n, double t);

// The region (and window) sums of the present time level.
void sumregions(Simulation& sim);

// One implicit time step; istep counts from 1 over the whole transient (1
// factorises the Poisson matrix).
void timesolve(Simulation& sim, int istep);
// The Poisson part of a step alone (fill, system 81 at istep 1, system 82).
void timepoisson(Simulation& sim, int istep);
// The Poisson equation iterated by residual corrections (system 1) until
// the largest correction is at most 1e-6 eV.
void timepoisson2(Simulation& sim, int istep);

// Poisson system of a time step: the stiffness (built and saved at istep 1,
// restored later), the previous level's space charge, the type-11 edge
// source and the contact rows at the new contact voltages.
void fillpoissontime(Simulation& sim, int istep);
void setcontactpoissontime(Simulation& sim, int istep);

// The recombination laws of every node at the present (previous-level)
// state, kept for the continuity fills of the step.
void freeze_recombination(Simulation& sim);
// The load part of the net recombination at node i for carrier 1 or 2
// (-K ni^2 of the active laws less the optical generation), with the node's
// rate records; from the frozen laws.
double calculaterecombtime(Simulation& sim, int i, int carrier);

// Continuity systems of one time level. mode 1: M + (dt/2) K with the
// contact rows; mode 2: M - dt K; any other mode: M - (dt/2) K. K (flux and
// implicit recombination) stays in val2, the load in rhsload, the lumped
// mass in timematval. pot and the shifts are the level's potential and
// landscape shifts.
void fillddntime(Simulation& sim, int mode, const Array1<double>& pot,
                 const Array1<double>& shift);
void fillddptime(Simulation& sim, int mode, const Array1<double>& pot,
                 const Array1<double>& shifthh, const Array1<double>& shiftlh);
void setcontactddntime(Simulation& sim, int mode);
void setcontactddptime(Simulation& sim, int mode);

// The continuity steps of a time step (electrons, holes): old level once,
// then inner passes of the new level until the quasi-Fermi level moves by at
// most timeinnertol; the carrier's six terminal currents in A.
void ddtimesolve(Simulation& sim, int istep);
void ddtimesolvehole(Simulation& sim, int istep);

// Terminal currents of the last present-level fill, Slotboom factors referred
// to phi, as carrier fluxes per second and unit depth.
void contactcurrentntime(Simulation& sim, const Array1<double>& phi);
void contactcurrentptime(Simulation& sim, const Array1<double>& phi);

// The longest time step for which the explicit space charge of the Poisson
// step is stable: twice the shortest dielectric relaxation time
// eps / (q (n mu_n + p mu_p)) over the triangles, from the node densities
// in place and the triangle mobilities (s); infinity when nothing conducts.
double explicit_charge_limit(Simulation& sim);

// The lines that set the present segment's time step against the stability
// limit of the explicit space charge, for the messages of a step that
// fails (a second line with the remedy when the step exceeds the limit).
std::vector<std::string> charge_limit_lines(Simulation& sim);

// Terminal family of a contact code in the transient: 1 source, 2 drain,
// 3 gate, 4 base, 5 reference, 6 other, 0 none. Codes 27, 37 and 47 count
// with the gate, source and drain, as their Poisson and continuity rows do.
int transient_contact_family(int code);

}  // namespace semitri
