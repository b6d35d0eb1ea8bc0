// Analytic optical-generation profiles ($usespecgen) added to the node
// generation rates.
#pragma once

#include <span>

namespace semitri {

struct GenerationSettings;

// The term of profile j (1..nspecgen) at (x, y), cm^-3 s^-1: with
// A = specgenpar1 * specgenpar2, lengths a = specgenpar3, b = specgenpar4
// and centre (specgenpar5, specgenpar6), all in cm,
//   type 1: A exp(-(x-x0)^2 / (2 a^2)) exp(-(y-y0)^2 / (2 b^2));
//   type 2: A exp(-(x-x0)^2 / a^2) (y-y0)^2 exp(-|y-y0| / b);
//   type 3: A exp(-(y-y0)^2 / b^2) (x-x0)^2 exp(-|x-x0| / a);
//   any other type: 0.
double specgenterm(const GenerationSettings& g, int j, double x, double y);

// Adds to rate(i) the sum of all profile terms at (x(i), y(i)), for the nodes
// i = 1..count (node i is entry i - 1 of each span). `gap` is not read.
void addspecgen(const GenerationSettings& g, int count, std::span<const double> x,
                std::span<const double> y, std::span<const double> gap,
                std::span<double> rate);

}  // namespace semitri
