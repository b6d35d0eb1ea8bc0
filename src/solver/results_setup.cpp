/*
 * Writes the material inputs of a run as three text tables: one row per node, one per triangle,
 * then 1000 rows of the statistics functions. A single stream variable serves them in turn, so
 * each file is closed before the next is opened.
 */
#include "solver/results_setup.hpp"

#include <fstream>
#include <string>

#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "solver/statistics_call.hpp"

namespace semitri {

namespace {

}  // namespace

void write_parameter_files(Simulation& sim) {
  const Mesh& m = sim.mesh;
  const Settings& s = sim.settings;
  const std::string par = setup_file_name(s.outfilename, ".Par.set");
  const std::string parel = setup_file_name(s.outfilename, ".Par.setEL");
  const std::string fermi = setup_file_name(s.outfilename, ".fermi");

  std::ofstream f = open_result_file(sim.out, par, "set-up");
  write_rows(f, m.nnode, [&](int i, std::string& text) {
    // The sum of nvnode and nvlhnode shares one column. The 18 reals after the region number use
    // part of the format's 20 repeats, so two more would fit without changing it.
    append_record(text, "(2(ES16.8E3,1X),1(I10,1X),20(ES14.5E3,1X))",
                  {m.xnode(i), m.ynode(i), m.noderegion(i), m.gapnode(i), m.dopnode(i),
                   m.dopenergy(i), m.massnode(1, i), m.massnode(2, i), m.massnode(3, i),
                   m.massnode(4, i), m.polnode(1, i), m.polnode(2, i), m.dopextra(i),
                   m.taunnode(i), m.taupnode(i), m.par6node(i), m.ncnode(i),
                   m.nvnode(i) + m.nvlhnode(i), m.ninode(i), m.ratenode(i, 4),
                   m.affinitynode(i)});
  });
  close_result_file(sim.out, f, par, "set-up");

  f = open_result_file(sim.out, parel, "set-up");
  write_rows(f, m.nelem, [&](int e, std::string& text) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    // A triangle is placed at its centroid, the mean of its corners: x values of 0, 3 and 6 give
    // 3.
    append_record(text, "(2(ES16.8E3,1X),1(I10,1X),2000(ES14.5E3,1X))",
                  {(m.xnode(a) + m.xnode(b) + m.xnode(c)) / 3.0,
                   (m.ynode(a) + m.ynode(b) + m.ynode(c)) / 3.0, m.elemregion(e), m.gapelem(e),
                   m.epselem(1, e), m.epselem(2, e), m.munelem(e), m.mupelem(e), m.ncelem(e),
                   m.nvelem(e) + m.nvlhelem(e), m.affinityelem(e)});
  });
  close_result_file(sim.out, f, parel, "set-up");

  f = open_result_file(sim.out, fermi, "set-up");
  const double t = s.opertemp;
  for (int k = 1; k <= 1000; ++k) {
    // eta runs from -499 to 500 in unit steps and is 0 at k = 500; integers of this size are exact
    // in float. The functions take an energy, so eta is multiplied by kT: at 300 K, eta = 1 gives
    // about 0.0259 eV.
    const float eta = static_cast<float>(k - 500);
    const double e = static_cast<double>(eta) * kBoltzmannEv * t;
    write_record(f, "(ES12.5,' ',ES12.5,' ',ES12.5,' ',ES18.11)",
                 {static_cast<double>(eta), fermihalf_of(sim, e, t), fermihalfderiv_of(sim, e, t),
                  fermigamma_of(sim, e, t, 0)});
  }
  close_result_file(sim.out, f, fermi, "set-up");
}

}  // namespace semitri
