// The writer thread of the field-file snapshots. The bias-sweep iteration
// writes the field files of a point at its first iteration (and every
// 1000th) so that a long or stuck point leaves a snapshot; those files are
// written from a copy of the state on a thread of their own while the
// iteration goes on. At most one snapshot is in flight: the next write of
// any result files (the converged point's, a later snapshot) waits for it
// first, so the files on disk end as a serial run leaves them, and a
// snapshot that could not be written stops the run there with its message.
#pragma once

#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "solver/results_fields.hpp"

namespace semitri {

class FieldWriter {
 public:
  FieldWriter() = default;
  ~FieldWriter();  // waits for the snapshot in flight; its failure is dropped
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;

  // Starts writing the records (after waiting for the one in flight).
  void start(std::ostream& console, FieldRecords records);
  // Waits for the snapshot in flight, if any; when it failed, prints its
  // lines on the console and stops the run with its status (or rethrows
  // what it threw).
  void wait(std::ostream& console);
  // Waits for the snapshot in flight when the run is already stopping for
  // another reason: the lines of a failed write are printed on the console
  // (so that its file is named) and its status returned, 0 when it was
  // written or nothing was in flight. Throws nothing.
  int settle(std::ostream& console) noexcept;
  bool busy() const { return worker_.joinable(); }

 private:
  void join();
  std::thread worker_;
  std::string lines_;    // what the failed write printed
  int status_ = 0;       // its stop status, 0 when it did not stop
  std::exception_ptr error_;
  std::unique_ptr<FieldRecords> records_;
};

}  // namespace semitri
