// Settings of the region-geometry cards: gmsh surfaces and boundary lines, shape regions, sum windows.
// The rectangles of $ranges live in RegionSettings::regionranges.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct GeometrySettings {
  // gmsh regions (regions 1 to ngmshsurf) and boundary lines.
  int ngmshsurf = 0;                     // regions that are gmsh surfaces
  Array1<int> gmshsurfid;                // (ngmshsurf) surface entity of region j
  int ngmshlinebnd = 0;                  // gmsh curves that become mesh objects
  Array1<int> gmshlinebnd;               // (ngmshlinebnd) line entity of boundary line b
  Array1<int> gmshlinecode;              // (ngmshlinebnd) object code of line b
  Array1<int> gmshlinework;              // (ngmshlinebnd) filled by the gmsh loader

  // Shape regions: shape i is region ntotalregion - ntriregion + i.
  Array3<double> trirangepts;            // (2, 5, ntriregion) point k = (x, y); k <= 3, 4 for code 44
  Array1<int> triregiontype;             // shape code of each shape region (preset 1)
  Array1<int> triperiod;                 // number of periodic copies (preset 1)
  Array1<double> trispacing;             // spacing of periodic copies (preset 0)

  // Windows of the region sums, cm.
  bool assignsumrange = false;
  int nsumrange = 0;
  Array1<double> sumxleft, sumxright, sumytop, sumybottom;  // (nsumrange)
  Array1<double> winsumn, winsump, winsumrad, winsumgen, winsumsrh, winsumauger, winsumdop,
      winsumposq, winsumnegq, winsumtrap;                   // (ntotalregion)
};

}  // namespace semitri
