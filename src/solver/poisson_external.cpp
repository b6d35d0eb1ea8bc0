/*
 * Solves the Poisson equation once with frozen charges and the pulse-mode contact values, and
 * writes the resulting potential to a result file. poissonexternal freezes the charges when asked,
 * saves the run's state, lets fillpoissonext build the system, solves it, puts the state back and
 * then writes. The frozen charges stay in the run's state between calls, while the system arrays
 * are only borrowed. The order matters: the solution is copied out before the restore, which
 * overwrites the array it came in.
 */
#include "solver/poisson_external.hpp"

#include <fstream>
#include <string>

#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/linear_solve.hpp"
#include "run/simulation.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"

namespace semitri {

namespace {

// Arrays that already fit are left alone, so charges frozen by an earlier call survive.
void ensure_snapshot(Simulation& sim) {
  State& st = sim.state;
  const int n = sim.mesh.nnode;
  for (Array1<double>* a : {&st.extndens, &st.extpdens, &st.extiondop})
    if (a->extent() != n) a->allocate(n);
}

// Everything of the run's state that the dump's fill and solve overwrite.
struct SavedState {
  // An array that the fill or the solve newly overwrites needs a member here, a copy in the
  // constructor and a line in restore; otherwise the dump would alter the iteration that follows.
  std::vector<double> potential, poisupdate, poisresid, pulsesol, rhsvec, rhsload, rhscont,
      rhsbnd, rhsdiag, rhspol, ndens, pdens, iondop, val, val2;
  // The contact values of the dump move this starting guess too.
  double lastneutrallevel = 0.0;

  explicit SavedState(const Simulation& sim)
      : potential(sim.systems.potential.vec()),
        poisupdate(sim.systems.poisupdate.vec()),
        poisresid(sim.systems.poisresid.vec()),
        pulsesol(sim.systems.pulsesol.vec()),
        rhsvec(sim.systems.rhsvec.vec()),
        rhsload(sim.systems.rhsload.vec()),
        rhscont(sim.systems.rhscont.vec()),
        rhsbnd(sim.systems.rhsbnd.vec()),
        rhsdiag(sim.systems.rhsdiag.vec()),
        rhspol(sim.systems.rhspol.vec()),
        ndens(sim.mesh.ndens.vec()),
        pdens(sim.mesh.pdens.vec()),
        iondop(sim.mesh.iondop.vec()),
        val(sim.systems.sprspoisson.val.vec()),
        val2(sim.systems.sprspoisson.val2.vec()),
        lastneutrallevel(sim.state.lastneutrallevel) {}

  // The frozen charges and trapoccsave are left out on purpose of the restore, as later calls may
  // use them again.
  void restore(Simulation& sim) const {
    Systems& sys = sim.systems;
    sys.potential.vec() = potential;
    sys.poisupdate.vec() = poisupdate;
    sys.poisresid.vec() = poisresid;
    sys.pulsesol.vec() = pulsesol;
    sys.rhsvec.vec() = rhsvec;
    sys.rhsload.vec() = rhsload;
    sys.rhscont.vec() = rhscont;
    sys.rhsbnd.vec() = rhsbnd;
    sys.rhsdiag.vec() = rhsdiag;
    sys.rhspol.vec() = rhspol;
    sim.mesh.ndens.vec() = ndens;
    sim.mesh.pdens.vec() = pdens;
    sim.mesh.iondop.vec() = iondop;
    sys.sprspoisson.val.vec() = val;
    sys.sprspoisson.val2.vec() = val2;
    sim.state.lastneutrallevel = lastneutrallevel;
  }
};

// The node field of the dump, the ".fet" layout with the external potential
// ext (eV, without vshift) and the frozen charges.
void write_dump(Simulation& sim, const Array1<double>& ext, const std::string& name) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const State& st = sim.state;
  // The contact values carry -vshift, so adding it returns to the unshifted scale: a contact edge
  // of 0.2 eV with vshift = 0.5 is solved as -0.3 and written as both 0.2 and -0.3.
  const double vs = sim.settings.vshift;
  const double light = sim.settings.lightscale;
  std::ofstream f = open_result_file(sim.out, name, "result");
  // The format takes 2 + 19 + 1 values, so a column added to the list needs the matching count
  // changed.
  for (int i = 1; i <= m.nnode; ++i)
    write_record(f, "(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))",
                 {m.xnode(i), m.ynode(i), ext(i) + vs, ext(i), st.extndens(i), st.extpdens(i),
                  st.extiondop(i), m.dopextra(i), sys.efn(i) + vs, sys.efp(i) + vs,
                  m.trapoccsave(i), m.ratenode(i, 4) * light, m.ratenode(i, 1), m.ratenode(i, 2),
                  m.ratenode(i, 3), sys.tlattice(i), ext(i) + vs - m.gapnode(i),
                  sys.landpotn(i) + vs, sys.landpothh(i) + vs, sys.landpotlh(i) + vs,
                  sys.excitondens(i), m.noderegion(i)});
  close_result_file(sim.out, f, name, "result");
}

}  // namespace

void fillpoissonext(Simulation& sim) {
  Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  State& st = sim.state;
  sprsmatrix& a = sys.sprspoisson;
  ensure_snapshot(sim);
  // The rebuild of the permittivity matrix, band offsets and polarization
  // charge; it leaves the bare matrix in val2 and clears the densities.
  const std::vector<double> ndens = mesh.ndens.vec(), pdens = mesh.pdens.vec(),
                            iondop = mesh.iondop.vec();
  // This call also applies contact rows for iteration 0 and clears the densities, hence the copies
  // around it.
  fillpoisson(sim, 0);
  mesh.ndens.vec() = ndens;
  mesh.pdens.vec() = pdens;
  mesh.iondop.vec() = iondop;
  // Goes back to the matrix without contact rows. In the present one the contact columns are
  // already zeroed, so the pulse values could not be moved into the neighbours' right-hand sides.
  a.val.vec() = a.val2.vec();
  // From here val2 no longer holds the bare matrix; poissonexternal brings it back with its
  // restore, and any other caller would have to rebuild it.
  a.val2.fill(0.0);
  sys.rhsload.fill(0.0);
  sys.rhscont.fill(0.0);
  sys.rhsbnd.fill(0.0);
  sys.rhsdiag.fill(0.0);
  // The frozen charge.
  for (int e = 1; e <= mesh.nelem; ++e) {
    VertexValues c, r;
    for (int k = 1; k <= 3; ++k) {
      const int i = mesh.elemnode(k, e);
      // Uses the saved trap occupation, not the present one. Equal electron and ionised donor
      // densities with nothing else give zero.
      c(k) = kElementaryCharge * (st.extndens(i) - st.extpdens(i) - mesh.dopextra(i) -
                                  st.extiondop(i) - mesh.trapoccsave(i));
    }
    integrateelement(mesh, sys, e, c, r);
    for (int k = 1; k <= 3; ++k) sys.rhsload(mesh.elemnode(k, e)) += r(k);
  }
  boundaryedgeterm(mesh, sys);
  setcontactpoisson(sim, -2);
  for (int i = 1; i <= sys.rhsvec.extent(); ++i)
    sys.rhsvec(i) = sys.rhspol(i) + sys.rhsload(i) + sys.rhscont(i) + sys.rhsbnd(i);
}

void poissonexternal(Simulation& sim, double, double, double, int flag) {
  Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  State& st = sim.state;
  ensure_snapshot(sim);
  // Any other flag solves again with the charges frozen before, so a call with flag 0 has to come
  // first.
  if (flag == 0) {
    mesh.trapoccsave.vec() = mesh.trapocc.vec();
    st.extiondop.vec() = mesh.iondop.vec();
    st.extndens.vec() = mesh.ndens.vec();
    st.extpdens.vec() = mesh.pdens.vec();
  }
  // Taken before the frozen densities replace the present ones, so that the restore brings back
  // the latter.
  const SavedState saved(sim);
  mesh.ndens.vec() = st.extndens.vec();
  mesh.pdens.vec() = st.extpdens.vec();
  fillpoissonext(sim);
  // The charge does not depend on the potential here, so the problem is linear: starting from zero
  // with the whole right-hand side as residual, one solve yields the full potential as the update.
  sys.poisresid.vec() = sys.rhsvec.vec();
  sys.poisupdate.fill(0.0);
  int status = 0;
  solvelinearsystem(sim, 1, status);
  if (status != 0)
    stop_run(sim.out, {"Error! the Poisson system of the external dump could not be solved "
                       "(status " + std::to_string(status) + ")"});
  const Array1<double> ext = sys.poisupdate;
  saved.restore(sim);
  write_dump(sim, ext, bias_file_name(sim.settings.outfilename, st.biastag, ".POISSEXT.fet"));
}

}  // namespace semitri
