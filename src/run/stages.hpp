// The stages of a run that the main sequence calls, in their order, each
// working on the shared run data.
#pragma once

#include <istream>
#include <string>

namespace semitri {

struct Simulation;

void readpar(Simulation& sim, const std::string& deckname);  // the deck
// The card loop and end-of-deck steps over an open deck (readpar without
// the opening).
void read_deck(Simulation& sim, std::istream& in);
void fermiintegrandload(Simulation& sim);   // Fermi-integral table
void gausstrapload(Simulation& sim);        // Gaussian trap table
void meshgeneration(Simulation& sim);       // structured mesh generator
void loadgmshmesh(Simulation& sim);         // gmsh import
void readsetmesh(Simulation& sim);          // "Set mesh" file
void setquadrature(Simulation& sim, int code);  // triangle quadrature rule
void loadparameter(Simulation& sim);        // material parameters on the mesh
void calculatearea(Simulation& sim);        // element geometry
void initialtotalmatrix(Simulation& sim);   // sparsity pattern and systems
void setflbp(Simulation& sim);              // boundary-node index
void cavitysolve(Simulation& sim);          // cavity modes
void heatsweep(Simulation& sim);            // heat-only power sweep
void biassweep(Simulation& sim);            // the bias sweep

// Result and mesh files by mode (-3: outfilename ".tri" and ".msh.set";
// -2: "Exam-mesh.tri.set" and "Exam-mesh.msh.set"; others: bias-point files).
void writeresults(Simulation& sim, int mode, double value, double vg, double vs,
                  double vd, int loop);
// The bias-point files of a snapshot (step >= 1) as writeresults writes
// them, formatted and written by the writer thread from a copy of the state
// while the caller goes on; the next writeresults waits for it.
void write_snapshot(Simulation& sim, int step, double error, double vg, double vs, double vd,
                    int loop);

}  // namespace semitri
