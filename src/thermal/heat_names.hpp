// Names of the heat result files. The heat files carry tags of their own,
// whose fixed-point fields keep their leading blanks: ("heat",F6.1) of the
// power in the heat-only run, ("vd",F4.1,"vg",F4.1,"vs",F3.1) of the bias
// after a bias point, and that tag with ("t-",I5) of the time step in the
// electro-thermal evolution. Each tag is padded with blanks to 30
// characters; the file name is outfilename "." tag (both without trailing
// blanks) and the suffix.
#pragma once

#include <string>

namespace semitri {

struct Simulation;

std::string heat_power_tag(double power);
std::string heat_bias_tag(double vd, double vg, double vs);
std::string electrothermal_tag(double vd, double vg, double vs, int step);

// The number of powers of the heat-only sweep: count_steps of
// (stop - start + step) / step (the powers are accumulated from start by
// repeated addition). Throws std::domain_error when the count is not a
// number or does not fit an int.
int heat_power_count(double start, double stop, double step);

// At the end of the deck: with heat by time after each bias point
// ($thermaldiff and $heatsolvebytime, without $timeevolve or with
// $heatiterative as well) every bias point of the sweep (its passes in
// trap-memory mode included) writes heat files named by the heat bias tag of
// its set voltages. Two points that give one tag would overwrite each
// other's files: the deck is refused (status 1) with a message naming both.
void check_heat_bias_tags(Simulation& sim);

// Records that the run writes (replacing) the file `name`. A name that the
// run wrote before would overwrite that earlier result: the run stops with
// a message naming the file and `what` tells which tag is too coarse.
void claim_heat_file(Simulation& sim, const std::string& name, const std::string& what);

}  // namespace semitri
