/*
 * Turns the wave functions and energies of one line into sheet densities per state and a density
 * per point. Each state is first reduced to a mean mass and a mean Fermi level, which feed a
 * closed formula for its sheet density; that is then spread over the line by psi^2. Electrons and
 * holes share one routine and differ in a sign, and the derivative repeats the electron formula so
 * that the two stay consistent.
 */
#include "quantum/quantum_density.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace semitri {

namespace {

// Mean mass and mean Fermi level of state k over its weights dy psi^2 (the
// Fermi level is not divided by the weight sum: a normalised state's
// weights add up to 1).
void state_means(const Array2<double>& psi, int k, double dy, int n, const Array1<double>& m,
                 const Array1<double>& ef, double& mk, double& fk) {
  double s = 0.0, sm = 0.0, sf = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double w = dy * psi(j, k) * psi(j, k);
    s += w;
    sm += w * m(j);
    sf += w * ef(j);
  }
  // A common factor in psi cancels in mk but not in fk, so psi must be normalised with this same
  // dy.
  mk = sm / s;
  fk = sf;
}

void line_density(const Array2<double>& psi, const Array1<double>& e, int nst, double dy, int n,
                  Array1<double>& ns, const Array1<double>& m, const Array1<double>& ef,
                  Array1<double>& dens, double devicetemp, double sign) {
  ns.fill(0.0);
  dens.fill(0.0);
  const double kt = kBoltzmannEv * devicetemp;
  for (int k = 1; k <= nst; ++k) {
    double mk = 0.0, fk = 0.0;
    state_means(psi, k, dy, n, m, ef, mk, fk);
    ns(k) = mk * (kM0Line / kPiHbar2) * kt * log_one_plus_exp(sign * (fk - e(k)) / kt);
    // Written as a negated comparison so that a NaN density is skipped too.
    if (!(ns(k) > 1e-20) || n < 1) continue;
    // Dividing by dy / ns(k) cancels dy, so each point gains ns(k) psi^2 and the gains times dy
    // add up to ns(k).
    const double scale = dy / ns(k);
    for (int j = 1; j <= n; ++j) dens(j) += dy * psi(j, k) * psi(j, k) / scale;
  }
}

}  // namespace

double log_one_plus_exp(double x) {
  // Both branches keep the exponent at or below 0: x = 1000 returns 1000, where exp(1000) would
  // overflow.
  return x > 0.0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x));
}

void quantumdensityn(const Array2<double>& psi, const Array1<double>& e, int nst, double dy,
                     int n, Array1<double>& ns, const Array1<double>& m,
                     const Array1<double>& ef, Array1<double>& dens, double devicetemp) {
  line_density(psi, e, nst, dy, n, ns, m, ef, dens, devicetemp, 1.0);
}

void quantumdensityp(const Array2<double>& psi, const Array1<double>& e, int nst, double dy,
                     int n, Array1<double>& ns, const Array1<double>& m,
                     const Array1<double>& ef, Array1<double>& dens, double devicetemp) {
  line_density(psi, e, nst, dy, n, ns, m, ef, dens, devicetemp, -1.0);
}

void quantumdensityn_deriv(const Array2<double>& psi, const Array1<double>& e, int nst,
                           double dy, int n, const Array1<double>& m, const Array1<double>& ef,
                           Array1<double>& deriv, double devicetemp) {
  deriv.fill(0.0);
  const double kt = kBoltzmannEv * devicetemp;
  for (int k = 1; k <= nst; ++k) {
    double mk = 0.0, fk = 0.0;
    state_means(psi, k, dy, n, m, ef, mk, fk);
    const double x = (fk - e(k)) / kt;
    const double ns = mk * (kM0Line / kPiHbar2) * kt * log_one_plus_exp(x);
    // The same cut-off as in line_density, so a state left out of the density adds nothing here.
    if (!(ns > 1e-20)) continue;
    // d ns / dF = m D2 / (1 + exp(-x)), written so that it cannot overflow.
    const double occ = x >= 0.0 ? 1.0 / (1.0 + std::exp(-x)) : std::exp(x) / (1.0 + std::exp(x));
    // kT cancels against dx/dF = 1/kT; at fk = e(k), occ is 0.5.
    const double g = mk * (kM0Line / kPiHbar2) * occ;
    for (int j = 1; j <= n; ++j) deriv(j) += g * psi(j, k) * psi(j, k);
  }
}

}  // namespace semitri
