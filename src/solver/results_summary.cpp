/*
 * Turns the currents, region sums and temperatures of one bias point into a console block and one
 * appended record or group of records in each of six text files. Headers are written by a separate
 * call, which has to come before the first point if they are to head the files. The region and
 * window sums are read from the settings and not computed here, so they must already belong to
 * this point. Row layouts are built at run time because the number of per-region columns follows
 * the region count.
 */
#include "solver/results_summary.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "solver/result_file.hpp"

namespace semitri {

namespace {


// Caps the per-region columns of a row, not the totals, which still sum the whole arrays. With 600
// regions a ".Nsum" row lists the first 500, while ".Nsum2" has a record for all 600.
constexpr int kMaxListedRegions = 500;

// Puts gaps[i] blanks between word i and word i + 1, so {"Vg", "Vd"} with {11} gives the two names
// 11 blanks apart. The list of gaps must hold at least one entry fewer than the words, as its end
// is not checked.
std::string join_words(std::initializer_list<std::string_view> words,
                       std::initializer_list<int> gaps) {
  std::string s;
  auto g = gaps.begin();
  for (auto w = words.begin(); w != words.end(); ++w) {
    if (w != words.begin()) s.append(static_cast<size_t>(*g++), ' ');
    s += *w;
  }
  return s;
}

// Array1 counts from 1, so the last index is the extent itself; an empty array sums to 0.
double sum_of(const Array1<double>& a) {
  double s = 0.0;
  for (int i = 1; i <= a.extent(); ++i) s += a(i);
  return s;
}

// A layout of n fields of one descriptor, each followed by 1X; empty for n = 0.
std::string fields(int n, const char* desc) {
  // The comma belongs to the returned text, so a caller can append it to an open format and an
  // empty result leaves no stray separator. For n = 2 the text is a comma, then 2(desc,1X).
  if (n <= 0) return "";
  return "," + std::to_string(n) + "(" + desc + ",1X)";
}

}  // namespace

std::string summary_file_name(const std::string& outfilename, int sweep,
                              const std::string& suffix) {
  std::string name = trim_right(outfilename);
  if (sweep != 0) name += "-Loop-" + std::to_string(sweep);
  return name + suffix;
}

// The headers name every column of their rows (the count of iterations and
// the contact voltages of ".ivall" included).
std::string iv_header() {
  return join_words({"Vg", "Vd", "Vs", "Jng", "Jnd", "Jns", "Jpg", "Jpd", "Jps", "Error", "MaxT",
                     "AverageT", "Iterations"},
                    {11, 12, 11, 11, 11, 11, 9, 11, 11, 8, 6, 6});
}

std::string qe_header() {
  return join_words({"Vg", "Vd", "Vs", "(rad/gen)/jn_in", "non/jn_in", "auger/jn_in",
                     "(rad/gen)/jp", "nonrad/jps", "auger/jp", "other", "regions"},
                    {6, 5, 3, 2, 5, 3, 2, 2, 2, 1}) +
         " ";
}

// The 22 names follow the order of the ".ivall" row in writebiaspoint, 21 reals and the count. A
// column added to one must be added to the other at the same place.
std::string ivall_header() {
  return join_words({"Vg", "Vd", "Vs", "Vbase", "Vref", "Jng", "Jnd", "Jns", "Jnbase", "Jnvref",
                     "Jpg", "Jpd", "Jps", "Jpbase", "Jpvref", "Error", "MaxT", "AverageT",
                     "Vgcontact", "Vdcontact", "Vscontact", "Iterations"},
                    {11, 12, 12, 12, 11, 11, 11, 11, 11, 11, 9, 11, 11, 11, 11, 8, 6, 6, 8, 8, 8});
}

// Works on the names without a sweep number, so the "-Loop-" files get no header here. Because the
// files are opened for appending, a second call with the same outfilename adds another header
// below the existing rows.
void write_summary_headers(std::ostream& out, const std::string& outfilename) {
  const std::string base = trim_right(outfilename);
  for (const char* suffix : {".iv", ".Nsum", ".Nsum2", ".QE", ".ivall"}) {
    const std::string name = base + suffix;
    std::ofstream f = open_result_file(out, name, "summary", true);
    const std::string_view sfx(suffix);
    if (sfx == ".iv") f << iv_header() << '\n';
    if (sfx == ".QE") f << qe_header() << '\n';
    if (sfx == ".ivall") f << ivall_header() << '\n';
    close_result_file(out, f, name, "summary");
  }
}

// The arguments come as vg, vs, vd, but the rows print vg, vd, vs; all three are doubles, so a
// swapped call would compile. Each region sum must have an entry for every region up to
// ntotalregion.
void writebiaspoint(std::ostream& out, const Settings& s, const State& st,
                    const Array1<double>& tlattice, double error, int count, double vg,
                    double vs, double vd, int sweep) {
  // Starting from minus infinity lets any finite temperature replace it, whatever its sign. An
  // empty lattice array would leave that start value in the rows, so it is turned into 0.
  double tmax = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= tlattice.extent(); ++i) tmax = std::max(tmax, tlattice(i));
  if (tlattice.extent() == 0) tmax = 0.0;

  // Console block.
  write_record(out, "('Finished Vd= ',F7.3,' Vg= ',F7.3,' Vs= ',F7.3)", {vd, vg, vs});
  write_record(out,
               "(' Jnd = ',ES14.5E3,' Jns = ',ES14.5E3,' Jng = ',ES14.5E3,' Jnb = ',ES14.5E3)",
               {st.curndrain, st.curnsource, st.curngate, st.curnother});
  write_record(out,
               "(' Jpd = ',ES14.5E3,' Jps = ',ES14.5E3,' Jpg = ',ES14.5E3,' Jpb = ',ES14.5E3)",
               {st.curpdrain, st.curpsource, st.curpgate, st.curpother});
  write_record(out, "(9(ES14.5E3,1X)," + count_field(3, count) + ")",
               {vg, vd, vs, st.curngate, st.curndrain, st.curnsource, error, tmax, s.devicetemp,
                count});

  const int nreg = s.ntotalregion;
  const int m = std::min(nreg, kMaxListedRegions);
  const bool win = s.assignsumrange;
  const std::string names[6] = {
      summary_file_name(s.outfilename, sweep, ".iv"),
      summary_file_name(s.outfilename, sweep, ".Nsum"),
      summary_file_name(s.outfilename, sweep, ".QE"),
      summary_file_name(s.outfilename, sweep, ".ivall"),
      summary_file_name(s.outfilename, sweep, ".IQEALL"),
      summary_file_name(s.outfilename, sweep, ".Nsum2")};
  std::ofstream iv = open_result_file(out, names[0], "summary", true);
  std::ofstream nsum = open_result_file(out, names[1], "summary", true);
  std::ofstream qe = open_result_file(out, names[2], "summary", true);
  std::ofstream ivall = open_result_file(out, names[3], "summary", true);
  std::ofstream iqeall = open_result_file(out, names[4], "summary", true);
  std::ofstream nsum2 = open_result_file(out, names[5], "summary", true);

  // Only ".iv" and ".ivall" show the gate voltage with the constant-gate-current offset added; the
  // console and the other files print the plain set value. With vg = 1 and an offset of 0.2 these
  // two files read 1.2.
  const double vgo = vg + st.constigoffset;
  write_record(iv, "(12(ES16.7E3,1X)," + count_field(4, count) + ")",
               {vgo, vd, vs, st.curngate, st.curndrain, st.curnsource, st.curpgate, st.curpdrain,
                st.curpsource, error, tmax, s.devicetemp, count});
  write_record(ivall, "(21(ES16.7E3,1X)," + count_field(4, count) + ")",
               {vgo, vd, vs, s.vbase, s.vref, st.curngate, st.curndrain, st.curnsource,
                st.curnbase, st.curnvref, st.curpgate, st.curpdrain, st.curpsource, st.curpbase,
                st.curpvref, error, tmax, s.devicetemp, st.vgate, s.vdrain, s.vsource, count});

  // ".Nsum": totals then the per-region lists.
  const Array1<double>* reg[8] = {&s.regsumn,   &s.regsump,   &s.regsumdop,   &s.regsumrad,
                                  &s.regsumsrh, &s.regsumauger, &s.regsumgen, &s.regsumtrap};
  const Array1<double>* wins[8] = {&s.winsumn,   &s.winsump,     &s.winsumdop, &s.winsumrad,
                                   &s.winsumsrh, &s.winsumauger, &s.winsumgen, &s.winsumtrap};
  // With a window the eight totals come from the window sums and the region count is left out,
  // while the lists that follow still hold whole-region sums. Without one, m = 2 gives 3 voltages,
  // the count, 8 totals and 16 list entries, 28 values in all. The format below must make the same
  // choice about the count.
  std::vector<FmtValue> row = {vg, vd, vs};
  if (!win) row.emplace_back(m);
  for (int k = 0; k < 8; ++k) row.emplace_back(sum_of(win ? *wins[k] : *reg[k]));
  for (int k = 0; k < 8; ++k)
    for (int i = 1; i <= m; ++i) row.emplace_back((*reg[k])(i));
  write_record(nsum,
               std::string("(3(F8.4,1X)") + (win ? "" : ",I5,1X") +
                   fields(8 + 8 * m, "ES16.8E3") + ")",
               row);

  // ".Nsum2": totals, then one record per region.
  row = {vg, vd, vs, nreg};
  // Seven of the eight quantities are used here: regsumtrap, the last in reg, is left out. These
  // totals come from the region sums even when a window is set.
  for (int k = 0; k < 7; ++k) row.emplace_back(sum_of(*reg[k]));
  write_record(nsum2, "(3(F8.4,1X),I5,1X,7(ES14.5E3,1X))", row);
  for (int i = 1; i <= nreg; ++i) {
    row = {i};
    for (int k = 0; k < 7; ++k) row.emplace_back((*reg[k])(i));
    write_record(nsum2, "(I5,1X,7(ES14.5E3,1X))", row);
  }

  // Inflows and the emission ratios: R1..R3 against the larger inflow, R4..R6
  // against the smaller; all zero unless both inflows exceed 1e-20 and differ.
  const double q = kElementaryCharge;
  // Only positive terminal currents count as inflow, so current leaving through one contact does
  // not cancel what enters at another: drain 3 and source -3 give an inflow of 3, not 0.
  auto positive = [](double x) { return x > 0.0 ? x : 0.0; };
  const double jnin = positive(st.curngate) + positive(st.curndrain) + positive(st.curnsource);
  const double jpin = positive(st.curpgate) + positive(st.curpdrain) + positive(st.curpsource);
  const double srad = sum_of(win ? s.winsumrad : s.regsumrad);
  const double ssrh = sum_of(win ? s.winsumsrh : s.regsumsrh);
  const double saug = sum_of(win ? s.winsumauger : s.regsumauger);
  double r[6] = {0, 0, 0, 0, 0, 0};
  // The threshold keeps both divisors away from zero. For inflows of 2 and 1 and q * srad = 1,
  // r[0] is 0.5 and r[3] is 1. The test for equality is exact, so inflows that differ only by
  // rounding still give ratios, with both sets nearly the same.
  if (jnin > 1e-20 && jpin > 1e-20 && jnin != jpin) {
    const double big = std::max(jnin, jpin), small = std::min(jnin, jpin);
    r[0] = q * srad / big;
    r[1] = q * ssrh / big;
    r[2] = q * saug / big;
    r[3] = q * srad / small;
    r[4] = q * ssrh / small;
    r[5] = q * saug / small;
  }
  // The per-region ratios divide by the electron inflow; without one (an
  // equilibrium point) they read 0 instead of a division by zero.
  auto per_inflow = [&](double x) { return jnin > 1e-20 ? q * x / jnin : 0.0; };
  row = {vg, vd, vs};
  for (double x : r) row.emplace_back(x);
  // The order is all regions of one rate, then all of the next, not the three rates region by
  // region. These are whole-region sums even when the six ratios before them used the window.
  for (const Array1<double>* t : {&s.regsumrad, &s.regsumsrh, &s.regsumauger})
    for (int i = 1; i <= m; ++i) row.emplace_back(per_inflow((*t)(i)));
  write_record(qe, "(3(F8.4,1X)" + fields(6 + 3 * m, "ES14.5E3") + ")", row);

  // After the voltages come 18 reals: for gate, drain and source the electron minus the hole
  // current, then each current alone, the three rates times q, and the six ratios added below. The
  // 18 in the format must follow any change here.
  row = {vg,           vd,           vs,
         st.curngate - st.curpgate, st.curndrain - st.curpdrain, st.curnsource - st.curpsource,
         st.curngate,  st.curndrain, st.curnsource,
         st.curpgate,  st.curpdrain, st.curpsource,
         q * srad,     q * ssrh,     q * saug};
  for (double x : r) row.emplace_back(x);
  row.emplace_back(m);
  // Unlike the lists in ".QE", these are the bare sums, neither multiplied by q nor divided by an
  // inflow.
  for (const Array1<double>* t : {&s.regsumrad, &s.regsumsrh, &s.regsumauger})
    for (int i = 1; i <= m; ++i) row.emplace_back((*t)(i));
  write_record(iqeall, "(3(F8.4,1X),18(ES14.5E3,1X),I4,1X" + fields(3 * m, "ES14.5E3") + ")",
               row);

  close_result_file(out, iv, names[0], "summary");
  close_result_file(out, nsum, names[1], "summary");
  close_result_file(out, qe, names[2], "summary");
  close_result_file(out, ivall, names[3], "summary");
  close_result_file(out, iqeall, names[4], "summary");
  close_result_file(out, nsum2, names[5], "summary");
}

}  // namespace semitri
