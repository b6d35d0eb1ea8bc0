// Terminal currents of the transient: for every contact node the row of the
// present level's flux-and-recombination matrix K (val2) times the Slotboom
// values, summed by terminal. Neither the time-derivative term nor any
// displacement current enters the sums.
#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transient/transient_bias.hpp"
#include "transport/continuity_contacts.hpp"

namespace semitri {

int transient_contact_family(int code) {
  switch (code) {
    case 3: case 33: case 34: case 35: case 36: case 37: return 1;
    case 4: case 45: case 46: case 47: return 2;
    case 2: case 21: case 22: case 23: case 24: case 27: return 3;
    case 8: return 4;
    case 9: return 5;
    case 0: case 5: case 6: return 6;
    default: return 0;
  }
}

namespace {

void family_sums(Simulation& sim, int carrier, const Array1<double>& phi, double cur[7]) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const TransientState& tr = sim.transient;
  const bool el = carrier == 1;
  const sprsmatrix& a = el ? sys.sprselectron : sys.sprshole;
  const std::vector<double>& lumped = el ? tr.lumpedn : tr.lumpedp;
  for (int f = 0; f <= 6; ++f) cur[f] = 0.0;
  const int nn = m.nnode;
  if (m.nobject < 1 || lumped.size() != static_cast<size_t>(nn) + 1) return;
  // A node that a contact of this carrier's system holds counts only for the
  // terminal of that contact (the first contact object that lists it), and
  // a node counts once per terminal, so that no flow is counted twice.
  std::vector<int> holder(static_cast<size_t>(nn) + 1, -1);
  {
    const TransientBias bias(sim, tr.fillvgate, tr.fillvsource, tr.fillvdrain);
    for (int o = 1; o <= m.nobject; ++o) {
      const int code = m.objectinfo(3, o);
      double level = 0.0;
      if (!continuity_contact_level(sim, code, carrier, 0.0, level)) continue;
      for (int k = 1; k <= m.objectinfo(1, o); ++k) {
        const int n = m.objectnode(k, o);
        if (n >= 1 && n <= nn && holder[n] < 0) holder[n] = transient_contact_family(code);
      }
    }
  }
  // U(c) = exp(band(c) + level(c)) with band = -phi/kT, level = efn/kT for
  // electrons and band = (phi - gap)/kT, level = -efp/kT for holes.
  auto level = [&](int c) {
    const double kt = kBoltzmannEv * sys.tlattice(c);
    return el ? sys.efn(c) / kt : -sys.efp(c) / kt;
  };
  auto band = [&](int c) {
    const double kt = kBoltzmannEv * sys.tlattice(c);
    return el ? -phi(c) / kt : (phi(c) - m.gapnode(c)) / kt;
  };
  std::vector<char> counted(7 * (static_cast<size_t>(nn) + 1), 0);
  for (int o = 1; o <= m.nobject; ++o) {
    const int f = transient_contact_family(m.objectinfo(3, o));
    if (f == 0) continue;
    for (int k = 1; k <= m.objectinfo(1, o); ++k) {
      const int n = m.objectnode(k, o);
      if (n < 1 || n > nn || (holder[n] >= 0 && holder[n] != f)) continue;
      char& seen = counted[static_cast<size_t>(f) * (nn + 1) + n];
      if (seen) continue;
      seen = 1;
      // The row times U, evaluated as sum val2 (U - U0) + lumped U(n) with U0
      // the Slotboom values of a uniform quasi-Fermi level at node n's, which
      // the flux terms carry no current for: the same sum without the
      // cancellation of the large majority-carrier terms.
      const double ln = level(n);
      double row = 0.0;
      for (int q = a.rowptr(n); q < a.rowptr(n + 1); ++q) {
        const int c = a.jcol(q);
        row += a.val2(q) * std::exp(band(c) + ln) * std::expm1(level(c) - ln);
      }
      row += lumped[n] * std::exp(band(n) + ln);
      cur[f] += row;
    }
  }
}

}  // namespace

void contactcurrentntime(Simulation& sim, const Array1<double>& phi) {
  double c[7];
  family_sums(sim, 1, phi, c);
  State& st = sim.state;
  st.curnsource = c[1];
  st.curndrain = c[2];
  st.curngate = c[3];
  st.curnbase = c[4];
  st.curnvref = c[5];
  st.curnother = c[6];
}

void contactcurrentptime(Simulation& sim, const Array1<double>& phi) {
  double c[7];
  family_sums(sim, 2, phi, c);
  State& st = sim.state;
  st.curpsource = c[1];
  st.curpdrain = c[2];
  st.curpgate = c[3];
  st.curpbase = c[4];
  st.curpvref = c[5];
  st.curpother = c[6];
}

}  // namespace semitri
