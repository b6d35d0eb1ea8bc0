// Fixed rules for the unit disk, in radius-and-angle form (circle_set_rt,
// rules 1 to 9) and as explicit points (circle_set_xy, rules 1 to 13), and
// their application to a disk of given centre and radius. Weights sum to 1;
// the sums multiply by the disk's area.
//
// Radius-and-angle rule: the centre with weight zw and, for every angle
// ta(i) and radius ra(j) (fractions of the disk radius), the point at
// distance ra(j) in direction ta(i) with weight tw(i) rw(j).
//
//   rule   points  exact degree        rule   points  exact degree
//   RT 1     1       1                 XY 1     1       1
//   RT 2     4       1                 XY 2..4  4       1, 3, 1
//   RT 3     5       3                 XY 5     5       3
//   RT 4     7       5                 XY 6     7       5
//   RT 5     9       3                 XY 7, 8  9       5
//   RT 6    12       3                 XY 9    12       7
//   RT 7    21       9                 XY 10   16       7
//   RT 8    64      15                 XY 11   21       9
//   RT 9   100      19                 XY 12   25       9
//                                      XY 13   64      15
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// A rule outside 1..9 stops the run. The arrays grow to the rule's size.
void circle_set_rt(std::ostream& out, int rule, int& nr, Array1<double>& ra, Array1<double>& rw,
                   int& nt, Array1<double>& ta, Array1<double>& tw, double& zw);

// A rule outside 1..13 sets order to 0 and stops the run.
void circle_set_xy(std::ostream& out, int rule, int& order, Array1<double>& xtab,
                   Array1<double>& ytab, Array1<double>& weight);

// The centre is evaluated only when zw is not zero.
void circle_sum_rt(const Integrand2& f, double cx, double cy, double r, int nr,
                   const Array1<double>& ra, const Array1<double>& rw, int nt,
                   const Array1<double>& ta, const Array1<double>& tw, double zw, double& result);

void circle_sum_xy(const Integrand2& f, double cx, double cy, double r, int order,
                   const Array1<double>& xtab, const Array1<double>& ytab,
                   const Array1<double>& weight, double& result);

}  // namespace semitri
