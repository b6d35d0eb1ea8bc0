// The side kernels of the RCWA driver: reflectance, transmittance and
// absorptance, per wavelength and angle, of the light that leaves the source
// layer downwards (bott: layers s .. totallayer) or upwards (topp: layers
// s .. 1), s = sourceposition(1).
//
// Both run one algorithm on their layer list. Local layer 1 is the source
// layer, local layers 1 .. nrange are described by their three-zone
// permittivity and their eigenmodes (TE, 2M+1 diffraction orders), and local
// layer nrange+1, the exit layer, by the zone-1 index alone. The incident
// wave is the top-hat of width `width` in the zone-1 medium of the source
// layer; the fluxes of the incident, reflected and transmitted waves are
// summed over one period of the driver's lateral grid.
#pragma once

#include <complex>
#include <ostream>
#include <vector>

#include "common/array.hpp"
#include "rcwa/rcwa_dense.hpp"

namespace semitri {

// The inputs of a side kernel, as the driver holds them (lengths in nm,
// wave numbers in 1/nm, angles in degrees).
struct RcwaSideInputs {
  int lamdalength = 0;
  int totallayer = 0;
  int anglelength = 0;
  int fourier = 0;  // M: orders -M .. M
  int source = 0;   // s = sourceposition(1)
  const Array<double, 1>& lamda2;       // (lamdalength)
  const Array<double, 1>& wavenumber;   // (lamdalength), 2 pi / lamda2
  const Array<Complex, 2>& layerindex;     // zone 1, (totallayer, lamdalength)
  const Array<Complex, 2>& oxideindex;     // zone 2
  const Array<Complex, 2>& dielecindex;    // zone 3
  const Array<double, 1>& thickness;    // (totallayer), nm
  const Array<double, 1>& xgrid;        // (201), one period
  const Array<double, 1>& angle2;       // (anglelength)
  const Array<Complex, 1>& sourceamp;      // (anglelength)
  double width = 0.0;   // full width of zone 1
  double oxide2 = 0.0;  // full outer width of zone 2
  double period = 0.0;
  double pi = 0.0;      // the constant pi as the driver holds it
};

// What a side kernel writes. The three tables are (lamdalength, anglelength)
// and are set to 0 first; absorptance = 1 - reflectance - transmittance.
struct RcwaSideOutputs {
  Array<double, 1>& omega;    // (lamdalength), 2 pi c / lamda2
  Array<double, 1>& anglekx;  // (anglelength), values of the last wavelength
  Array<double, 2>& reflectance;
  Array<double, 2>& transmittance;
  Array<double, 2>& absorptance;
};

// Print " bot" and " top" when they finish. A failed eigen decomposition or
// a matching system singular to working precision leaves its wavelength out:
// a console line names the kernel, the wavelength, the angle and (for the
// modes) the layer, the row of the wavelength in the three tables is NaN,
// and the kernel goes on with the next wavelength. They return the numbers
// of the wavelengths left out (empty when none). A mode that grazes in a
// layer between the source layer and the exit layer is described there by
// its standing waves (see rcwa_kernels.hpp).
std::vector<int> bott(std::ostream& out, const RcwaSideInputs& in, RcwaSideOutputs& res);
std::vector<int> topp(std::ostream& out, const RcwaSideInputs& in, RcwaSideOutputs& res);

}  // namespace semitri
