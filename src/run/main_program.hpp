// The main sequence of a run: defaults, banner, command line, deck, then the
// stages in their fixed order and one of the three run modes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace semitri {

struct Simulation;

// The stages the main sequence calls; tests put recorders in their place.
struct Stages {
  std::function<void(Simulation&, const std::string&)> readpar;
  std::function<void(Simulation&)> fermiintegrandload, gausstrapload, meshgeneration,
      loadgmshmesh, readsetmesh, setquadrature, loadparameter, calculatearea,
      initialtotalmatrix, setflbp, cavitysolve, heatsweep, biassweep;
  // Checks the mesh after its source (in every build).
  std::function<void(Simulation&)> meshcheck;
};

// The real stages of this build.
Stages default_stages();

// The exit status of a run that ended normally but left some bias points
// of its sweep unconverged (their results are written).
inline constexpr int kUnconvergedStatus = 2;

// Runs the program on the command-line arguments (without the program
// name); returns the exit status: 0 a normal end, 1 a fatal error,
// kUnconvergedStatus when bias points did not converge.
int run_semitri(Simulation& sim, const std::vector<std::string>& args,
                const Stages& stages);

// Prints the start-up banner (version false) or the closing banner (true).
void print_banner(std::ostream& out, bool closing);

}  // namespace semitri
