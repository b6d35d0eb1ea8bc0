// Rules and volumes for n-dimensional simplices given by their vertices.
//
// v(1..lda, 1..n+1), lda >= n + 1: row k holds vertex k (v(k, i) its
// coordinate i, k = 1..n+1); column n + 1 is work space. The volumes come
// from the determinant of the vertex matrix bordered by a column of ones,
// factored in place: on return v holds the factors, no longer the vertices.
// A degenerate simplex (an exactly zero pivot) gives 0 with the
// factorisation's message; so do illegal dimensions.
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// Degree-2 rule with n + 1 points.
void simplex_rule_nd(std::ostream& out, const IntegrandN& f, int lda, int n, Array2<double>& v,
                     double& result);
double simplex_volume_nd(std::ostream& out, int lda, int n, Array2<double>& v);
// n! times the simplex volume: the parallelepiped spanned by the edges.
double parallelepiped_volume_nd(std::ostream& out, int lda, int n, Array2<double>& v);
double simplex_unit_volume_nd(int n);  // 1 / n! (1 for n < 1)

}  // namespace semitri
