// The contact rows of the Poisson system: every node of a contact object is
// held at the contact's band edge above its Fermi level, less the applied
// voltage and vshift (a Dirichlet row), and its column is moved to the
// right-hand side so that the matrix stays symmetric.
#pragma once

#include <ostream>

namespace semitri {

struct Simulation;
struct Mesh;

// Kinds of mesh objects for the Poisson equation, by type code.
enum class PoissonContact { none, gate, source, drain, steady_gate, midgap, base, reference };
PoissonContact poisson_contact_kind(int code);

// Applies the contact rows of every contact object to the Poisson matrix and
// right-hand-side parts. A node listed in several contact objects is held
// at the value of the first of them in object order. iter -2 is the pulse
// mode: gates at the pulse voltage, values also into pulsesol.
void setcontactpoisson(Simulation& sim, int iter);

// The conduction-band edge above the gate's Fermi level at a node of a gate
// contact (kind gate or steady_gate), eV: the gate barrier, with the second
// gate's added barrier for the gate kind.
double gate_band_edge(const Simulation& sim, PoissonContact kind, int node);

// The Poisson value of a contact node (eV) for the present bias.
double poisson_contact_value(Simulation& sim, PoissonContact kind, int node, int iter);

// The charge-neutral conduction-band edge above the Fermi level for the
// doping of node i at the operating temperature (eV), warm-started from the
// level of the previous call.
// A node whose fixed charge outweighs its ionised dopants has no such level
// and stops the run.
double contactneutrallevel(Simulation& sim, int i);

// The same level, NaN where none exists.
double neutral_level(Simulation& sim, int i);

// Number of nodes held by a Poisson contact.
int count_poisson_contact_nodes(const Mesh& mesh);

// Every object of a contact code (the code its mesh source meant it to
// carry) must hold a node that no earlier contact object holds: otherwise
// its contact conditions act nowhere and its current reads 0. Stops the run
// naming the object, its code and where it was expected.
void check_contact_objects(const Mesh& mesh, std::ostream& out);

}  // namespace semitri
