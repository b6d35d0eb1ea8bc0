/*
 * Integrates a function over a half line, or the whole line, by mapping the range to (0, 1] and
 * bisecting it adaptively. kronrodhalfline estimates one subinterval with its error,
 * sort_error_list ranks the subintervals so that the worst can be split next, and
 * epsilonextrapolate accelerates the sequence of sums towards its limit. adaptive_half_line steers
 * these steps and chooses between the extrapolated value and the plain sum. The public integrators
 * supply its lists, from one work array or from separate ones.
 */
#include "materials/half_line_quadrature.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"

namespace semitri {

namespace {

constexpr double kUflow = std::numeric_limits<double>::min();      // 2^-1022
constexpr double kOflow = std::numeric_limits<double>::max();      // (2 - 2^-52) 2^1023
constexpr double kEpmach = std::numeric_limits<double>::epsilon();  // 2^-52

// Size of the extrapolation table: 50 entries in use and two for scratch.
constexpr int kLimexp = 50;
constexpr int kEpsTableSize = kLimexp + 2;

// A stretch of a caller's array seen with indices 1..n.
template <class T>
struct View1 {
  T* p = nullptr;
  int n = 0;
  T& operator()(int k) const {
#ifdef SEMITRI_CHECK_BOUNDS
    if (k < 1 || k > n)
      throw std::out_of_range("work-array index " + std::to_string(k) + " out of bounds 1.." +
                              std::to_string(n));
#endif
    return p[k - 1];
  }
};

template <class T>
View1<T> view(Array1<T>& a) {
  return {a.data(), a.extent()};
}
template <class T>
View1<const T> view(const Array1<T>& a) {
  return {a.data(), a.extent()};
}

// Kronrod abscissas (descending, the last the centre), Kronrod weights and
// the weights of the embedded 7-point Gauss rule (zero at odd positions).
constexpr double xgk[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
constexpr double wgk[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double wg[8] = {
    0.000000000000000000000000000000000, 0.129484966168869693270611432679082,
    0.000000000000000000000000000000000, 0.279705391489276667901467771423780,
    0.000000000000000000000000000000000, 0.381830050505118944950369775488975,
    0.000000000000000000000000000000000, 0.417959183673469387755102040816327};

// Keeps iord as a ranking of subintervals by falling error after a bisection. The larger half has
// stayed at index maxerr and is placed from the top, the smaller sits at index last and is placed
// from the bottom. nrmax is the rank to be split next, and maxerr and ermax are refreshed from it.
template <class VE, class VI>
void sort_error_list(int limit, int last, int& maxerr, double& ermax, const VE& elist,
                     const VI& iord, int& nrmax) {
  if (last <= 2) {
    iord(1) = 1;
    iord(2) = 2;
  } else {
    // Move the bisected subinterval up while a predecessor has a smaller
    // error (only after a subdivision increased the estimate).
    const double errmax = elist(maxerr);
    if (nrmax != 1) {
      const int ido = nrmax - 1;
      for (int i = 1; i <= ido; ++i) {
        const int isucc = iord(nrmax - 1);
        if (errmax <= elist(isucc)) break;
        iord(nrmax) = isucc;
        --nrmax;
      }
    }
    // Only the part of the list that may still be bisected is kept ordered.
    int jupbn = last;
    // Past half the limit the ranked part shrinks, since no more than the remaining bisections can
    // use it: limit 4000 and last 3000 keep 1003 entries.
    if (last > limit / 2 + 2) jupbn = limit + 3 - last;
    const double errmin = elist(last);
    const int jbnd = jupbn - 1;
    const int ibeg = nrmax + 1;
    int i = ibeg;
    bool found = false;
    for (; i <= jbnd; ++i) {
      const int isucc = iord(i);
      if (errmax >= elist(isucc)) {
        found = true;
        break;
      }
      iord(i - 1) = isucc;
    }
    if (!found) {
      // No entry below rank nrmax has an error as small as errmax or smaller, so the two halves
      // take the last two places.
      iord(jbnd) = maxerr;
      iord(jupbn) = last;
    } else {
      // Insert errmin from the bottom up.
      iord(i - 1) = maxerr;
      int k = jbnd;
      bool placed = false;
      for (int j = i; j <= jbnd; ++j) {
        const int isucc = iord(k);
        if (errmin < elist(isucc)) {
          iord(k + 1) = last;
          placed = true;
          break;
        }
        iord(k + 1) = isucc;
        --k;
      }
      if (!placed) iord(i) = last;
    }
  }
  maxerr = iord(nrmax);
  ermax = elist(maxerr);
}

// The adaptive driver on subinterval lists of `limit` entries each.
void adaptive_half_line(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                        int limit, double& result, double& abserr, int& neval, int& ier,
                        View1<double> alist, View1<double> blist, View1<double> rlist,
                        View1<double> elist, View1<int> iord, int& last) {
  ier = 0;
  neval = 0;
  last = 0;
  result = 0.0;
  abserr = 0.0;
  alist(1) = 0.0;
  blist(1) = 1.0;
  rlist(1) = 0.0;
  elist(1) = 0.0;
  iord(1) = 0;
  // Without an absolute tolerance, a relative one under about 1.1e-14 is too close to double
  // precision to be reached; status 6 is returned as it stands, before the renumbering at the end.
  if (epsabs <= 0.0 && epsrel < std::max(50.0 * kEpmach, 0.5e-28)) {
    ier = 6;
    return;
  }
  const double boun = inf == 2 ? 0.0 : bound;

  // First approximation over the whole mapped range.
  double defabs = 0.0, resabs = 0.0;
  // The kernel's last two outputs are the integral of |f| and that of the deviation from the mean;
  // here they land in defabs and resabs in that order.
  kronrodhalfline(f, boun, inf, 0.0, 1.0, result, abserr, defabs, resabs);
  last = 1;
  rlist(1) = result;
  elist(1) = abserr;
  iord(1) = 1;
  const double dres = std::abs(result);
  double errbnd = std::max(epsabs, epsrel * dres);
  if (abserr <= 100.0 * kEpmach * defabs && abserr > errbnd) ier = 2;
  if (limit == 1) ier = 1;

  enum class Finish { divergence_test, global_sum, done };
  Finish finish = Finish::done;
  double area = result;
  double errsum = abserr;

  // An error equal to resabs is the kernel's saturated estimate and is not believed, even within
  // the tolerance; subdivision then goes ahead.
  if (!(ier != 0 || (abserr <= errbnd && abserr != resabs) || abserr == 0.0)) {
    Array1<double> rlist2(kEpsTableSize);
    Array1<double> res3la(3);
    rlist2(1) = result;
    double errmax = abserr;
    int maxerr = 1;
    // The largest double marks that no extrapolated value has been accepted yet; the choice after
    // the loop tests for it.
    abserr = kOflow;
    int nrmax = 1;
    int nres = 0;
    int ktmin = 0;
    int numrl2 = 2;
    bool extrap = false;
    bool noext = false;
    int ierro = 0;
    int iroff1 = 0, iroff2 = 0, iroff3 = 0;
    // 1 means that |integral| almost equals the integral of |f|, so the integrand hardly changes
    // sign; -1 allows the divergence test to be skipped for small results.
    const int ksgn = dres >= (1.0 - 50.0 * kEpmach) * defabs ? 1 : -1;
    double small = 0.0, erlarg = 0.0, ertest = 0.0, correc = 0.0;
    bool to_global_sum = false;

    for (last = 2; last <= limit; ++last) {
      // Bisect the subinterval with the nrmax-th largest error.
      const double a1 = alist(maxerr);
      const double b1 = 0.5 * (alist(maxerr) + blist(maxerr));
      const double a2 = b1;
      const double b2 = blist(maxerr);
      const double erlast = errmax;
      double area1 = 0.0, error1 = 0.0, resabs1 = 0.0, defab1 = 0.0;
      double area2 = 0.0, error2 = 0.0, resabs2 = 0.0, defab2 = 0.0;
      kronrodhalfline(f, boun, inf, a1, b1, area1, error1, resabs1, defab1);
      kronrodhalfline(f, boun, inf, a2, b2, area2, error2, resabs2, defab2);

      const double area12 = area1 + area2;
      const double erro12 = error1 + error2;
      errsum = errsum + erro12 - errmax;
      area = area + area12 - rlist(maxerr);
      // An error estimate equal to the deviation integral is saturated and tells nothing about
      // rounding. Otherwise count bisections that left the area within 1e-5 and the error at 99
      // percent or more, and late ones that raised the error.
      if (defab1 != error1 && defab2 != error2) {
        if (std::abs(rlist(maxerr) - area12) <= 1e-5 * std::abs(area12) &&
            erro12 >= 0.99 * errmax) {
          if (extrap)
            ++iroff2;
          else
            ++iroff1;
        }
        if (last > 10 && erro12 > errmax) ++iroff3;
      }
      rlist(maxerr) = area1;
      rlist(last) = area2;
      errbnd = std::max(epsabs, epsrel * std::abs(area));

      if (iroff1 + iroff2 >= 10 || iroff3 >= 20) ier = 2;
      if (iroff2 >= 5) ierro = 3;
      // A pass with last at limit leaves through a break because of this non-zero status, so last
      // does not end beyond limit and the final sum stays inside rlist.
      if (last == limit) ier = 1;
      if (std::max(std::abs(a1), std::abs(b2)) <=
          (1.0 + 100.0 * kEpmach) * (std::abs(a2) + 1000.0 * kUflow))
        ier = 4;

      // Keep the half with the larger error at position maxerr.
      if (error2 > error1) {
        // blist(maxerr) already ends at b2, and in the other branch alist(maxerr) already starts
        // at a1, so neither is written.
        alist(maxerr) = a2;
        alist(last) = a1;
        blist(last) = b1;
        rlist(maxerr) = area2;
        rlist(last) = area1;
        elist(maxerr) = error2;
        elist(last) = error1;
      } else {
        alist(last) = a2;
        blist(maxerr) = b1;
        blist(last) = b2;
        elist(maxerr) = error1;
        elist(last) = error2;
      }
      sort_error_list(limit, last, maxerr, errmax, elist, iord, nrmax);

      if (errsum <= errbnd) {
        to_global_sum = true;
        break;
      }
      if (ier != 0) break;
      if (last == 2) {
        // Lengths above small count as large. Halves of 0.5 do against 0.375, quarters do not;
        // once small is 0.1875 the quarters do and eighths do not.
        small = 0.375;
        erlarg = errsum;
        ertest = errbnd;
        rlist2(2) = area;
        continue;
      }
      if (noext) continue;
      // erlarg holds the error of the large subintervals alone: the parent's share leaves, and the
      // halves' share returns if they are still large.
      erlarg -= erlast;
      if (std::abs(b1 - a1) > small) erlarg += erro12;
      if (!extrap) {
        // Go on bisecting while the next subinterval is not the smallest.
        if (std::abs(blist(maxerr) - alist(maxerr)) > small) continue;
        extrap = true;
        // Rank 1 is the small subinterval just met, so the search for large ones starts at rank 2.
        nrmax = 2;
      }
      if (ierro != 3 && erlarg > ertest) {
        // The smallest interval has the largest error: first bisect the
        // larger intervals among those still to be handled.
        const int id = nrmax;
        int jupbnd = last;
        if (last > 2 + limit / 2) jupbnd = limit + 3 - last;
        bool bisect_large = false;
        for (int k = id; k <= jupbnd; ++k) {
          maxerr = iord(nrmax);
          errmax = elist(maxerr);
          if (std::abs(blist(maxerr) - alist(maxerr)) > small) {
            bisect_large = true;
            break;
          }
          ++nrmax;
        }
        if (bisect_large) continue;
      }
      // Extrapolate. A full table drops its oldest entry first, so that the
      // table never needs more than its 52 places (the epsilon step itself
      // lowers a full table only when its sweep does not converge).
      if (numrl2 >= kLimexp) {
        for (int k = 1; k < kLimexp; ++k) rlist2(k) = rlist2(k + 1);
        numrl2 = kLimexp - 1;
      }
      ++numrl2;
      rlist2(numrl2) = area;
      double reseps = 0.0, abseps = 0.0;
      epsilonextrapolate(numrl2, rlist2, reseps, abseps, res3la, nres);
      ++ktmin;
      // The previous five or more extrapolations brought no better error, and that error is far
      // below the summed one, so further extrapolation is not expected to help.
      if (ktmin > 5 && abserr < 1e-3 * errsum) ier = 5;
      if (abseps < abserr) {
        ktmin = 0;
        abserr = abseps;
        result = reseps;
        correc = erlarg;
        ertest = std::max(epsabs, epsrel * std::abs(reseps));
        if (abserr <= ertest) break;
      }
      // Prepare the bisection of the smallest interval.
      if (numrl2 == 1) noext = true;
      if (ier == 5) break;
      maxerr = iord(1);
      errmax = elist(maxerr);
      nrmax = 1;
      extrap = false;
      small *= 0.5;
      erlarg = errsum;
    }

    if (to_global_sum) {
      finish = Finish::global_sum;
    } else if (abserr == kOflow) {
      finish = Finish::global_sum;
    } else if (ier + ierro == 0) {
      finish = Finish::divergence_test;
    } else {
      if (ierro == 3) abserr += correc;
      if (ier == 0) ier = 3;
      if (result != 0.0 && area != 0.0) {
        finish = abserr / std::abs(result) > errsum / std::abs(area) ? Finish::global_sum
                                                                     : Finish::divergence_test;
      } else if (abserr > errsum) {
        finish = Finish::global_sum;
      } else if (area == 0.0) {
        finish = Finish::done;
      } else {
        finish = Finish::divergence_test;
      }
    }
    if (finish == Finish::divergence_test) {
      // A sign-changing integrand with results within 1 percent of the integral of |f| is exempt,
      // as its ratio of extrapolated to summed value says little.
      if (!(ksgn == -1 && std::max(std::abs(result), std::abs(area)) <= defabs * 0.01)) {
        const double q = result / area;
        if (0.01 > q || q > 100.0 || errsum > std::abs(area)) ier = 6;
      }
    } else if (finish == Finish::global_sum) {
      result = 0.0;
      for (int k = 1; k <= last; ++k) result += rlist(k);
      abserr = errsum;
    }
  }

  // 15 points for the first estimate and 30 for each bisection: last = 3 gives 75.
  neval = 30 * last - 15;
  if (inf == 2) neval *= 2;
  // Status 3 is internal and merges into 2; 4, 5 and 6 reach the caller as 3, 4 and 5.
  if (ier > 2) --ier;
}

}  // namespace

double d1mach(int i, std::ostream& os) {
  switch (i) {
    case 1: return kUflow;
    case 2: return kOflow;
    case 3: return kEpmach / 2.0;
    case 4: return kEpmach;
    case 5: return 0.301029995663981195213738894724493027;  // log10(2)
    default:
      say(os, "D1MACH(I): I =", i, " is out of bounds.");
      stop_run(1);
  }
}

// Applies the 15-point Kronrod rule with its embedded 7-point Gauss rule on [a, b] inside (0, 1].
// The substitution t = bound + dinf (1 - x)/x carries x to the half line and brings the factor
// 1/x^2. The nodes lie inside the interval and not on its ends, so x = 0 is not evaluated.
void kronrodhalfline(RealFunction f, double bound, int inf, double a, double b,
                     double& result, double& abserr, double& resabs, double& resasc) {
  // inf = -1 gives -1 and runs towards minus infinity; 1 and 2 both give 1.
  const double dinf = std::min(1, inf);
  const double centr = 0.5 * (a + b);
  const double hlgth = 0.5 * (b - a);
  const double tabsc1 = bound + dinf * (1.0 - centr) / centr;
  double fval1 = f(tabsc1);
  if (inf == 2) fval1 += f(-tabsc1);
  const double fc = (fval1 / centr) / centr;

  // Both rules have a node at the centre.
  double resg = wg[7] * fc;
  double resk = wgk[7] * fc;
  resabs = std::abs(resk);
  double fv1[7], fv2[7];
  for (int j = 0; j < 7; ++j) {
    const double absc = hlgth * xgk[j];
    const double absc1 = centr - absc;
    const double absc2 = centr + absc;
    const double t1 = bound + dinf * (1.0 - absc1) / absc1;
    const double t2 = bound + dinf * (1.0 - absc2) / absc2;
    double f1 = f(t1);
    double f2 = f(t2);
    if (inf == 2) {
      f1 += f(-t1);
      f2 += f(-t2);
    }
    f1 = (f1 / absc1) / absc1;
    f2 = (f2 / absc2) / absc2;
    fv1[j] = f1;
    fv2[j] = f2;
    const double fsum = f1 + f2;
    resg += wg[j] * fsum;
    resk += wgk[j] * fsum;
    resabs += wgk[j] * (std::abs(f1) + std::abs(f2));
  }
  const double reskh = resk * 0.5;
  resasc = wgk[7] * std::abs(fc - reskh);
  for (int j = 0; j < 7; ++j)
    resasc += wgk[j] * (std::abs(fv1[j] - reskh) + std::abs(fv2[j] - reskh));
  result = resk * hlgth;
  resasc *= hlgth;
  resabs *= hlgth;
  abserr = std::abs((resk - resg) * hlgth);
  // The difference of the two rules is rescaled: 1e-4 of resasc becomes 0.02^1.5 = 0.0028 of it,
  // and from 0.005 up the estimate saturates at resasc, which is the equality the driver tests
  // for.
  if (resasc != 0.0 && abserr != 0.0)
    abserr = resasc * std::min(1.0, std::pow(200.0 * abserr / resasc, 1.5));
  if (resabs > kUflow / (50.0 * kEpmach)) abserr = std::max(kEpmach * 50.0 * resabs, abserr);
}

// One step of the epsilon algorithm, done in place. n enters as the index of the newest partial
// sum and leaves as the number of entries to keep. epstab needs n + 2 places, and nres and res3la
// carry state between calls, so each integral needs its own.
void epsilonextrapolate(int& n, Array1<double>& epstab, double& result, double& abserr,
                        Array1<double>& res3la, int& nres) {
  ++nres;
  abserr = kOflow;
  result = epstab(n);
  if (n >= 3) {
    epstab(n + 2) = epstab(n);
    const int newelm = (n - 1) / 2;
    epstab(n) = kOflow;
    const int num = n;
    int k1 = n;
    bool converged = false;
    for (int i = 1; i <= newelm; ++i) {
      const int k2 = k1 - 1;
      const int k3 = k1 - 2;
      double res = epstab(k1 + 2);
      const double e0 = epstab(k3);
      const double e1 = epstab(k2);
      const double e2 = res;
      const double e1abs = std::abs(e1);
      const double delta2 = e2 - e1;
      const double err2 = std::abs(delta2);
      const double tol2 = std::max(std::abs(e2), e1abs) * kEpmach;
      const double delta3 = e1 - e0;
      const double err3 = std::abs(delta3);
      const double tol3 = std::max(e1abs, std::abs(e0)) * kEpmach;
      if (err2 <= tol2 && err3 <= tol3) {
        // e0, e1 and e2 agree to machine accuracy.
        result = res;
        abserr = err2 + err3;
        converged = true;
        break;
      }
      const double e3 = epstab(k1);
      epstab(k1) = e1;
      const double delta1 = e1 - e3;
      const double err1 = std::abs(delta1);
      const double tol1 = std::max(e1abs, std::abs(e3)) * kEpmach;
      bool cut = err1 <= tol1 || err2 <= tol2 || err3 <= tol3;
      double ss = 0.0;
      if (!cut) {
        ss = 1.0 / delta1 + 1.0 / delta2 - 1.0 / delta3;
        cut = std::abs(ss * e1) <= 1e-4;
      }
      // Cutting at the first element leaves n = 1, which the driver takes as the sign to stop
      // extrapolating.
      if (cut) {
        // Two close elements or an irregular table: drop part of it.
        n = i + i - 1;
        break;
      }
      res = e1 + 1.0 / ss;
      epstab(k1) = res;
      k1 -= 2;
      const double error = err2 + std::abs(res - e2) + err3;
      if (error <= abserr) {
        abserr = error;
        result = res;
      }
    }
    if (!converged) {
      if (n == kLimexp) n = 2 * (kLimexp / 2) - 1;
      // Entries of the newest sum's parity move down two places: for num = 5, places 3, 5 and 7 go
      // to 1, 3 and 5.
      int ib = num % 2 == 0 ? 2 : 1;
      const int ie = newelm + 1;
      for (int i = 1; i <= ie; ++i) {
        const int ib2 = ib + 2;
        epstab(ib) = epstab(ib2);
        ib = ib2;
      }
      // After a cut only the newest n entries are kept: num = 5 and n = 3 move places 3 to 5 to
      // the front.
      if (num != n) {
        int indx = num - n + 1;
        for (int i = 1; i <= n; ++i) {
          epstab(i) = epstab(indx);
          ++indx;
        }
      }
      // Three earlier results are needed for an error; until then the largest double keeps the
      // driver from accepting the value.
      if (nres < 4) {
        res3la(nres) = result;
        abserr = kOflow;
      } else {
        abserr = std::abs(result - res3la(3)) + std::abs(result - res3la(2)) +
                 std::abs(result - res3la(1));
        res3la(1) = res3la(2);
        res3la(2) = res3la(3);
        res3la(3) = result;
      }
    }
  }
  abserr = std::max(abserr, 5.0 * kEpmach * std::abs(result));
}

void sorterrorlist(int limit, int last, int& maxerr, double& ermax, const Array1<double>& elist,
                   Array1<int>& iord, int& nrmax) {
  sort_error_list(limit, last, maxerr, ermax, view(elist), view(iord), nrmax);
}

void integratehalfline(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                       double& result, double& abserr, int& neval, int& ier, int limit,
                       int lenw, int& last, Array1<int>& iwork, Array1<double>& work,
                       std::ostream* report) {
  // Status 6 stands when limit or lenw is too small, as the driver is then not called.
  ier = 6;
  neval = 0;
  last = 0;
  result = 0.0;
  abserr = 0.0;
  if (limit >= 1 && lenw >= 4 * limit) {
    if (iwork.extent() < limit || work.extent() < lenw)
      throw std::invalid_argument("integratehalfline: work arrays shorter than stated");
    double* w = work.data();
    // work is cut into four runs of limit entries: left ends, right ends, integrals and errors;
    // iwork holds the ranking.
    adaptive_half_line(f, bound, inf, epsabs, epsrel, limit, result, abserr, neval, ier,
                       {w, limit}, {w + limit, limit}, {w + 2 * limit, limit},
                       {w + 3 * limit, limit}, {iwork.data(), limit}, last);
  }
  if (ier != 0 && report != nullptr)
    say(*report, "Exitting with error set to ", ier, " with level ", ier == 6 ? 1 : 0);
}

void integratehalfline2(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                        int limit, double& result, double& abserr, int& neval, int& ier,
                        Array1<double>& alist, Array1<double>& blist, Array1<double>& rlist,
                        Array1<double>& elist, Array1<int>& iord, int& last) {
  adaptive_half_line(f, bound, inf, epsabs, epsrel, limit, result, abserr, neval, ier,
                     {alist.data(), std::min(limit, alist.extent())},
                     {blist.data(), std::min(limit, blist.extent())},
                     {rlist.data(), std::min(limit, rlist.extent())},
                     {elist.data(), std::min(limit, elist.extent())},
                     {iord.data(), std::min(limit, iord.extent())}, last);
}

// Packs three integers in two steps of 24 bits, modulo 2^32; unsigned arithmetic makes the wrap
// well defined. b drops out of a entirely, and a1 keeps the first step: b = 1, c = 2, d = 3 give
// a1 = 16777218 and a = 33554435.
void packintpair(int32_t& a, int32_t& a1, int32_t b, int32_t c, int32_t d) {
  constexpr uint32_t shift = 1u << 24;
  const uint32_t u1 = static_cast<uint32_t>(b) * shift + static_cast<uint32_t>(c);
  const uint32_t u = u1 * shift + static_cast<uint32_t>(d);
  a1 = static_cast<int32_t>(u1);
  a = static_cast<int32_t>(u);
}

}  // namespace semitri
