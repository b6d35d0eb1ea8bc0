#include "transport/terminal_currents.hpp"

#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "run/simulation.hpp"
#include "transport/continuity.hpp"
#include "transport/continuity_contacts.hpp"

namespace semitri {

int contact_family(int code) {
  switch (code) {
    case 3: case 33: case 34: case 35: case 36:
      return 1;
    case 4: case 45: case 46:
      return 2;
    case 2: case 21: case 22: case 23: case 24:
      return 3;
    case 8:
      return 4;
    case 9:
      return 5;
    case 0: case 5: case 6:
      return 6;
    default:
      return 0;
  }
}

namespace {

// The six family sums into the carrier's current fields of the state.
void store_currents(State& st, int carrier, const double c[7]) {
  double* f[2][6] = {{&st.curnsource, &st.curndrain, &st.curngate, &st.curnbase, &st.curnvref,
                      &st.curnother},
                     {&st.curpsource, &st.curpdrain, &st.curpgate, &st.curpbase, &st.curpvref,
                      &st.curpother}};
  for (int k = 0; k < 6; ++k) *f[carrier == 1 ? 0 : 1][k] = c[k + 1];
}

}  // namespace

void contact_row_sums(Simulation& sim, int carrier, const Array1<double>& phi,
                      const std::vector<double>& lumped, int (*family)(int),
                      const HeatedRows* heated) {
  double cur[7];
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const sprsmatrix& a = carrier == 1 ? sys.sprselectron : sys.sprshole;
  for (int f = 0; f <= 6; ++f) cur[f] = 0.0;
  const int nn = m.nnode;
  if (m.nobject < 1 || lumped.size() != static_cast<size_t>(nn) + 1) {
    store_currents(sim.state, carrier, cur);
    return;
  }
  // The family of the contact object that holds each node's value for this
  // carrier (the first contact object in object order that lists it, as the
  // contact rows decide): a held node counts for that family only.
  std::vector<int> holder(static_cast<size_t>(nn) + 1, -1);
  for (int o = 1; o <= m.nobject; ++o) {
    const int code = m.objectinfo(3, o);
    double level = 0.0;
    if (!continuity_contact_level(sim, code, carrier, 0.0, level)) continue;
    for (int k = 1; k <= m.objectinfo(1, o); ++k) {
      const int n = m.objectnode(k, o);
      if (n >= 1 && n <= nn && holder[n] < 0) holder[n] = family(code);
    }
  }
  // Per node: the quasi-Fermi level over kT (its sign chosen so that U =
  // exp(band / kT + level)) and the band-edge exponent.
  auto level = [&](int c) {
    const double kt = kBoltzmannEv * sys.tlattice(c);
    return carrier == 1 ? sys.efn(c) / kt : -sys.efp(c) / kt;
  };
  auto band = [&](int c) {
    const double kt = kBoltzmannEv * sys.tlattice(c);
    return carrier == 1 ? -phi(c) / kt : (phi(c) - m.gapnode(c)) / kt;
  };
  // The flat level E of a row, signed like the levels.
  auto flat_level = [&](int n) {
    if (heated && heated->holds(n)) {
      const double e = heated->level[static_cast<size_t>(n)];
      return carrier == 1 ? e : -e;
    }
    return carrier == 1 ? sys.efn(n) : -sys.efp(n);
  };
  std::vector<char> counted(7 * (static_cast<size_t>(nn) + 1), 0);
  for (int o = 1; o <= m.nobject; ++o) {
    const int f = family(m.objectinfo(3, o));
    if (f == 0) continue;
    for (int k = 1; k <= m.objectinfo(1, o); ++k) {
      const int n = m.objectnode(k, o);
      if (n < 1 || n > nn || (holder[n] >= 0 && holder[n] != f)) continue;
      char& seen = counted[static_cast<size_t>(f) * (nn + 1) + n];
      if (seen) continue;
      seen = 1;
      const double e = flat_level(n);
      auto flat = [&](int c) { return e / (kBoltzmannEv * sys.tlattice(c)); };
      double row = 0.0;
      for (int q = a.rowptr(n); q < a.rowptr(n + 1); ++q) {
        const int c = a.jcol(q);
        // U(c) - U0(c) = U0(c) (exp(level(c) - E/kT_c) - 1).
        row += a.val2(q) * std::exp(band(c) + flat(c)) * std::expm1(level(c) - flat(c));
      }
      row += lumped[n] * std::exp(band(n) + flat(n));
      if (heated && heated->holds(n)) row += heated->flat[static_cast<size_t>(n)];
      cur[f] += row;
    }
  }
  store_currents(sim.state, carrier, cur);
}

void contactcurrentn(Simulation& sim, const ContinuityRows& rows) {
  contact_row_sums(sim, 1, sim.systems.potential, rows.lumped, contact_family, &rows.heated);
}

void contactcurrentp(Simulation& sim, const ContinuityRows& rows) {
  contact_row_sums(sim, 2, sim.systems.potential, rows.lumped, contact_family, &rows.heated);
}

}  // namespace semitri
