// The material set-up of a run: region constants, the region of every node
// and triangle and its parameters, the generation rates, the random alloy
// maps, the distance-velocity mobility profile, the triangles of the
// boundary edges, the deformation and the outside parameter module.
#include "materials/loadparameter.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "materials/generation_profiles.hpp"
#include "materials/random_map.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/deform.hpp"
#include "mesh/structured/shapes.hpp"
#include "numerics/table_search.hpp"
#include "run/external.hpp"
#include "run/genfile.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

// -1/(2k) in eV/K: exp(Eg / (T * kHalfGapFactor)) = exp(-Eg / (2 k T)).
constexpr double kHalfGapFactor = -0.00017234;

// The node takes every parameter of region k.
void assignnode(const Settings& s, Mesh& m, int i, int k) {
  m.gapnode(i) = s.bandgap(k);
  m.dopnode(i) = s.doping(k);
  m.dopenergy(i) = s.dopantenergy(k);
  for (int c = 1; c <= 4; ++c) m.massnode(c, i) = s.effmass(c, k);
  m.par6node(i) = s.offsetratio(k);
  m.polnode(1, i) = s.polcharge(1, k);
  m.polnode(2, i) = s.polcharge(2, k);
  m.dopextra(i) = s.fixedcharge(k);
  m.ncnode(i) = s.ncregion(k);
  m.nvnode(i) = s.nvhregion(k);
  m.nvlhnode(i) = s.nvlregion(k);
  m.ninode(i) = s.niregion(k);
  m.taunnode(i) = s.taun(k);
  m.taupnode(i) = s.taup(k);
  if (s.usetraps) {
    for (int l = 1; l <= s.ntraplevel; ++l) {
      m.trapnode1(l, i) = s.trapdensity(k, l);
      m.trapnode2(l, i) = s.trapenergy(k, l);
      m.trapnode3(l, i) = s.trapdegen(k, l);
      m.trapnode4(l, i) = s.traptaun(k, l);
      m.trapnode5(l, i) = s.traptaup(k, l);
    }
  } else {
    m.trapnode1(1, i) = 0.0;
    m.trapnode2(1, i) = 0.0;
    m.trapnode3(1, i) = 1.0;
    m.trapnode4(1, i) = 1e10;
    m.trapnode5(1, i) = 1e10;
  }
  m.ratenode(i, 4) = s.genrate(k);
  m.noderegion(i) = k;
  m.affinitynode(i) = s.affinityreg(k);
}

// The triangle takes every parameter of region k.
void assignelem(const Settings& s, Mesh& m, int e, int k) {
  m.epselem(1, e) = s.dielectric(1, k);
  m.epselem(2, e) = s.dielectric(2, k);
  m.gapelem(e) = s.bandgap(k);
  m.polelem(1, e) = s.polcharge(1, k);
  m.polelem(2, e) = s.polcharge(2, k);
  m.telement(e) = s.opertemp;
  m.ncelem(e) = s.ncregion(k);
  m.nvelem(e) = s.nvhregion(k);
  m.nvlhelem(e) = s.nvlregion(k);
  m.munelem(e) = s.mun(k);
  m.mupelem(e) = s.mup(k);
  m.elemregion(e) = k;
  m.affinityelem(e) = s.affinityreg(k);
}

// The three lines of a point that no region holds, then the stop.
[[noreturn]] void uncovered(std::ostream& out, const Settings& s, const std::string& what,
                            double x, double y) {
  say(out, "Error in setup the parameters, input file does not cover whole region!");
  write_record(out,
               "(A,ES14.5E3,1X,', ',ES14.5E3,') (unit cm) is not covered by the range setting')",
               {what + " at (", x, y});
  say(out, "Please go back to the range setting to make sure you covered the whole mesh area");
  stop_run(out, {"The regions of $ranges, $triranges and $gmshsurfparameter in the deck leave "
                 "this point of the mesh (" + trim_right(s.meshfilename) + ") in no region"},
           1);
}

// The generation rates of the nodes (the fourth node rate array) from the
// generation source of the deck; without one they keep the region rates.
void generationsource(Simulation& sim) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  const int nn = m.nnode;
  if (nn < 1) return;
  const auto n = static_cast<size_t>(nn);
  std::span<double> rate(m.ratenode.ptr(1, 4), n);
  std::span<const double> x(m.xnode.data(), n), y(m.ynode.data(), n);
  if (s.usegenfile) {
    readgenfile(sim.out, s.genfile, s.gentype, s.genvalues, nn, x, y, rate);
  } else if (s.usegenfunc) {
    if (s.usegenspecfunc) {
      callspecgeneration(sim.out, nn, rate);
    } else if (s.usespecgen) {
      addspecgen(s, nn, x, y, std::span<const double>(m.gapnode.data(), n), rate);
    } else {
      for (int i = 1; i <= nn; ++i)
        callgeneration(sim.out, m.xnode(i), m.ynode(i), 0.0, m.ratenode(i, 4), i);
    }
  }
}

// The random alloy maps, map after map and node after node, then the
// region of every triangle from its vertices.
void randommaps(Simulation& sim) {
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  // The generator was seeded by $RandomizedR with the deck's seed; it is
  // not reseeded here, so a deck gives the same maps on every run.
  RandomMapGrid grid;
  for (int g = 1; g <= s.nrandomregion; ++g) {
    const int region = s.randommapint(1, g);
    for (int v = 1; v <= m.nnode; ++v) {
      if (m.noderegion(v) != region) continue;
      const int k = getrandomregion(grid, s, m, g, v, sim.rng, sim.out);
      assignnode(s, m, v, k);
    }
  }
  for (int e = 1; e <= m.nelem; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    assignelem(s, m, e, vertexmajority(m.noderegion(a), m.noderegion(b), m.noderegion(c)));
  }
}

// The electron mobility of the triangles in the window of $usedvprofile from
// the distance-velocity profile.
void dvmobility(Simulation& sim) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  const Array2<double>& p = s.dvprofile;
  const int n = s.ndvprofile;
  for (int e = 1; e <= m.nelem; ++e) {
    const double x = m.xelem(e), y = m.yelem(e);
    if (!(s.dvstart < x && x < s.dvend && s.yend[2] < y && y < s.yend[1])) continue;
    const double d = x - s.dvorigin;
    double v = 0.0, f = 0.0;
    if (d < p(1, 1)) {
      v = p(1, 3);
      f = p(1, 2);
    } else if (d > p(n, 1)) {
      v = p(n, 3);
      f = p(n, 2);
    } else {
      int lo = 1, hi = n;
      searchtable(sim.out, d, p.ptr(1, 1), lo, hi, n, 1);
      if (lo >= 1 && hi >= 1) {
        v = linearinterp(d, p(lo, 3), p(hi, 3), p(lo, 1), p(hi, 1));
        f = linearinterp(d, p(lo, 2), p(hi, 2), p(lo, 1), p(hi, 1));
      } else if (lo >= 1 || hi >= 1) {
        const int r = lo >= 1 ? lo : hi;
        v = p(r, 3);
        f = p(r, 2);
      } else {
        say(sim.out, " Error, input mobility profile out of range!", lo, hi, " ", "dvstart=",
            s.dvstart, "x=", x, d, p(1, 1));
        stop_run(sim.out, {"Error in $usedvprofile: the distance " + free_item(d) +
                           " cm of triangle " + std::to_string(e) +
                           " from dvorigin lies outside the profile file " +
                           trim_right(s.dvfile)},
                 1);
      }
    }
    m.munelem(e) = std::abs(v / f);
    m.munaux(e) = std::abs(v);
  }
}

// DEFORMNODES on the node coordinates, which it takes in micrometres.
void deform(Simulation& sim) {
  Mesh& m = sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    m.xnode(i) *= 1e4;
    m.ynode(i) *= 1e4;
  }
  deformnodes(sim.structured, m.nnode, m.xnode, m.ynode);
  for (int i = 1; i <= m.nnode; ++i) {
    m.xnode(i) *= 1e-4;
    m.ynode(i) *= 1e-4;
  }
}

// The band constants of every node from its own masses and band gap, after
// an outside module has changed them.
void nodeconstants(const Settings& s, Mesh& m) {
  const double w = dosweight(s.opertemp);
  const double t = s.opertemp;
  for (int i = 1; i <= m.nnode; ++i) {
    const double m1 = m.massnode(1, i), m2 = m.massnode(2, i);
    const double m3 = m.massnode(3, i), m4 = m.massnode(4, i);
    m.ncnode(i) = w * std::sqrt(m1 * m1 * m2);
    m.nvnode(i) = m3 * (w * std::sqrt(m3));
    m.nvlhnode(i) = m4 * (w * std::sqrt(m4));
    m.ninode(i) = std::exp(m.gapnode(i) / (t * kHalfGapFactor)) *
                  std::sqrt((m.nvlhnode(i) + m.nvnode(i)) * m.ncnode(i));
  }
}

// Lists every unassigned (-1) entry of the object node lists. A boundary
// condition with such a node cannot be set, so the run stops after the list.
void checkobjectnodes(std::ostream& out, const Mesh& m, const std::string& meshfile) {
  say(out, "Checking the boundary condition!");
  bool missing = false;
  for (int k = 1; k <= m.nobject; ++k) {
    const int len = std::min(m.objectinfo(1, k), m.objectnode.extent(1));
    if (k > m.objectnode.extent(2)) break;
    for (int i = 1; i <= len; ++i) {
      if (m.objectnode(i, k) != -1) continue;
      write_record(out,
                   "('In the ',I3,'th boundary objects, and',I5,'th boundary node, the node "
                   "number is not assigned, Error')",
                   {k, i});
      missing = true;
    }
  }
  if (missing)
    stop_run(out, {"Program stop: every node of a boundary object must be a mesh node",
                   "The node lists above are those of the mesh file " + trim_right(meshfile)},
             1);
}

// With $affinity the band offsets between regions come from the affinities,
// and the band-offset ratio of $parameters (column 6) is not used for them.
// A deck whose ratios give other offsets may mean the ones it does not get:
// the largest disagreement above 10 meV at a region border is reported, once.
void checkoffsetsources(const Settings& s, const Mesh& m, std::ostream& out) {
  if (!s.affinity) return;
  double worst = 0.01, byaffinity = 0.0, byratio = 0.0;
  int nodereg = 0, elemreg = 0;
  for (int e = 1; e <= m.nelem; ++e)
    for (int v = 1; v <= 3; ++v) {
      const int i = m.elemnode(v, e);
      if (m.noderegion(i) == m.elemregion(e)) continue;
      // The conduction-band step from the triangle's material to the node's,
      // as the Poisson assembly takes it with and without $affinity.
      const double a = m.affinityelem(e) - m.affinitynode(i);
      const double r = (m.gapnode(i) - m.gapelem(e)) * m.par6node(i);
      if (std::abs(a - r) > worst) {
        worst = std::abs(a - r);
        byaffinity = a;
        byratio = r;
        nodereg = m.noderegion(i);
        elemreg = m.elemregion(e);
      }
    }
  if (nodereg == 0) return;
  std::ostringstream step;
  step.setf(std::ios::fixed);
  step.precision(3);
  step << "the conduction-band step from region " << elemreg << " to region " << nodereg
       << " is " << byaffinity << " eV by the affinities and would be " << byratio
       << " eV by the band-offset ratio";
  say(out, "Warning: $affinity sets the band offsets between regions, and the band-offset "
           "ratio of $parameters (column 6) is not used for them:",
      step.str());
}

}  // namespace

double dosweight(double t) {
  const double v = t * 4.899317527370169e-20 / 2.7220470290379646e-30;
  return std::sqrt(v) * 2.0 * v;
}

void regionconstants(RegionSettings& r, double t) {
  const double w = dosweight(t);
  for (int k = 1; k <= r.ntotalregion; ++k) {
    const double m1 = r.effmass(1, k), m2 = r.effmass(2, k);
    const double m3 = r.effmass(3, k), m4 = r.effmass(4, k);
    r.ncregion(k) = std::sqrt(m1 * m1 * m2) * w;
    r.nvhregion(k) = std::sqrt(m3) * w * m3;
    r.nvlregion(k) = std::sqrt(m4) * w * m4;
    r.niregion(k) = std::exp(r.bandgap(k) / (t * kHalfGapFactor)) *
                    std::sqrt((r.nvhregion(k) + r.nvlregion(k)) * r.ncregion(k));
    r.ni2region(k) = r.niregion(k) * r.niregion(k);
  }
}

int pointregion(const Settings& s, const Mesh& m, int i, bool node) {
  const double x = node ? m.xnode(i) : m.xelem(i);
  const double y = node ? m.ynode(i) : m.yelem(i);
  const int ntot = s.ntotalregion;
  const int firstshape = ntot - s.ntriregion + 1;
  // The regions are tested from the last: the highest-numbered region that
  // holds the point is the one that a pass in increasing order keeps.
  for (int k = ntot; k >= 1; --k) {
    if (k >= firstshape) {
      const int t = k - firstshape + 1;
      const Array3<double>& p = s.trirangepts;
      if (checkperiodicshape(x, y, p(1, 1, t), p(2, 1, t), p(1, 2, t), p(2, 2, t), p(1, 3, t),
                             p(2, 3, t), s.triregiontype(t), s.triperiod(t), s.trispacing(t),
                             p(1, 4, t), p(2, 4, t)))
        return k;
    } else if (k > s.ngmshsurf) {
      const double r1 = s.regionranges(1, k), r2 = s.regionranges(2, k);
      const double r3 = s.regionranges(3, k), r4 = s.regionranges(4, k);
      const bool inside = node ? (r1 - 1e-9 <= x && x < r2 + 1e-9 && r4 - 1e-9 < y &&
                                  y <= r3 + 1e-9)
                               : (r1 <= x && x < r2 && r4 < y && y <= r3);
      if (inside) return k;
    } else {
      const int tag = node ? m.nodesurface(i) : m.elemsurface(i);
      if (tag == s.gmshsurfid(k)) return k;
    }
  }
  return 0;
}

void boundaryelements(Mesh& m) {
  const int nn = m.nnode, ne = m.nelem;
  // The triangles of every node, in increasing number.
  std::vector<int> start(static_cast<size_t>(std::max(0, nn)) + 2, 0);
  for (int e = 1; e <= ne; ++e)
    for (int v = 1; v <= 3; ++v) {
      const int a = m.elemnode(v, e);
      if (a >= 1 && a <= nn) ++start[static_cast<size_t>(a) + 1];
    }
  for (size_t a = 1; a < start.size(); ++a) start[a] += start[a - 1];
  std::vector<int> tris(static_cast<size_t>(start.back()));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int e = 1; e <= ne; ++e)
    for (int v = 1; v <= 3; ++v) {
      const int a = m.elemnode(v, e);
      if (a >= 1 && a <= nn) tris[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = e;
    }

  const int nobj = std::min(m.nobject, m.objectedge.extent(3));
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= nobj; ++k) {
    const int nedge = std::min(m.objectinfo(2, k), m.objectedge.extent(2));
    for (int j = 1; j <= nedge; ++j) {
      const int a = m.objectedge(1, j, k), b = m.objectedge(2, j, k);
      if (a < 1 || a > nn || b < 1 || b > nn) continue;
      int best = 0;
      for (int q = start[static_cast<size_t>(a)]; q < start[static_cast<size_t>(a) + 1]; ++q) {
        const int e = tris[static_cast<size_t>(q)];
        if (m.elemnode(1, e) == b || m.elemnode(2, e) == b || m.elemnode(3, e) == b)
          best = std::max(best, e);
      }
      if (best > 0) m.objectedge(3, j, k) = best;
    }
  }
}

void loadparameter(Simulation& sim) {
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  std::ostream& out = sim.out;
  say(out, "loading parameters to nodes");
  if (m.trapnode1.extent(1) < (s.usetraps ? s.ntraplevel : 1) ||
      m.trapnode1.extent(2) < m.nnode)
    stop_run(out,
             {free_line("Error, the mesh holds", m.trapnode1.extent(1), "trap levels per node,",
                        "the deck", s.ntraplevel)
                  .substr(1)},
             1);
  regionconstants(s, s.opertemp);

  say(out, "assign nodes' parameter");
  int firstbad = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : firstbad) num_threads(loop_team(m.nnode))
  for (int i = 1; i <= m.nnode; ++i) {
    const int k = pointregion(s, m, i, true);
    if (k == 0)
      firstbad = std::min(firstbad, i);
    else
      assignnode(s, m, i, k);
  }
  if (firstbad != INT_MAX) uncovered(out, s, "The point", m.xnode(firstbad), m.ynode(firstbad));

  generationsource(sim);

  say(out, "assign element's parameter");
#pragma omp parallel for schedule(static) num_threads(loop_team(m.nelem))
  for (int e = 1; e <= m.nelem; ++e) {
    m.xelem(e) = (m.xnode(m.elemnode(1, e)) + m.xnode(m.elemnode(2, e)) +
                  m.xnode(m.elemnode(3, e))) / 3.0;
    m.yelem(e) = (m.ynode(m.elemnode(1, e)) + m.ynode(m.elemnode(2, e)) +
                  m.ynode(m.elemnode(3, e))) / 3.0;
    m.munaux(e) = 0.0;
    m.mupaux(e) = 0.0;
  }
  firstbad = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : firstbad) num_threads(loop_team(m.nelem))
  for (int e = 1; e <= m.nelem; ++e) {
    const int k = pointregion(s, m, e, false);
    if (k == 0)
      firstbad = std::min(firstbad, e);
    else
      assignelem(s, m, e, k);
  }
  // A triangle without a region would keep no permittivity and no mobility.
  if (firstbad != INT_MAX)
    uncovered(out, s, "The centre of triangle " + std::to_string(firstbad), m.xelem(firstbad),
              m.yelem(firstbad));

  if (s.randomizedr) randommaps(sim);
  if (s.usedvprofile) dvmobility(sim);

  say(out, "assign index of boundary elements ");
  boundaryelements(m);

  if (sim.structured.deformbeforemod) deform(sim);
  if (s.assignparbyfunc) {
    say(out, "Assign parameters by the external function");
    callparametermod(out);
    say(out, "End of ssigning parameters by the external function");
    nodeconstants(s, m);
  }
  checkoffsetsources(s, m, out);
  say(out, "Finish  loading material parameters");
  checkobjectnodes(out, m, s.meshfilename);
  if (sim.structured.deformafter) deform(sim);
  for (int i = 1; i <= m.totalnode; ++i) m.dopextrasave(i) = m.dopextra(i);
}

}  // namespace semitri
