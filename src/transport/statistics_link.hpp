// The carrier-statistics functions as the transport routines call them: the
// ratio of the Fermi integral to its Boltzmann limit, and the normalised Fermi
// integral of order 1/2, from the run's statistics tables. Under Boltzmann
// statistics they give 1 and exp(E/kT). They only read the tables and may be
// called from many threads at once.
#pragma once

#include <ostream>

#include "materials/statistics.hpp"
#include "run/settings.hpp"

namespace semitri {

double transport_fermigamma(const Settings& s, const Statistics& st, double e, double t,
                            int slice, double shift);
double transport_fermihalf(const Settings& s, const Statistics& st, double e, double t,
                           int slice, double shift);

// Stops the run when the statistics the deck asks for cannot be evaluated;
// called before the element loops, which must not stop inside.
void require_transport_statistics(std::ostream& out, const Settings& s, const Statistics& st);

}  // namespace semitri
