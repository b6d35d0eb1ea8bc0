// The result files of an RCWA run (rcwa_results.hpp).
#include "rcwa/rcwa_results.hpp"

#include <fstream>
#include <vector>

#include "common/fortran_format.hpp"
#include "solver/result_file.hpp"

namespace semitri {
namespace {

// Writes the results of a run as twelve text files that share one base name. The position of a
// name in the list ties it to its data, so the list and the write calls must keep the same order.
// Plain tables and vectors go through a helper that asks a callable for each value by 1-based row
// and column; the summary and the field drive the writer directly. Each file is closed before the
// next is opened.
constexpr const char* kRow = "(843(F9.3,1X))";     // a table row
constexpr const char* kColumn = "(F9.3,1X)";       // one value per line
constexpr const char* kFarRow = "(843(D24.3,1X))";

// The quality factor's field: F9.3, or ES9.2 when F9.3 cannot hold it.
std::string q_layout(double q) {
  // A value too wide for its field prints as asterisks, which the first character reveals.
  // 99999.999 just fits nine places; 123456.789 needs ten and goes out as 1.23E+05.
  return format_record("(F9.3)", {q})[0] == '*' ? "(F9.3,1X,ES9.2,1X,F9.3,1X)"
                                                 : "(3(F9.3,1X))";
}

class Writer {
 public:
  Writer(std::ostream& out, const std::string& name)
      : out_(out), name_(name), f_(open_result_file(out, name, "RCWA result")) {}
  // Destruction does not go through close_result_file, so whoever uses a Writer must call close()
  // after the last row.
  ~Writer() = default;

  void row(const char* layout, const std::vector<FmtValue>& v) { write_record(f_, layout, v); }
  void close() { close_result_file(out_, f_, name_, "RCWA result"); }

 private:
  std::ostream& out_;
  std::string name_;
  std::ofstream f_;
};

// A table (n rows) written one row per line, row r holding value(r, c) for
// c = 1 .. ncol.
template <class F>
void table(std::ostream& out, const std::string& name, const char* layout, int nrow, int ncol,
           F value) {
  Writer f(out, name);
  std::vector<FmtValue> v;
  for (int r = 1; r <= nrow; ++r) {
    v.clear();
    for (int c = 1; c <= ncol; ++c) v.emplace_back(value(r, c));
    f.row(layout, v);
  }
  f.close();
}

}  // namespace

std::array<std::string, 12> rcwa_result_names(const std::string& base) {
  std::array<std::string, 12> n;
  const char* suffix[12] = {"_rcwa2d.dat",
                            "_rcwatopreflectivity.dat",
                            "_rcwabottomflectivity.dat",
                            "_rcwatoptransmission.dat",
                            "_rcwabottomtransmission.dat",
                            "_rcwaef2d.dat",
                            "_rcwatopemmision.dat",
                            "_rcwabottomemmision.dat",
                            "_x.dat",
                            "_z.dat",
                            "_degree.dat",
                            "_farfield.dat"};
  for (int i = 0; i < 12; ++i) n[i] = base + suffix[i];
  return n;
}

void write_rcwa_results(std::ostream& out, const RcwaRun& run) {
  const RcwaParams& p = run.p;
  const int W = p.lamdalength, A = p.anglelength, S = run.totalslice;
  const auto names = rcwa_result_names(run.base);

  {
    Writer f(out, names[0]);
    // The layout is chosen per line, so one large quality factor leaves the other rows in F9.3.
    for (int w = 1; w <= W; ++w)
      f.row(q_layout(run.qfactor(w)).c_str(), {p.lamda2(w), run.qfactor(w), run.peak(w)});
    f.close();
  }
  // Same order as suffixes 1 to 4: t = 2 pairs toptransmit with names[3], the top transmission
  // file.
  const Array<double, 2>* side[4] = {&run.topreflect, &run.botreflect, &run.toptransmit,
                                     &run.bottransmit};
  for (int t = 0; t < 4; ++t)
    table(out, names[1 + t], kRow, W, A, [&](int w, int a) { return (*side[t])(w, a); });
  {
    Writer f(out, names[5]);
    std::vector<FmtValue> v;
    for (int w = 1; w <= W; ++w)
      for (int i = 1; i <= S; ++i) {
        v.clear();
        for (int j = 1; j <= kRcwaGrid; ++j) v.emplace_back(run.coefield(i, j, w).real());
        // kColumn holds one value, so this record spreads over kRcwaGrid lines. The point (i, j,
        // w) stands on line ((w - 1) * S + i - 1) * kRcwaGrid + j.
        f.row(kColumn, v);
      }
    f.close();
  }
  // The emission arrays are indexed angle first; swapping the indices here gives one row per
  // wavelength, as in the reflectivity files.
  table(out, names[6], kRow, W, A, [&](int w, int a) { return run.topemission(a, w); });
  table(out, names[7], kRow, W, A, [&](int w, int a) { return run.botemission(a, w); });
  table(out, names[8], "(F15.3,1X)", kRcwaGrid, 1, [&](int j, int) { return run.xgrid(j); });
  table(out, names[9], kColumn, S, 1, [&](int i, int) { return run.zslice(i); });
  table(out, names[10], kColumn, A, 1, [&](int a, int) { return p.angle2(a); });
  // Here the rows are directions and the columns wavelengths, the other way round from the angle
  // tables.
  table(out, names[11], kFarRow, kRcwaDirections, W,
        [&](int i, int w) { return run.farfield(i, w); });
}

}  // namespace semitri
