// The per-bias field files of the present state (".fet", ".pulsevc", ".jn",
// ".e", ".heat", ".pulsee", ".inf"), named outfilename + "." + biastag +
// suffix, and the per-region sums that the bias-point summary prints.
//
// A write is made of two parts: gathering the values of every record from
// the state (and the region sums), which must happen on the thread that
// owns the state, and formatting and writing them, which may happen on
// another thread from the gathered copy (the snapshot of a bias point's
// first iteration is written that way while the iteration goes on).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace semitri {

struct Simulation;

// The values of every record of one set of field files, and the text of
// ".inf".
struct FieldRecords {
  std::string base;          // outfilename.biastag
  int nnode = 0, nelem = 0;
  std::vector<double> fet;   // 21 reals per node
  std::vector<int> region;   // the last column of ".fet"
  std::vector<double> pulsevc, jn, e, heat, pulsee;  // empty when not written
  double heattotal = 0.0;
  std::string inf;
};

// Rewrites the field files of the present biastag and fills the region
// sums; step (the caller's iteration count) and error go into ".inf".
void write_bias_field_files(Simulation& sim, int step, double error);

// The records of write_bias_field_files, gathered (the region sums are
// filled here) but not written. A mobility fault stops the run as the
// writer does, after writing the node files.
void gather_field_records(Simulation& sim, int step, double error, FieldRecords& r);

// Writes the files of gathered records, formatting with `team` threads (1:
// no parallel region). A file that cannot be opened or written stops the
// run through `out`.
void write_field_records(std::ostream& out, const FieldRecords& r, int team);

// The region sums (and with $assignsumrange the window sums) of the present
// densities and rates.
void fill_region_sums(Simulation& sim);

}  // namespace semitri
