// The cross-section Schrodinger outputs of a converged bias point: on every
// cross-section line the electron, heavy-hole and light-hole states, their
// densities, sheet density and electron-hole overlaps, the luminescence and
// gain spectra, the lateral field export and the summary.
#pragma once

#include <string>

namespace semitri {

struct Simulation;

// The bias part of the names of these files: "vd", "vg", "vs" each followed
// by the voltage with two decimals (vd0.50vg1.00vs0.00). A voltage is
// written in as many columns as it needs, so the tag never holds asterisks
// and is never cut.
std::string xsecbiastag(double vd, double vg, double vs);

// Writes every file of the bias point (outfilename "." xsecbiastag suffix,
// and ".1DPLpeak" appended) and rewrites qdens from the electron states of
// the lines. A reference point schrodnpar(3) outside the line stops the run
// before any file is opened.
void crosssectionschrod(Simulation& sim, double vg, double vs, double vd);

}  // namespace semitri
