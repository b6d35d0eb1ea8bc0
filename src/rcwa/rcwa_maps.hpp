// Field maps of the emission kernel: the depth of every map row and the
// modal field of one pass on the rows of layers 1..L-1.
#pragma once

#include "rcwa/rcwa_stack.hpp"

namespace semitri {

// mapz(1..S) = 0, then the nzlayer(1) rows of the top half-space evenly from
// -thickness(1) to 0 and the nzlayer(l) rows of layer l = 2..L-1 evenly from
// its top interface to its bottom one, both ends included (a single row lies
// at the start of its layer).
void rcwa_fill_mapz(const RcwaStack& st, const RcwaWork& wk, Array1<double>& mapz);

// Adds the Ey and magnetic-companion field of the pass (from the scaled
// syssol; the standing waves of a grazing mode) at every map row and x point
// into slice iwl of eymap and hxmap.
void rcwa_add_layer_maps(const RcwaStack& st, int iwl, const RcwaWork& wk,
                         const Array1<double>& mapz, Array3<Complex>& eymap,
                         Array3<Complex>& hxmap);

}  // namespace semitri
