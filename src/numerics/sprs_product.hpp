// Products of a sprsmatrix with a vector: b = A x with the first value array
// (sprsax_dp) or the second (sprsax2_dp). x and b are distinct arrays of n
// values; a length that differs from n stops the run before b is touched.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

void sprsax_dp(std::ostream& out, const sprsmatrix& a, const Array1<double>& x,
               Array1<double>& b);
void sprsax2_dp(std::ostream& out, const sprsmatrix& a, const Array1<double>& x,
                Array1<double>& b);

}  // namespace semitri
