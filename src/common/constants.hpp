// Physical constants as the system uses them, and numeric helpers shared by
// every subsystem.
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace semitri {

// A single-precision constant as the system uses it: double(float(x)).
constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

inline constexpr double kBoltzmannEv = 8.617e-5;     // kT = kBoltzmannEv * T, eV
inline constexpr double kElementaryCharge = 1.602e-19;  // C
inline constexpr double kEps0 = 8.85e-14;            // F/cm
inline constexpr double kMicronToCm = 1e-4;
inline constexpr double kTwoPiSingle = 6.2831854820251465;  // 2 pi in single precision

// The count of whole steps in a floating quotient q, truncated with a small
// tolerance so that a stop value a whole number of steps away is reached
// (plain truncation turns 0.3/0.1 into 2).
inline int count_steps(double q) {
  if (std::isnan(q)) throw std::domain_error("step count of NaN");
  const double t = q + 1e-9 * std::max(1.0, std::abs(q));
  if (t >= static_cast<double>(std::numeric_limits<int>::max()) ||
      t <= static_cast<double>(std::numeric_limits<int>::min()))
    throw std::domain_error("step count out of range: " + std::to_string(q));
  return static_cast<int>(t);
}

// A double converted to an int with range and NaN checks; false when it does
// not fit. Truncates toward zero.
inline bool to_int_checked(double x, int& out) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
  out = static_cast<int>(x);
  return true;
}

}  // namespace semitri
