// All deck settings of a run: one struct per card family, joined here so that
// every setting is reached by its own name (settings.vgstart).
#pragma once

#include "run/settings_bias.hpp"
#include "run/settings_generation.hpp"
#include "run/settings_geometry.hpp"
#include "run/settings_heat.hpp"
#include "run/settings_material.hpp"
#include "run/settings_mobility.hpp"
#include "run/settings_quantum.hpp"
#include "run/settings_recombination.hpp"
#include "run/settings_regions.hpp"
#include "run/settings_run.hpp"
#include "run/settings_transient.hpp"
#include "run/settings_traps.hpp"

namespace semitri {

struct Settings : RunSettings,
                  RegionSettings,
                  BiasSettings,
                  GeometrySettings,
                  MaterialSettings,
                  TrapSettings,
                  RecombinationSettings,
                  MobilitySettings,
                  GenerationSettings,
                  HeatSettings,
                  QuantumSettings,
                  TransientSettings {};

}  // namespace semitri
