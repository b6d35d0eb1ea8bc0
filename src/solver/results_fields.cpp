/*
 * Turns the state after a bias point into result files for nodes and elements and a text summary.
 * Values are first copied from the simulation into flat row arrays of a FieldRecords, then
 * formatted in blocks of rows by several threads and written in row order. Gathering and writing
 * can be split, gather_field_records leaving a record that write_field_records needs no simulation
 * for, or joined in write_bias_field_files. Both routes refresh the region sums in the settings
 * before the summary text is built, since that text prints them. An optional file is marked as
 * absent by an empty array in the record.
 */
#include "solver/results_fields.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "numerics/element_integrals.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "thermal/heat_assembly.hpp"
#include "transport/mobility.hpp"

namespace semitri {

namespace {

// The layouts of the node and element files.
constexpr const char* kFetLayout = "(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))";
// Fifteen fields, one for each value of a kPulsevcReals row; a change to one needs the same change
// to the other.
constexpr const char* kPulsevcLayout = "(15(ES14.5E3,1X))";
// The layout offers fourteen fields while a ".jn" row passes six values, so the last eight fields
// stay unused.
constexpr const char* kJnLayout = "(2(ES15.7,1X),12(ES13.4E3,1X))";
// Shared by ".e", ".heat" and ".pulsee", whose rows pass ten, four and eight values; a row may
// grow to fourteen values before this layout has to change.
constexpr const char* kElementLayout = "(2(ES16.8,1X),12(ES13.4E3,1X))";

// Row lengths of the flat arrays: they set the stride between rows, the array sizes and the number
// of values passed to the formatter. kFetReals must stay the largest, because write_real_rows
// sizes its row buffer from it.
constexpr int kFetReals = 21, kPulsevcReals = 15, kJnReals = 6, kEReals = 10, kHeatReals = 4,
              kPulseeReals = 8;

// The node values of the ".fet" and ".pulsevc" records.
void gather_node_records(const Simulation& sim, FieldRecords& r) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  // Potentials are held relative to an equilibrium Fermi level of -vshift, so adding vshift to the
  // levels puts that Fermi level at 0 in the files. poisupdate is a difference of potentials and
  // goes out without the shift.
  const double vs = sim.settings.vshift;
  const int nn = m.nnode;
  r.nnode = nn;
  r.fet.resize(static_cast<size_t>(nn) * kFetReals);
  r.region.resize(static_cast<size_t>(nn));
  for (int i = 1; i <= nn; ++i) {
    // Nodes count from 1 and rows from 0: node 3 starts at index 2 x 21 = 42.
    double* v = &r.fet[static_cast<size_t>(i - 1) * kFetReals];
    // The order here is the column order of ".fet". Rate 4 stands ahead of rates 1 to 3, and
    // column 17 is the shifted potential lowered by the node's gap. With fewer initialisers than
    // kFetReals the remaining columns would silently become zero.
    const double row[kFetReals] = {
        m.xnode(i), m.ynode(i), sys.potential(i) + vs, sys.poisupdate(i), m.ndens(i),
        m.pdens(i), m.iondop(i), m.dopextra(i), sys.efn(i) + vs, sys.efp(i) + vs,
        m.trapocc(i), m.ratenode(i, 4), m.ratenode(i, 1), m.ratenode(i, 2),
        m.ratenode(i, 3), sys.tlattice(i), sys.potential(i) + vs - m.gapnode(i),
        sys.landpotn(i) + vs, sys.landpothh(i) + vs, sys.landpotlh(i) + vs,
        sys.excitondens(i)};
    std::copy(row, row + kFetReals, v);
    r.region[static_cast<size_t>(i - 1)] = m.noderegion(i);
  }
  // Emptied before the mode test, so that a record used again after a pulse run does not carry old
  // rows: write_node_files takes a non-empty array as the order to write ".pulsevc".
  r.pulsevc.clear();
  if (!sim.settings.ifpulsemode) return;
  r.pulsevc.resize(static_cast<size_t>(nn) * kPulsevcReals);
  for (int i = 1; i <= nn; ++i) {
    const double row[kPulsevcReals] = {
        m.xnode(i), m.ynode(i), sys.potential(i) + vs, sys.pulsesol(i) + vs, m.ndens(i),
        m.pdens(i), m.iondop(i), m.dopextra(i), sys.efn(i) + vs, sys.efp(i) + vs,
        m.trapocc(i), m.qdens(1, i), m.ratenode(i, 1), m.ratenode(i, 2), m.ratenode(i, 3)};
    std::copy(row, row + kPulsevcReals, &r.pulsevc[static_cast<size_t>(i - 1) * kPulsevcReals]);
  }
}

// The element values of ".jn", ".e", ".heat" and ".pulsee", and the heat
// total. A mobility fault stops the run, after before_fault (when given)
// has run.
void gather_element_records(Simulation& sim, FieldRecords& r,
                            const std::function<void()>& before_fault) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const Settings& s = sim.settings;
  const int nelem = m.nelem;
  const size_t ne = static_cast<size_t>(nelem);
  r.nelem = nelem;
  r.jn.resize(ne * kJnReals);
  r.e.resize(ne * kEReals);
  // Size zero tells write_element_files to leave the file out, and assign also drops the rows of
  // an earlier use of the record.
  r.heat.assign(s.thermaldiff ? ne * kHeatReals : 0, 0.0);
  r.pulsee.assign(s.ifpulsemode ? ne * kPulseeReals : 0, 0.0);
  // Indexed by element number from 1, so slot 0 stays unused. Storing the products one by one lets
  // the total be added up after the parallel loop.
  std::vector<double> heatpart(s.thermaldiff ? ne + 1 : 0, 0.0);
  // Fills the rows of one element. It stores results only in that element's slots and notes
  // mobility faults in the caller's own `mine`, so threads working on different elements do not
  // write to the same place.
  auto values = [&](int e, MobilityFault& mine) {
    const size_t k = static_cast<size_t>(e - 1);
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    const double xc = (m.xnode(a) + m.xnode(b) + m.xnode(c)) / 3.0;
    const double yc = (m.ynode(a) + m.ynode(b) + m.ynode(c)) / 3.0;
    const double jnx = m.elemfield(e, 5), jny = m.elemfield(e, 6);
    const double jpx = m.elemfield(e, 7), jpy = m.elemfield(e, 8);
    const ElementGradients g = calculategradients(m, sys, s.affinity, e);
    // Evaluated even when the impact-ionisation form of ".e" leaves the mobilities out, so a
    // mobility fault is noticed in either case.
    const double mu1 = elementmobility(s, m, e, 1, mine), mu2 = elementmobility(s, m, e, 2, mine);
    double hsource = 0.0, hjoule = 0.0;
    if (s.thermaldiff) {
      hsource = calculateheatsource(sim, e);
      hjoule = jouleheat(sim, e);
      heatpart[static_cast<size_t>(e)] = hsource * m.elemarea(e);
    }
    const double mu3 = elementmobility(s, m, e, 3, mine), mu4 = elementmobility(s, m, e, 4, mine);
    const double jn[kJnReals] = {xc, yc, jnx, jny, jpx, jpy};
    std::copy(jn, jn + kJnReals, &r.jn[k * kJnReals]);
    // Both forms of ".e" have ten columns and share the first four. With impact ionisation the
    // other six are the current components and the two generation rates, otherwise the four
    // mobilities and the band gradient; a reader of the file must know the setting to tell them
    // apart.
    if (s.ifimpaction) {
      const double ev[kEReals] = {xc,  yc,  g.potx, g.poty, jnx, jny, jpx, jpy,
                                  sys.impactgen(1, e), sys.impactgen(2, e)};
      std::copy(ev, ev + kEReals, &r.e[k * kEReals]);
    } else {
      const double ev[kEReals] = {xc, yc, g.potx, g.poty, mu1, mu2, mu3, mu4, g.bandx, g.bandy};
      std::copy(ev, ev + kEReals, &r.e[k * kEReals]);
    }
    if (s.thermaldiff) {
      const double hv[kHeatReals] = {xc, yc, hsource, hjoule};
      std::copy(hv, hv + kHeatReals, &r.heat[k * kHeatReals]);
    }
    if (s.ifpulsemode) {
      double px = 0.0, py = 0.0;
      pulsegradient(m, sys, e, px, py);
      const double pv[kPulseeReals] = {xc, yc, px, py, g.potx, g.poty, g.bandx, g.bandy};
      std::copy(pv, pv + kPulseeReals, &r.pulsee[k * kPulseeReals]);
    }
  };
  MobilityFault fault;
#pragma omp parallel num_threads(loop_team(nelem))
  {
    // One fault record per thread keeps the element loop free of locks; the critical section is
    // entered once per thread, after its share of the loop.
    MobilityFault mine;
#pragma omp for schedule(static)
    for (int e = 1; e <= nelem; ++e) values(e, mine);
#pragma omp critical(element_files_fault)
    fault.merge(mine);
  }
  // Tested only after the parallel region, when the faults of the whole team are merged, so that a
  // single thread reports them and stops the run.
  if (fault.fatal() || fault.search_failed_emu || fault.search_failed_emut) {
    // Last chance to save what is already gathered, since the run does not come back from the next
    // call.
    if (before_fault) before_fault();
    raise_mobility_fault(sim.out, fault);
  }
  // Added serially in element order, because floating-point sums depend on the order and the total
  // would otherwise vary with the number of threads. Without thermal diffusion heatpart is empty
  // and the total is 0.
  double heattotal = 0.0;
  for (size_t e = 1; e < heatpart.size(); ++e) heattotal += heatpart[e];
  r.heattotal = heattotal;
}

// Formats rows 0 .. n-1 of `reals` values each (and the integer of `ints`
// when given) through the layout into the file, block by block; the blocks
// of a round are formatted by `team` threads.
void write_real_rows(std::ostream& f, const std::string& layout, const std::vector<double>& v,
                     int reals, int n, const std::vector<int>* ints, int team) {
  constexpr int kBlock = 2048;
  // At least one block per round: with a team of 0 the row loop below would advance by 0 and never
  // end.
  const int blocks_per_round = std::max(1, team);
  std::vector<std::string> texts(static_cast<size_t>(blocks_per_round));
  // Formats rows lo to hi - 1 into text. The row buffer is local to the call, so blocks can be
  // formatted at the same time; the clear makes an empty range leave an empty text instead of the
  // previous round's rows.
  auto block = [&](int lo, int hi, std::string& text) {
    text.clear();
    FmtValue row[kFetReals + 1];
    for (int i = lo; i < hi; ++i) {
      const double* x = &v[static_cast<size_t>(i) * reals];
      for (int k = 0; k < reals; ++k) row[k] = x[k];
      int count = reals;
      // The integer goes last and keeps its type, to meet the I10 field that closes the ".fet"
      // layout.
      if (ints) row[count++] = (*ints)[static_cast<size_t>(i)];
      append_record(text, layout, row, static_cast<size_t>(count));
    }
  };
  // With 4 threads and 10000 rows the first round takes rows 0 to 8191. In the second, block 0
  // takes 8192 to 9999 and the other three are empty. Only one round of text is held in memory at
  // a time.
  for (int first = 0; first < n; first += blocks_per_round * kBlock) {
    if (blocks_per_round == 1) {
      block(first, std::min(n, first + kBlock), texts[0]);
    } else {
#pragma omp parallel for schedule(static, 1) num_threads(blocks_per_round)
      for (int b = 0; b < blocks_per_round; ++b) {
        // lo is cut to n as well as hi, so a block past the end gets lo = hi = n and formats
        // nothing.
        const int lo = std::min(n, first + b * kBlock), hi = std::min(n, lo + kBlock);
        block(lo, hi, texts[static_cast<size_t>(b)]);
      }
    }
    // Written by one thread in block order once the round is complete, which keeps the rows in the
    // order of their index.
    for (const std::string& text : texts) f << text;
  }
}

// Writes one file of rows; failures stop the run through `out`.
void write_record_file(std::ostream& out, const std::string& name, const std::string& layout,
                       const std::vector<double>& v, int reals, int n,
                       const std::vector<int>* ints, int team) {
  std::ofstream f = open_result_file(out, name, "result");
  write_real_rows(f, layout, v, reals, n, ints, team);
  close_result_file(out, f, name, "result");
}

// Needs only the base name and the node part of the record, so it can run before the element
// values exist.
void write_node_files(std::ostream& out, const FieldRecords& r, int team) {
  write_record_file(out, r.base + ".fet", kFetLayout, r.fet, kFetReals, r.nnode, &r.region,
                    team);
  if (!r.pulsevc.empty())
    write_record_file(out, r.base + ".pulsevc", kPulsevcLayout, r.pulsevc, kPulsevcReals,
                      r.nnode, nullptr, team);
}

// Writes ".jn" and ".e", and ".heat" and ".pulsee" when their arrays hold rows. The same emptiness
// test guards opening, writing and closing, so a stream that was not opened is not touched.
void write_element_files(std::ostream& out, const FieldRecords& r, int team) {
  // The four files are opened before any is written, as their writer always did.
  const std::string njn = r.base + ".jn", ne = r.base + ".e", nheat = r.base + ".heat",
                    npulse = r.base + ".pulsee";
  std::ofstream jn = open_result_file(out, njn, "result");
  std::ofstream ef = open_result_file(out, ne, "result");
  std::ofstream heat, pulse;
  if (!r.heat.empty()) heat = open_result_file(out, nheat, "result");
  if (!r.pulsee.empty()) pulse = open_result_file(out, npulse, "result");
  write_real_rows(jn, kJnLayout, r.jn, kJnReals, r.nelem, nullptr, team);
  write_real_rows(ef, kElementLayout, r.e, kEReals, r.nelem, nullptr, team);
  if (!r.heat.empty()) write_real_rows(heat, kElementLayout, r.heat, kHeatReals, r.nelem, nullptr, team);
  if (!r.pulsee.empty())
    write_real_rows(pulse, kElementLayout, r.pulsee, kPulseeReals, r.nelem, nullptr, team);
  // Lost output is noticed only here, after the rows of the whole set have been sent; the first
  // file that fails stops the run.
  close_result_file(out, jn, njn, "result");
  close_result_file(out, ef, ne, "result");
  if (!r.heat.empty()) close_result_file(out, heat, nheat, "result");
  if (!r.pulsee.empty()) close_result_file(out, pulse, npulse, "result");
}

void write_text_file(std::ostream& out, const std::string& name, const std::string& text) {
  std::ofstream f = open_result_file(out, name, "result");
  f << text;
  close_result_file(out, f, name, "result");
}

// The leading blank separates the flag from labels that end without one.
std::string yes_no(bool b) { return b ? " T" : " F"; }

// The text of ".inf".
std::string inf_text(const Simulation& sim, int step, double error, double heattotal) {
  // The lines have no keys that would make them independent of order, and several blocks appear
  // only under their setting, so a reader must go by position and by the same settings. Moving or
  // adding a line shifts what follows.
  const Settings& s = sim.settings;
  const State& st = sim.state;
  const int nreg = s.ntotalregion;
  std::ostringstream f;
  write_record(f, "('parameter region No. is ',I4)", {nreg});
  write_record(f, "('temperature = ',F7.1)", {s.opertemp});
  write_record(f, "('Schottky barrier height is ',F7.3,' eV')", {s.schottky});
  write_record(f, "('Drain addtional barrier height is ',F7.3,' eV')", {s.drainsb});
  write_record(f, "('Source addtional barrier height is ',F7.3,' eV')", {s.sourcesb});
  write_record(f, "('drain with workfunc height is ',F7.3,' eV')", {s.drainworkfunc});
  write_record(f, "('source with workfunc height is ',F7.3,' eV')", {s.sourceworkfunc});
  write_record(f, "('vgstart =',F5.2,' vgstop =',F5.2,' vgstep =',F5.2)",
               {s.vgstart, s.vgstop, s.vgstep});
  write_record(f, "('Vd start is ',F5.2,' Vd final is ',F5.2,' vdstep is ',F6.3)",
               {s.vdstart, s.vdstop, s.vdstep});
  // Padded to the full 70 columns because a Fortran A70 field sets a shorter string to the right,
  // behind leading blanks.
  write_record(f, "('Input file is ',A70)", {pad(s.meshfilename, 70)});
  write_record(f, "('output file is ',A70)", {pad(s.outfilename, 70)});
  f << "if use fermi-boltzman" << yes_no(s.iffermiboltzman) << '\n';
  write_record(f, "('The total calculated heat source is ',ES14.5)", {heattotal});
  // Regions given by four range values come first, then those given by three corner points, which
  // are numbered from 1 on their own. With 5 regions of which 2 are triangular, three lines of
  // four values and two lines of six are written.
  for (int k = 1; k <= nreg - s.ntriregion; ++k)
    write_record(f, "(4(ES14.5E3,1X))",
                 {s.regionranges(1, k), s.regionranges(2, k), s.regionranges(3, k),
                  s.regionranges(4, k)});
  for (int k = 1; k <= s.ntriregion; ++k)
    write_record(f, "(6(ES14.5E3,1X))",
                 {s.trirangepts(1, 1, k), s.trirangepts(2, 1, k), s.trirangepts(1, 2, k),
                  s.trirangepts(2, 2, k), s.trirangepts(1, 3, k), s.trirangepts(2, 3, k)});
  // The stored permittivities contain the vacuum value; dividing by kEps0 prints the relative
  // ones. Fifteen values are passed: the first eleven have fields of their own, and the last four
  // fall into the repeated group.
  for (int k = 1; k <= nreg; ++k)
    write_record(f,
                 "(ES14.5E3,1X,F6.1,1X,F7.3,1X,F7.3,1X,F7.3,1X,F7.4,4(1X,F6.3),1X,ES14.5E3,"
                 "100(1X,ES14.5E3))",
                 {s.doping(k), s.dopantenergy(k), s.bandgap(k), s.dielectric(1, k) / kEps0,
                  s.dielectric(2, k) / kEps0, s.offsetratio(k), s.effmass(1, k),
                  s.effmass(2, k), s.effmass(3, k), s.effmass(4, k), s.fixedcharge(k), s.mun(k),
                  s.mup(k), s.taun(k), s.taup(k)});
  for (int k = 1; k <= nreg; ++k)
    write_record(f, "(ES14.5E3,1X,ES14.5E3)", {s.polcharge(1, k), s.polcharge(2, k)});
  // The trap level is the outer loop: the lines of all regions for level 1 come before those of
  // level 2.
  if (s.usetraps && s.ntraplevel > 0)
    for (int l = 1; l <= s.ntraplevel; ++l)
      for (int k = 1; k <= nreg; ++k)
        write_record(f, "(ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3)",
                     {s.trapdensity(k, l), s.trapenergy(k, l), s.trapdegen(k, l),
                      s.traptaun(k, l), s.traptaup(k, l)});
  write_record(f, "('Input file is ',A70)", {pad(s.initialfile, 70)});
  write_record(f, "('The error is ',ES14.5E3,'Error tolerance is ',ES14.5E3)",
               {error, s.convtol});
  write_record(f, "('JG and JpG is ',ES12.5,' ',ES12.5)", {st.curngate, st.curpgate});
  write_record(f, "('JD and JpD is ',ES12.5,' ',ES12.5)", {st.curndrain, st.curpdrain});
  write_record(f, "('JS and JpS is ',ES12.5,' ',ES12.5)", {st.curnsource, st.curpsource});
  write_record(f, "('Jb and Jpb is ',ES12.5,' ',ES12.5)", {st.curnother, st.curpother});
  write_record(f, "('average T is ',ES12.5)", {s.devicetemp});
  write_record(f, "('equivalent VD is ',ES12.5)", {s.vdrain});
  write_record(f, "('equivalent VS is ',ES12.5)", {s.vsource});
  write_record(f, "('equivalent VS is ',ES12.5)", {s.vshift});
  f << "If we consider direct recombination? " << yes_no(s.recombine) << '\n';
  if (s.recombine)
    for (int k = 1; k <= nreg; ++k) write_record(f, "(ES14.5E3)", {s.radcoef(k)});
  if (s.useauger)
    for (int k = 1; k <= nreg; ++k) write_record(f, "(ES14.5E3)", {s.augercoef(k)});
  if (s.doealloyfluc)
    for (int k = 1; k <= nreg; ++k)
      write_record(f, "(I4,1X,8(ES14.5E3,1X))",
                   {s.alloytype(k), s.alloypar(1, k), s.alloypar(2, k), s.alloypar(3, k),
                    s.alloypar(4, k), s.alloypar(5, k), s.alloypar(6, k)});
  if (s.landscape2d) f << "calculate the potential landscape 1/u\n";
  if (s.landscapedos)
    f << "calculate the potential landscape 1/u and use it as the relative DOS reference "
         "point\n";
  if (s.landshiftecv)
    write_record(f, "(ES14.5E3,2X,ES14.5E3,2X)", {s.landshiftec, s.landshiftev});
  if (s.gaussiantraps) {
    for (int k = 1; k <= nreg; ++k) {
      if (s.ngausstrap == 1)
        write_record(f,
                     "(I4,1X,ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3)",
                     {s.gtraptype(k), s.gtrapdensity(k, 1), s.gtrapenergy(k, 1),
                      s.gtrapwidth(k, 1), s.gtrapdegen(k, 1), s.gtraptaun(k, 1),
                      s.gtraptaup(k, 1)});
      else if (s.ngausstrap == 2)
        write_record(f,
                     "(ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3,1X,"
                     "ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3)",
                     {s.gtrapdensity(k, 1), s.gtrapenergy(k, 1), s.gtrapwidth(k, 1),
                      s.gtrapdegen(k, 1), s.gtraptaun(k, 1), s.gtraptaup(k, 1),
                      s.gtrapdensity(k, 2), s.gtrapenergy(k, 2), s.gtrapwidth(k, 2),
                      s.gtrapdegen(k, 2), s.gtraptaun(k, 2), s.gtraptaup(k, 2)});
    }
  }
  f << "If we consider SRH recombination? " << yes_no(s.ifshockley) << '\n';
  write_record(f, "('active region (',2(ES12.5,1X),'),(',2(ES12.5,1X),')')",
               {s.xend[1], s.yend[1], s.xend[2], s.yend[2]});
  write_record(f, "('total step is ',I6)", {step});
  if (s.useevprofile) write_record(f, "(A70)", {pad(s.evfile, 70)});
  if (s.useevversust)
    for (int k = 1; k <= s.evtcount; ++k) write_record(f, "(A70)", {pad(s.evtfile(k), 70)});
  write_record(f, "(I6,' ',I6,' ',I6)", {s.evnpoint, s.evfiletype, s.evsplitrow});
  if (s.usedvprofile)
    write_record(f, "(A70,3(1X,ES12.5))", {pad(s.dvfile, 70), s.dvstart, s.dvend, s.dvorigin});
  write_record(f, "(I6)", {s.maxiter});
  f << "Summation of all parameteres in each region\n";
  f << "region  nfree     pfree    nda      radiative    nonradiatve  Auger\n";
  // These are the sums left by fill_region_sums, which must have run for this bias point;
  // otherwise the table shows those of an earlier one.
  for (int k = 1; k <= nreg; ++k)
    write_record(f, "(I5,1X,7(ES14.5E3,1X))",
                 {k, s.regsumn(k), s.regsump(k), s.regsumdop(k), s.regsumrad(k), s.regsumsrh(k),
                  s.regsumauger(k), s.regsumgen(k)});
  return f.str();
}

}  // namespace

// Integrates ten node quantities over the triangles and adds them up by region, and a second time
// for the triangles inside the summing windows when those are set. The totals live in the settings
// and are cleared first, so a repeated call gives the same result instead of doubling it.
void fill_region_sums(Simulation& sim) {
  Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  // Entry t of reg, of win and of v below must stand for the same quantity, because the sums are
  // added by index alone.
  Array1<double>* reg[10] = {&s.regsumn,   &s.regsump,    &s.regsumdop,  &s.regsumrad,
                             &s.regsumsrh, &s.regsumauger, &s.regsumgen, &s.regsumtrap,
                             &s.regsumposq, &s.regsumnegq};
  Array1<double>* win[10] = {&s.winsumn,   &s.winsump,    &s.winsumdop,  &s.winsumrad,
                             &s.winsumsrh, &s.winsumauger, &s.winsumgen, &s.winsumtrap,
                             &s.winsumposq, &s.winsumnegq};
  for (auto* t : reg) t->fill(0.0);
  // Without summing windows the window totals are neither cleared nor added to.
  if (s.assignsumrange)
    for (auto* t : win) t->fill(0.0);
  for (int e = 1; e <= m.nelem; ++e) {
    const int r = m.elemregion(e);
    // The region number is used directly as an index into the totals, so a triangle outside 1 to
    // ntotalregion is left out of the sums.
    if (r < 1 || r > s.ntotalregion) continue;
    const double area = m.elemarea(e);
    // Mean of the three corner values times the area, which is the exact integral of a quantity
    // that varies linearly over the triangle. Corner values 1, 2 and 3 on an area of 2 give 2 x 2
    // = 4.
    auto avg = [&](auto value) {
      double sum = 0.0;
      for (int k = 1; k <= 3; ++k) sum += value(m.elemnode(k, e));
      return sum / 3.0 * area;
    };
    double v[10];
    v[0] = avg([&](int i) { return m.ndens(i); });
    v[1] = avg([&](int i) { return m.pdens(i); });
    v[2] = avg([&](int i) { return m.iondop(i); });
    v[3] = avg([&](int i) { return m.ratenode(i, 1); });
    v[4] = avg([&](int i) { return m.ratenode(i, 2); });
    v[5] = avg([&](int i) { return m.ratenode(i, 3); });
    v[6] = avg([&](int i) { return m.ratenode(i, 4); });
    v[7] = avg([&](int i) { return m.trapocc(i); });
    // Net charge (in elementary charges per unit depth) of the triangle, by sign.
    const double net = avg([&](int i) {
      return m.pdens(i) - m.ndens(i) + m.iondop(i) + m.dopextra(i);
    });
    // The sign is decided for the triangle as a whole: corner charges of 3, -1 and -1 average to
    // 1/3, so the positive sum grows and the negative one gets nothing. The negative part keeps
    // its sign, so the two sums add up to the net charge.
    v[8] = net >= 0.0 ? net : 0.0;
    v[9] = net < 0.0 ? net : 0.0;
    if (s.assignsumrange) {
      for (int k = 1; k <= s.nsumrange; ++k) {
        // The upper edge belongs to the window and the lower one does not, so an element point on
        // the border of two stacked windows falls into the lower one only. The left and right
        // edges are both outside.
        if (s.sumxleft(k) < m.xelem(e) && m.xelem(e) < s.sumxright(k) &&
            s.sumybottom(k) < m.yelem(e) && m.yelem(e) <= s.sumytop(k)) {
          // Window totals are kept by region, not by window: the windows act together as one area.
          for (int t = 0; t < 10; ++t) (*win[t])(r) += v[t];
          // Stops at the first window that matches, so that overlapping windows do not count a
          // triangle twice.
          break;
        }
      }
    }
    for (int t = 0; t < 10; ++t) (*reg[t])(r) += v[t];
  }
}

// Works from the record alone, so the simulation may already have moved on. The record must have
// been filled by gather_field_records, which also sets the base name and the summary text.
void write_field_records(std::ostream& out, const FieldRecords& r, int team) {
  write_node_files(out, r, team);
  write_element_files(out, r, team);
  write_text_file(out, r.base + ".inf", r.inf);
}

// Collects what write_field_records needs and writes nothing itself unless a mobility fault
// occurs. The base name is set first because the fault handler already builds file names from it.
void gather_field_records(Simulation& sim, int step, double error, FieldRecords& r) {
  r.base = bias_file_name(sim.settings.outfilename, sim.state.biastag, "");
  gather_node_records(sim, r);
  fill_region_sums(sim);
  // A mobility fault stops the run after the node files, as the writer
  // always stopped there.
  gather_element_records(sim, r, [&] { write_node_files(sim.out, r, 1); });
  // Comes last, since the text needs both the fresh region sums and the heat total of the element
  // pass.
  r.inf = inf_text(sim, step, error, r.heattotal);
}

// Gathers and writes in turn: the node files are complete before the element values are computed,
// so a mobility fault there still leaves them on disk.
void write_bias_field_files(Simulation& sim, int step, double error) {
  FieldRecords r;
  r.base = bias_file_name(sim.settings.outfilename, sim.state.biastag, "");
  gather_node_records(sim, r);
  // The team is chosen from the row count, separately for nodes and elements.
  const int nodeteam = loop_team(r.nnode);
  write_node_files(sim.out, r, nodeteam);
  fill_region_sums(sim);
  // No fault handler is passed, because the node files have already been written and closed.
  gather_element_records(sim, r, nullptr);
  write_element_files(sim.out, r, loop_team(r.nelem));
  write_text_file(sim.out, r.base + ".inf", inf_text(sim, step, error, r.heattotal));
}

}  // namespace semitri
