/*
 * Writes the present ion densities as text, one row per node in node order, so the vertex numbers
 * in the triangle list of the first snapshot are row numbers of these files. One tag, built from
 * the voltages and the snapshot number, names the file and is left in the simulation state.
 */
#include "transient/ion_snapshot.hpp"

#include <fstream>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"

namespace semitri {

std::string ion_snapshot_tag(double vg, double vs, double vd, int n) {
  // The voltages as the field files name them; + 0.0 puts no sign on a zero.
  return trim_right(biastag(vg + 0.0, vs + 0.0, vd + 0.0, n));
}

void writeionsnapshot(Simulation& sim, double vg, double vs, double vd, int n) {
  const Mesh& m = sim.mesh;
  const IonState& ions = sim.ions;
  const std::string tag = ion_snapshot_tag(vg, vs, vd, n);
  // Only the stored copy is padded to kBiasTagWidth; a longer tag stays whole, and the file name
  // takes the unpadded one.
  sim.state.biastag = tag.size() >= kBiasTagWidth ? tag : pad(tag, kBiasTagWidth);
  const std::string& base = sim.settings.outfilename;
  const std::string name = bias_file_name(base, tag, ".time_ion");
  std::ofstream f = open_result_file(sim.out, name, "result");
  if (n == 1) {
    const std::string triname = setup_file_name(base, ".tri");
    std::ofstream t = open_result_file(sim.out, triname, "result");
    for (int e = 1; e <= m.nelem; ++e)
      write_record(t, "(I8,' ',I8,' ',I8)", {m.elemnode(1, e), m.elemnode(2, e), m.elemnode(3, e)});
    close_result_file(sim.out, t, triname, "result");
  }
  const int nsp = ions.iondens.extent(2);
  std::vector<FmtValue> row;
  for (int i = 1; i <= m.nnode; ++i) {
    row.clear();
    row.emplace_back(m.xnode(i));
    row.emplace_back(m.ynode(i));
    row.emplace_back(sim.systems.potential(i));
    for (int j = 1; j <= nsp; ++j) row.emplace_back(ions.iondens(i, j));
    // The format holds 24 values: x, y, the potential and up to 21 species.
    write_record(f, "(2(ES16.8,1X),22(ES14.5E3,1X))", row);
  }
  close_result_file(sim.out, f, name, "result");
}

}  // namespace semitri
