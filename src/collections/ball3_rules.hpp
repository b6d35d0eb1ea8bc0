// Rules for the unit ball and the unit sphere surface of three dimensions,
// with their measures. Each rule forms one weighted sum with weights summing
// to 1 and stores it times 4 pi / 3 (ball) or 4 pi (sphere).
//
//   rule                  points  exact degree
//   ball3_unit_rule64       64      7
//   ball3_unit_rule288     288     14 (to the 9 digits of its orbit table)
//   ball3_unit_rule512     512     15
//   sphere3_unit_rule32     32      7
//   sphere3_unit_rule50     50     11
//   sphere3_unit_rule72     72     14 (to the 9 digits of its orbit table)
//   sphere3_unit_rule128   128     15
#pragma once

#include "collections/integrands.hpp"

namespace semitri {

double ball3_unit_measure();          // 4 pi / 3
double ball3_measure(double r);       // 4 pi / 3 r^3
double sphere3_unit_measure();        // 4 pi
double sphere3_measure(double r);     // 4 pi r^2

void ball3_unit_rule64(const Integrand3& f, double& result);
void ball3_unit_rule288(const Integrand3& f, double& result);
void ball3_unit_rule512(const Integrand3& f, double& result);
void sphere3_unit_rule32(const Integrand3& f, double& result);
void sphere3_unit_rule50(const Integrand3& f, double& result);
void sphere3_unit_rule72(const Integrand3& f, double& result);
void sphere3_unit_rule128(const Integrand3& f, double& result);

}  // namespace semitri
