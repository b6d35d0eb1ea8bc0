// Compressed-row matrices numbered from 1 and their products and triangular
// solves, for the iterative solvers. Row i holds the entries ia(i) ..
// ia(i+1) - 1: values a(k) in the columns ja(k), columns increasing within
// a row. Vectors are given by the address of their first entry (they may
// lie inside a larger work array) and hold n values; u and v are distinct.
#pragma once

#include "common/array.hpp"

namespace semitri {

// The inner product of two vectors of n values.
double vector_dot(int n, const double* u, const double* v);

// v = A u.
void csr_gemv(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              const double* u, double* v);

// v = A u for the symmetric matrix whose upper triangle (diagonal included)
// the entries with column >= row describe; entries below the diagonal are
// ignored.
void csr_symv_upper(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                    const double* u, double* v);

// Solves L v = u, L unit lower triangular from the entries with column < row.
void csr_trsv_lower_unit(int n, const Array1<double>& a, const Array1<int>& ia,
                         const Array1<int>& ja, const double* u, double* v);

// Solves U v = u, U upper triangular from the entries with column >= row;
// every row must hold its diagonal.
void csr_trsv_upper(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                    const double* u, double* v);

}  // namespace semitri
