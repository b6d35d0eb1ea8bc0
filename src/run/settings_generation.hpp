// Settings of the optical-generation cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct GenerationSettings {
  bool generation = false;               // optical generation on
  bool usegenfunc = false;               // generation from a generation function
  double lightscale = 1.0;               // multiplier of the node generation rate

  bool onlyelegen = false;               // generation term on electrons only
  bool onlyholegen = false;              // generation term on holes only (electrons win)
  bool usegenfile = false;               // node rates from the generation-profile file
  bool usegenspecfunc = false;           // outside special generation function
  bool usespecgen = false;               // analytic profiles added to the region rates

  std::string genfile;                   // generation-profile file
  int gentype = 0;                       // file type 1 (file coordinates) or 2 (moved grid)
  // genvalues[1] intensity factor, [2] wavelength (m), [3], [4] x and y (um)
  // of the grid's first point for type 2.
  double genvalues[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

  // Analytic profiles of $usespecgen (coordinates and lengths in cm).
  int nspecgen = 0;
  Array1<int> specgentype;               // (nspecgen) type 1, 2 or 3
  Array1<double> specgenpar1, specgenpar2, specgenpar3, specgenpar4, specgenpar5,
      specgenpar6;                       // (nspecgen) each
};

}  // namespace semitri
