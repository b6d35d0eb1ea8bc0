// Settings of the region-geometry cards: gmsh surfaces and boundary lines, shape regions, sum windows.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct GeometrySettings {
  int ngmshsurf = 0;                     // regions that are gmsh surfaces
  int ngmshlinebnd = 0;                  // gmsh curves that become mesh objects
  Array3<double> trirangepts;            // (2, 4, ntriregion) corner points
  Array1<int> triregiontype;             // shape code of each shape region
  Array1<double> trispacing;             // spacing of periodic copies
  bool assignsumrange = false;
};

}  // namespace semitri
