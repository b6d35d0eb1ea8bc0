// Run settings of the file, run-mode and solver-control cards.
#pragma once

#include <string>

namespace semitri {

struct RunSettings {
  std::string meshfilename;              // mesh file or structured-mesh setting file
  int meshtype = 0;                      // 2 structured, 3 gmsh, other "Set mesh"
  std::string outfilename;               // base name of every result file
  std::string initialfile = "NO";        // "NO" in its first two characters: none
  std::string fermitablefile = "fermi.dat";  // stored and echoed only
  std::string rcwafilename;              // stored only
  bool call2drcwa = false;
  bool only2drcwa = false;
  bool callpoissonexternal = false;
  bool call2dnegf = false;
  double convtol = 1e-5;                 // convergence tolerance of a bias point
  int maxiter = 1500;                    // iteration limit of a bias point
  double xend[3] = {0.0, 1.1e-6, 1.88999e-4};  // xend[1] left, xend[2] right x, cm
  double yend[3] = {0.0, 1.73e-5, 1.4e-5};     // yend[1] top, yend[2] bottom y, cm
  bool iffermiboltzman = false;          // Boltzmann statistics
  bool usepardiso = false;               // sparse direct solver for every system
};

}  // namespace semitri
