// Per-region laws of temperature and doping that rewrite the carrier
// lifetimes of the nodes ($usetaunrbyfunc) and the mobilities of the
// triangles ($usemubydopeT) before each continuity step.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "mesh/mesh.hpp"
#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// The doping law a + (b - a) / (1 + (N / c)^d).
double doping_law(double n, double a, double b, double c, double d);

// taunnode and taupnode of every node from its region's lifetime law, at the
// node temperature tlattice(i). A region whose code has no law keeps its
// lifetimes. A law that gives a value that is not finite stops the run.
void updatetaunrbyfunc(std::ostream& out, const Settings& s, Mesh& m,
                       const Array1<double>& tlattice);
void updatetaunrbyfunc(Simulation& sim);

// munelem and mupelem of every triangle from its region's mobility law, at
// the triangle temperature telement(e).
void updatemubydopet(std::ostream& out, const Settings& s, Mesh& m);
void updatemubydopet(Simulation& sim);

}  // namespace semitri
