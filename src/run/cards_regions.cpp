// $totalregion: the region count and the core per-region tables.
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void create_region_tables(RegionSettings& r, int n) {
  const int e = n > 0 ? n : 0;
  r.regionranges.allocate(4, e);
  for (auto* a : {&r.doping, &r.dopantenergy, &r.bandgap, &r.offsetratio, &r.fixedcharge,
                  &r.mun, &r.mup, &r.taun, &r.taup, &r.ncregion, &r.nvhregion,
                  &r.nvlregion, &r.niregion, &r.ni2region, &r.thermalcond, &r.heatcapacity,
                  &r.radcoef, &r.augercoef, &r.genrate, &r.affinityreg, &r.regsumn,
                  &r.regsump, &r.regsumrad, &r.regsumgen, &r.regsumsrh, &r.regsumauger,
                  &r.regsumdop, &r.regsumposq, &r.regsumnegq, &r.regsumtrap})
    a->allocate(e);
  r.dielectric.allocate(2, e);
  r.effmass.allocate(4, e);
  r.polcharge.allocate(2, e);
  r.alloytype.allocate(e);
  r.alloypar.allocate(12, e);
  r.impactpar.allocate(6, e);
  r.thermalcond.fill(1.0);
  // Every region gets the heat-capacity preset, not only the last one, so
  // that a heat run without a later $thermaldiff card reads no zeros.
  r.heatcapacity.fill(1.0);
  r.ntriregion = 0;
  r.efshiftdrain = r.efshiftgate = r.efshiftsource = 0.0;
}

void card_totalregion(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  // The other per-region cards size their tables by the count in force when
  // they are read, so the count is given once.
  if (rd.markers.totalregion)
    stop_run(rd.out, {"Error, $totalregion is given a second time, Program stop"}, 1);
  const int st = rd.read(ReadKind::status, {&s.ntotalregion});
  write_record(rd.out, "('parameter region No. is ',I4)", {s.ntotalregion});
  rd.markers.totalregion = true;
  if (st == 0 && (s.ntotalregion < 1 || s.ntotalregion > kMaxRegion))
    stop_run(rd.out,
             {"Error, the total region number must lie between 1 and " +
                  std::to_string(kMaxRegion) + ", Program stop",
              "Error in $totalregion (deck line " + std::to_string(rd.line_no) + "): the count is " +
                  std::to_string(s.ntotalregion)},
             1);
  create_region_tables(s, s.ntotalregion);
}

}  // namespace semitri
