// The material set-up: per-region tables of the deck turned into node and
// triangle parameters (the stage loadparameter of stages.hpp), and the
// pieces of it that other code and the tests use on their own.
#pragma once

#include <ostream>

namespace semitri {

struct Mesh;
struct RegionSettings;
struct Settings;

// The effective density of states of a unit mass at temperature t, cm^-3:
// W = 2 V sqrt(V) with V = t 4.899317527370169e-20 / 2.7220470290379646e-30.
double dosweight(double t);

// ncregion, nvhregion, nvlregion, niregion and ni2region of every region at
// the temperature t, from its masses and band gap.
void regionconstants(RegionSettings& r, double t);

// The region of node i (node = true, rectangles widened by 1e-9 cm) or of
// the centre of triangle i (node = false: gmsh tag of the triangle, exact
// rectangle bounds), the highest-numbered region that holds it, or 0 when no
// region does.
int pointregion(const Settings& s, const Mesh& m, int i, bool node);

// The region of a triangle from the regions r1, r2, r3 of its vertices in
// vertex order: r2 when r1 differs from r2 and r2 equals r3, r1 otherwise.
inline int vertexmajority(int r1, int r2, int r3) { return r1 != r2 && r2 == r3 ? r2 : r1; }

// Row 3 of objectedge: for every edge of every object, the highest-numbered
// triangle that has both end nodes among its vertices (an edge on no
// triangle keeps its value).
void boundaryelements(Mesh& m);

}  // namespace semitri
