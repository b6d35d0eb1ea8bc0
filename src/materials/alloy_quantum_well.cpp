// Alloy type 41: carriers of two-dimensional subbands of a quantum well, one
// electron subband in the electron slice, a heavy-hole and a light-hole
// subband in the hole slice. Each contributes kT ln(1 + e^x) times its mass
// factor, spread over the well thickness and divided by the band's
// three-dimensional effective density of states.
#include <cmath>
#include <string>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/fermi_table.hpp"
#include "run/settings.hpp"

namespace semitri::alloy {

void build_quantum_well(const Settings& s, int r, Array3<double>& tab, std::ostream& os) {
  const int n = s.ntotalregion;
  const double t = s.opertemp;
  const double kt = kBoltzmannEv * t;
  const double thickness = s.alloypar(8, r);
  if (thickness == 0.0)
    stop_run(os,
             {"Error in $DoEalloyfluc, region " + std::to_string(r) +
              ": the quantum-well thickness should be different from 0, Program stop"},
             1);
  const double e1 = s.alloypar(1, r) / t / kBoltzmannEv;
  const double e2 = s.alloypar(2, r) / t / kBoltzmannEv;
  const double e3 = s.alloypar(3, r) / t / kBoltzmannEv;
  const double bc = band_factor(std::sqrt(s.effmass(1, r) * s.effmass(1, r) * s.effmass(2, r)), t);
  const double bv = band_factor(std::sqrt(s.effmass(3, r)) * s.effmass(3, r), t);
  // m/(pi hbar^2) of the free electron, 1/(eV cm^2), spin included.
  const auto prefactor = [&](double mass, double b) {
    return mass * 5.68564178643399e-16 / 1.361023552392912e-30 / b * 0.8862269520759583 /
           thickness * kt;
  };
  const double pe = prefactor(s.alloypar(4, r), bc);
  const double ph = prefactor(s.alloypar(6, r), bv);
  const double pl = prefactor(s.alloypar(7, r), bv);
  const double h = row_step(tab);
  const int es = r, hs = n + r;

  for (int i = 1; i <= kFermiRows; ++i) {
    const double eta = tab(i, 1, 0);
    tab(i, 1, es) = eta;
    tab(i, 2, es) = pe * subband_occupation(eta - e1);
    tab(i, 1, hs) = eta;
    // Each hole term takes the form of the occupation that fits its own
    // argument.
    tab(i, 2, hs) = ph * subband_occupation(eta + e2) + pl * subband_occupation(eta + e3);
    for (int slice : {es, hs}) {
      if (i >= 2) tab(i, 3, slice) = (tab(i, 2, slice) - tab(i - 1, 2, slice)) / h;
      tab(i, 4, slice) = tab(i, 2, slice) * kTwoOverSqrtPi / std::exp(eta);
    }
  }
  tab(1, 3, es) = tab(2, 3, es);
  tab(1, 3, hs) = tab(2, 3, hs);
}

}  // namespace semitri::alloy
