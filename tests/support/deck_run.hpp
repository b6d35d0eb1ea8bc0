// Test support: runs deck texts through the deck reader in-process, and
// whole programs in a scratch folder.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri::test {

struct DeckResult {
  int status = -1;       // -1: the deck was read to its end; else the stop status
  std::string console;   // everything printed
};

// Reads the deck text into sim.settings (the console goes to the result).
// The Simulation must have been built on `console`.
inline DeckResult read_deck_text(Simulation& sim, std::ostringstream& console,
                                 const std::string& deck) {
  DeckResult r;
  std::istringstream in(deck);
  try {
    read_deck(sim, in);
  } catch (const RunStop& stop) {
    r.status = stop.status();
  }
  r.console = console.str();
  return r;
}

// True when the console holds the text.
inline bool has(const std::string& console, const std::string& text) {
  return console.find(text) != std::string::npos;
}

// How many times the text holds `what` (overlapping places counted).
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The usual row-error message of a table card.
inline std::string row_message(const std::string& card) {
  return "Error! The program has not finished reading " + card +
         ". Usually you may missed some layer data";
}

// The deck stopped the run with status 1 and the console ends with the text.
inline ::testing::AssertionResult stops_ending_with(const DeckResult& r,
                                                    const std::string& text) {
  const std::string& out = r.console;
  if (r.status == 1 && out.size() >= text.size() &&
      out.compare(out.size() - text.size(), text.size(), text) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "status " << r.status << ", console:\n" << out;
}

// The deck stopped the run with status 1 and the console holds the text.
inline ::testing::AssertionResult stops_with(const DeckResult& r, const std::string& text) {
  if (r.status == 1 && has(r.console, text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "status " << r.status << ", console:\n" << r.console;
}

// Every mandatory card but the region count and the region geometry, for
// decks that must pass the mandatory checks to reach a later one.
inline const std::string kMandatoryCards =
    "$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 0.1\n$drainbias\n0 0 0.1\n"
    "$sourcebias\n0\n$infile\nmesh.msh\n3\n$outfile\nout\n";

// A fresh Simulation with its own console, for one deck.
struct DeckFixture {
  std::ostringstream console;
  Simulation sim{console, 12345};
  DeckResult read(const std::string& deck) { return read_deck_text(sim, console, deck); }
};

// A scratch folder that is removed afterwards; the current directory is
// moved into it for the object's lifetime.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : old_(std::filesystem::current_path()),
        dir_(std::filesystem::temp_directory_path() /
             ("semitri-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file) << text;
  }
  std::string read(const std::string& file) const {
    std::ifstream in(dir_ / file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path old_, dir_;
};

// Runs a shell command in the current directory with its output sent to
// the file; returns its exit status (-1 when it did not exit), the output in
// `output`.
inline int run_into_file(const std::string& command, const std::string& file,
                         std::string& output) {
  const std::string cmd = command + " > " + file + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  output = ss.str();
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs the semitri binary on a deck in the current directory; returns the
// exit status, the console in `console` (also left in console.txt).
inline int run_binary(const std::string& args, std::string& console) {
  return run_into_file(std::string(SEMITRI_BINARY) + " " + args, "console.txt", console);
}

// Runs a shell command in the current directory; returns its exit status
// (127: the command was not found), its output in `output` (also left in
// command.txt).
inline int run_binary_command(const std::string& command, std::string& output) {
  return run_into_file(command, "command.txt", output);
}

// The numbers of a text table, one row per non-empty line, after `skip`
// lines.
inline std::vector<std::vector<double>> table_of(const std::string& text, size_t skip = 0) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  size_t n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (n < skip) continue;
    std::vector<double> row;
    std::istringstream l(line);
    for (std::string w; l >> w;) row.push_back(std::stod(w));
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The whole text of a file (empty when it cannot be read).
inline std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Copies every file of examples/<example> into the scratch folder.
inline void copy_example(const ScratchDir& dir, const std::string& example) {
  const std::filesystem::path src = std::filesystem::path(SEMITRI_SOURCE_DIR) / "examples" / example;
  for (const auto& e : std::filesystem::directory_iterator(src))
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace semitri::test
