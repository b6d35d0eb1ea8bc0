// The linear-solve service: every linear system of the device equations is
// solved by number. The number fixes the matrix, its value array, the
// right-hand side and the solution vector:
//
//   0  Poisson,  val   rhsvec     -> potential
//   1  Poisson,  val   poisresid  -> poisupdate
//   2  electron, val   rhsvec     -> slotn
//   3  hole,     val   rhsvec     -> slotp
//   4  electron, val   rhsvec     -> tlattice
//   5  Poisson,  val   rhsvec     -> pulsesol
//   6  electron, val   rhsvec     -> slotn
//   7  electron, val2  rhsvec     -> sparse direct: slotn, then copied into
//                                    rhsvec; banded: rhsvec only
//   11 / 81  factorise Poisson val into keptfactors1 / keptfactors2
//   12 / 82  solve poisresid -> poisupdate with those factors (the matrix
//            values of the factorisation, not the present ones)
//   13 / 83  release them (nothing to release is no fault)
//
// With $usepardiso the sparse direct solver serves every number; without it
// banded LU does (kept band factors for 11-13 and 81-83). Any other number
// solves nothing and sets status to -1.
//
// A solve that fails (a NaN in the matrix, a failed analysis, factorisation
// or solve, a zero pivot of the band LU, a solution that is not finite, a
// solve with kept factors that do not exist) prints the back end's lines and
// a line naming the system and stops the run (status 1). status is written
// only by the banded back end (its LAPACK code, 0 since failures stop); the
// sparse direct back end leaves it as the caller set it.
#pragma once

#include <ostream>
#include <vector>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

struct Simulation;

void solvelinearsystem(std::ostream& out, bool usepardiso, Systems& sys, int id, int& status);
void solvelinearsystem(Simulation& sim, int id, int& status);

// Factors of a system matrix kept from one solve to the next while its
// values stay the same (the heat time steps, whose matrix is the same at
// every step), with the values they were made from.
struct KeptSystemFactors {
  pardisohandle handle;
  std::vector<double> values;
  void release() {
    handle.sparse.release();
    handle.band.release();
    values.clear();
    values.shrink_to_fit();
  }
};

// Solves the one-shot system id (0 to 6) as solvelinearsystem does, with the
// same checks, stops and solution, but with the factors held in kept when
// they were made from the present matrix values (bit for bit); otherwise it
// factorises the matrix and keeps its factors there.
void solve_with_kept_factors(Simulation& sim, int id, KeptSystemFactors& kept);

// Sparse direct back end. valsel 1 selects val, any other value val2.
void pardisosolve(std::ostream& out, Systems& sys, int id, const sprsmatrix& a,
                  Array1<double>& solution, const Array1<double>& rhs, int valsel);
void pardisofactorize(std::ostream& out, Systems& sys, int id, pardisohandle& handle,
                      const sprsmatrix& a, int valsel);
void pardisobacksubst(std::ostream& out, int id, pardisohandle& handle, const sprsmatrix& a,
                      Array1<double>& solution, const Array1<double>& rhs);
void pardisorelease(pardisohandle& handle);

// Banded back end: one-shot solves of 0 to 7 by dgbsv; 11-13 and 81-83 with
// kept band factors (dgbtrf once, dgbtrs per solve).
void bandsolve(std::ostream& out, Systems& sys, int id, int& status);

// The analysed pattern of the system matrices for the sparse direct solver,
// made once (stops the run when the analysis fails).
const std::shared_ptr<const SparsePattern>& system_pattern(std::ostream& out, Systems& sys,
                                                           int id);

}  // namespace semitri
