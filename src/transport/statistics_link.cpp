/*
 * Passes statistics calls on unchanged to the materials functions and, unless iffermiboltzman is
 * set, stops the run if the table was not built with kFermiRows as first extent.
 */
#include "transport/statistics_link.hpp"

#include "common/stop.hpp"
#include "materials/fermi_table.hpp"
#include "materials/statistics_functions.hpp"

namespace semitri {

double transport_fermigamma(const Settings& s, const Statistics& st, double e, double t,
                            int slice, double shift) {
  return fermigamma(s, st, e, t, slice, shift);
}

double transport_fermihalf(const Settings& s, const Statistics& st, double e, double t,
                           int slice, double shift) {
  return fermihalf(s, st, e, t, slice, shift);
}

void require_transport_statistics(std::ostream& out, const Settings& s, const Statistics& st) {
  if (s.iffermiboltzman) return;
  // Allocation is tested first, so the extent is read only from an existing table.
  if (!st.fermitab.allocated() || st.fermitab.extent(1) != kFermiRows)
    stop_run(out, {"Error! the Fermi-Dirac statistics table is not built"}, 1);
}

}  // namespace semitri
