#include "solver/field_writer.hpp"

#include <sstream>
#include <system_error>
#include <utility>

#include "common/stop.hpp"

namespace semitri {

FieldWriter::~FieldWriter() { join(); }

void FieldWriter::join() {
  if (worker_.joinable()) worker_.join();
  records_.reset();
}

void FieldWriter::start(std::ostream& console, FieldRecords records) {
  wait(console);
  records_ = std::make_unique<FieldRecords>(std::move(records));
  auto job = [this] {
    // The console belongs to the main thread: the lines of a failure are
    // kept and printed when the main thread waits for the writer.
    std::ostringstream lines;
    try {
      write_field_records(lines, *records_, 1);
    } catch (const RunStop& stop) {
      lines_ = lines.str();
      status_ = stop.status() != 0 ? stop.status() : 1;
    } catch (...) {
      error_ = std::current_exception();
    }
  };
  try {
    worker_ = std::thread(job);
  } catch (const std::system_error&) {
    // No thread to be had: the files are written here and now.
    write_field_records(console, *records_, 1);
    records_.reset();
  }
}

void FieldWriter::wait(std::ostream& console) {
  join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  if (status_ != 0) {
    console << lines_;
    lines_.clear();
    stop_run(std::exchange(status_, 0));
  }
}

int FieldWriter::settle(std::ostream& console) noexcept {
  join();
  int status = 0;
  if (error_) {
    error_ = nullptr;
    status = 1;
  }
  if (status_ != 0) {
    console << lines_;
    lines_.clear();
    status = std::exchange(status_, 0);
  }
  return status;
}

}  // namespace semitri
