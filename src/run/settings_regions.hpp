// The region count and the core per-region tables created by $totalregion.
// Tables are indexed by the region number, region number last.
#pragma once

#include "common/array.hpp"

namespace semitri {

// The largest region count a deck may give (each region has some forty
// per-region tables).
inline constexpr int kMaxRegion = 1000000;

struct RegionSettings {
  int ntotalregion = 0;
  int ntriregion = 0;      // number of shape regions (the last ntriregion regions)
  double efshiftdrain = 0.0, efshiftsource = 0.0, efshiftgate = 0.0;

  Array2<double> regionranges;           // (4, n): left x, right x, top y, bottom y
  Array1<double> doping, dopantenergy, bandgap;
  Array2<double> dielectric;             // (2, n), F/cm after $parameters
  Array1<double> offsetratio;
  Array2<double> effmass;                // (4, n)
  Array1<double> fixedcharge, mun, mup, taun, taup;
  Array2<double> polcharge;              // (2, n)
  Array1<double> ncregion, nvhregion, nvlregion, niregion, ni2region;
  Array1<double> thermalcond, heatcapacity, radcoef, augercoef, genrate;
  Array1<int> alloytype;
  Array2<double> alloypar;               // (12, n)
  Array1<double> affinityreg;
  Array2<double> impactpar;              // (6, n)
  Array1<double> regsumn, regsump, regsumrad, regsumgen, regsumsrh, regsumauger,
      regsumdop, regsumposq, regsumnegq, regsumtrap;
};

// Creates the core per-region tables for n regions with their presets.
void create_region_tables(RegionSettings& r, int n);

}  // namespace semitri
