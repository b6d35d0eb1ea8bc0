#include "run/main_program.hpp"

#include <new>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "mesh/mesh_check.hpp"
#include "quantum/cross_section_lines.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

// Counts of the deck that size per-node work of the solvers, checked
// against the mesh before anything is sized from them: a state of the bound
// states or the cavity is a vector over the mesh nodes (there are no more
// states than nodes). The points of a cross-section line are not mesh
// nodes (their card checks their count); the line must lie within the
// columns of nodes it is interpolated from.
void check_counts_against_mesh(Simulation& sim) {
  const Settings& s = sim.settings;
  const int nn = sim.mesh.nnode;
  if (s.eigensetting && (s.solveeigenvalue || s.solvecavitymode) &&
      (s.neigel > nn || s.neighole > nn))
    stop_run(sim.out, {"Error in $eigensetting: the state numbers " + std::to_string(s.neigel) +
                       " and " + std::to_string(s.neighole) + " are more than the " +
                       std::to_string(nn) + " nodes of the mesh, Program stop"},
             1);
  check_line_range(sim);
}

}  // namespace

Stages default_stages() {
  Stages st;
  st.readpar = readpar;
  st.fermiintegrandload = fermiintegrandload;
  st.gausstrapload = gausstrapload;
  st.meshgeneration = meshgeneration;
  st.loadgmshmesh = loadgmshmesh;
  st.readsetmesh = readsetmesh;
  st.setquadrature = [](Simulation& s) { setquadrature(s, 1); };
  st.loadparameter = loadparameter;
  st.calculatearea = calculatearea;
  st.initialtotalmatrix = initialtotalmatrix;
  st.setflbp = setflbp;
  st.cavitysolve = cavitysolve;
  st.heatsweep = heatsweep;
  st.biassweep = biassweep;
  // Every build checks the mesh that the source produced.
  st.meshcheck = [](Simulation& sim) {
    check_run_mesh(sim.out, sim.mesh, sim.settings.meshtype, sim.settings.meshfilename);
    check_counts_against_mesh(sim);
  };
  return st;
}

void print_banner(std::ostream& out, bool closing) {
  const std::string stars(56, '*');
  say(out, stars);
  say(out, pad(" 2D Drift-Diffusion Poisson and Schrodinger", 52));
  if (closing)
    say(out, pad("           Solver Version 169 ,  11-04-2019", 64));
  else
    say(out, pad("           Solver Version 161,  10-13-2019", 63));
  say(out, stars);
}

namespace {

void main_sequence(Simulation& sim, const std::vector<std::string>& args,
                   const Stages& st) {
  print_banner(sim.out, false);
  std::string deck = args.empty() ? std::string("input.inp") : args[0].substr(0, 200);
  if (args.size() >= 2)
    say(sim.out, deck, args[1].substr(0, 10));
  else
    say(sim.out, deck);

  st.readpar(sim, deck);
  st.fermiintegrandload(sim);
  const Settings& s = sim.settings;
  if (s.gaussiantraps) st.gausstrapload(sim);
  if (s.meshtype == 2)
    st.meshgeneration(sim);
  else if (s.meshtype == 3)
    st.loadgmshmesh(sim);
  else
    st.readsetmesh(sim);
  if (st.meshcheck) st.meshcheck(sim);
  st.setquadrature(sim);
  st.loadparameter(sim);
  st.calculatearea(sim);
  st.initialtotalmatrix(sim);
  st.setflbp(sim);
  if (s.solvecavitymode) {
    st.cavitysolve(sim);
    stop_run(sim.out, {"finish cavity mode solving! Program stop"}, 0);
  } else if (s.heatsource) {
    st.heatsweep(sim);
  } else {
    st.biassweep(sim);
  }
  print_banner(sim.out, true);
}

}  // namespace

int run_semitri(Simulation& sim, const std::vector<std::string>& args, const Stages& st) {
  try {
    main_sequence(sim, args, st);
    if (!sim.state.unconvergedpoints.empty()) {
      sim.out.flush();
      return kUnconvergedStatus;
    }
  } catch (const RunStop& stop) {
    // A snapshot still being written when the run stops is finished first;
    // when it could not be written, its message is said too.
    const int writer = sim.fieldwriter.settle(sim.out);
    sim.out.flush();
    return stop.status() != 0 ? stop.status() : writer;
  } catch (const std::bad_alloc&) {
    sim.fieldwriter.settle(sim.out);
    sim.out << " Error, not enough memory for this run, Program stop\n";
    sim.out.flush();
    return 1;
  }
  sim.out.flush();
  return 0;
}

}  // namespace semitri
