// Carrier mobility of one triangle under the mobility model the deck selects:
// constant region mobility, a mobility profile along x, field-velocity tables
// (one or several temperatures), an exponential field law per region, the
// outside mobility functions, and a temperature factor.
//
// The routines keep their state in locals and only read the settings and the
// mesh arrays, so element loops may call them from many threads at once. A
// fatal condition met inside such a loop (a field that is not a number, a
// model that needs an outside mobility function) is recorded in a
// MobilityFault instead of stopping there; the caller raises it after the
// loop. The serial forms raise it at once.
#pragma once

#include <ostream>

#include "mesh/mesh.hpp"
#include "run/settings.hpp"

namespace semitri {

struct MobilityFault {
  enum Kind { none = 0, nan_field, electron_function, hole_function };
  Kind kind = none;
  // The call that met it (the arguments of the outside functions).
  int elem = 0;
  double field1 = 0.0, field2 = 0.0, temperature = 0.0, x = 0.0, y = 0.0;
  // A table search that found no row (non-fatal: the mobility is 0).
  bool search_failed_emu = false, search_failed_emut = false;

  bool fatal() const { return kind != none; }
  // Keeps the fatal fault of the lowest triangle and every warning of
  // `other`.
  void merge(const MobilityFault& other);
};

// Prints the warnings of f and, when it holds a fatal fault, the fault's
// message, then stops the run.
void raise_mobility_fault(std::ostream& out, const MobilityFault& f);

// Mobility of triangle e, cm^2/(V s): code 1 electrons along x, 2 electrons
// along y, 3 and 4 holes; any other code gives 0.
double elementmobility(const Settings& s, const Mesh& m, int e, int code, MobilityFault& fault);
double elementmobility(std::ostream& out, const Settings& s, const Mesh& m, int e, int code);

// Mobility from the field-velocity table at the parallel field E (V/cm),
// with the temperature factor at T applied to values from the table's
// interior when $usemuTfactor is given.
double useemu(const Settings& s, double field, double temperature, int e, MobilityFault& fault);

// Mobility from the field-velocity tables of several temperatures, linear in
// temperature between the two tables around T.
double useemut(const Settings& s, double field, double temperature, MobilityFault& fault);

// c exp(b sqrt(F)) of the region's field law (electrons: coefficients 1 and 2,
// holes: 3 and 4), F the field component the law's type selects.
double fieldmobilityn(const Settings& s, int e, int region, double fx, double fy);
double fieldmobilityp(const Settings& s, int e, int region, double fx, double fy);

// The temperature factor (T / T0)^k of the mobility; carrier 1 electrons, 2
// holes (mode 2 only).
double mobilitytfactor(const Settings& s, double temperature, int carrier, int e);

}  // namespace semitri
