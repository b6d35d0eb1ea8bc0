#include "transport/statistics_link.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"
#include "common/stop.hpp"

namespace semitri {

// Until the statistics tables are part of this build, only Boltzmann
// statistics can be evaluated; require_transport_statistics stops a
// Fermi-Dirac run before any element loop.
double transport_fermigamma(const Settings&, const Statistics&, double, double, int, double) {
  return 1.0;
}

double transport_fermihalf(const Settings&, const Statistics&, double e, double t, int,
                           double) {
  return std::exp(std::min(e / (kBoltzmannEv * t), 500.0));
}

void require_transport_statistics(std::ostream& out, const Settings& s, const Statistics&) {
  if (!s.iffermiboltzman) stage_not_available(out, "FERMIGAMMA");
}

}  // namespace semitri
