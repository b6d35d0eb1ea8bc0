// Pieces shared by the sparse and the dense routines of the contour-integral
// eigensolver layer: argument checks, output clearing, the quadrature rule
// and the small dense helpers of the reduced problems.
#pragma once

#include <vector>

namespace semitri::feast_detail {

// The parameters the layer reads, taken from fpm (numbered from 1).
struct FeastParams {
  int contour_points = 8;   // fpm(2)
  double tolerance = 1e-12; // 10^-fpm(3)
  int max_loops = 20;       // fpm(4)
  bool initial_subspace = false;  // fpm(5)
  bool residual_test = false;     // fpm(6)
};

// Checks n, fpm, the interval and m0 in that order; returns 0 or the status
// of the first fault and fills p when all hold.
int check_arguments(int n, const int* fpm, double emin, double emax, int m0, FeastParams& p);

// Sets m = 0 and clears e (m0), x (n x m0) and res (m0).
void clear_outputs(int n, int m0, double* e, double* x, double* res, int* m);

// Nodes and weights of the Gauss-Legendre rule of np points on [-1, 1].
void gauss_legendre(int np, std::vector<double>& x, std::vector<double>& w);

// C (m x n) = A^T (k x m)^T B (k x n): the Gram products of the reduced
// problems, column-major.
void gram(int k, int m, int n, const double* a, const double* b, double* c);

// Eigenvalues (ascending) and orthonormal eigenvectors of the symmetric
// k x k matrix s (replaced by the vectors); returns LAPACK's info.
int symmetric_eigen(int k, std::vector<double>& s, std::vector<double>& w);

}  // namespace semitri::feast_detail
