// The run context: every piece of shared data of one run.
#pragma once

#include <cstdint>
#include <iostream>
#include <random>

#include "materials/statistics.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/structured.hpp"
#include "numerics/systems.hpp"
#include "quantum/bound_states.hpp"
#include "quantum/cross_section_quantum.hpp"
#include "run/settings.hpp"
#include "solver/field_writer.hpp"
#include "solver/state.hpp"
#include "transient/transient_state.hpp"
#include "transport/density_cache.hpp"
#include "thermal/thermal_state.hpp"
#include "transient/ion_state.hpp"

namespace semitri {

struct Simulation {
  explicit Simulation(std::ostream& console = std::cout, uint64_t seed = 20191104)
      : out(console), rng(seed) {}
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  std::ostream& out;   // the console
  std::mt19937_64 rng; // seeded from the clock by main, fixed in tests
  Settings settings;
  Mesh mesh;
  StructuredMesh structured;  // the structured generator's settings and tables
  Statistics statistics;
  Systems systems;
  State state;
  TransientState transient;  // the time steps of $solvetimestep2D
  ThermalState thermal;
  IonState ions;
  CrossSectionQuantum xsection;  // quantum correction of the cross-section lines
  BoundStates boundstates;  // bound-state and cavity-mode arrays
  DensityCache densitycache;  // triangle density sums shared by the transport passes
  // The field-file snapshot being written (last, so that it is waited for
  // before anything else goes).
  FieldWriter fieldwriter;
};

}  // namespace semitri
