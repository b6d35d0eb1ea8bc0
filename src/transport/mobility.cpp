/*
 * Picks and evaluates the mobility model of a triangle. The entry point splits on the code: holes
 * use a field law or the region value, while electrons pass through an ordered chain of tests in
 * which the first model that applies wins, so the order of the branches is part of the behaviour.
 * Table models first reduce the field to one parallel component, then locate its place in a table
 * and turn that place into velocity over field. Helpers write problems into the MobilityFault
 * passed down and return 0, so a result is meaningful only once the caller has checked that
 * record.
 */
#include "transport/mobility.hpp"

#include <algorithm>
#include <cmath>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "run/external.hpp"
#include "transport/element_fields.hpp"

namespace semitri {

namespace {

constexpr double kExp50 = 5.184705528587072e21;  // exp(50), the cap of the field law

// The bounds are strict, so a centre on the edge is outside. In y the order is reversed: yend[2]
// is the lower bound and yend[1] the upper.
bool in_device_window(const Settings& s, double xc, double yc) {
  return s.xend[1] < xc && xc < s.xend[2] && s.yend[2] < yc && yc < s.yend[1];
}

bool in_channel_window(const Settings& s, double xc, double yc) {
  return s.chanavewin[1] < xc && xc < s.chanavewin[2] && s.chanavewin[4] < yc &&
         yc < s.chanavewin[3];
}

bool in_profile_window(const Settings& s, double xc) { return s.dvstart < xc && xc < s.dvend; }

// One field-velocity table: column c of row r at t(c, r[, k]).
struct EvTable {
  // Rows are packed as field, velocity, ratio, so field(2) is base[3]. Row numbers are not checked
  // here and must lie in 1 .. n.
  const double* base;  // field of row 1
  int n;
  double field(int r) const { return base[3 * (r - 1)]; }
  double velocity(int r) const { return base[3 * (r - 1) + 1]; }
  double ratio(int r) const { return base[3 * (r - 1) + 2]; }
};

// Where E lies in a table: saturation, low field, an exact row, or between
// rows k and k + 1; `none` when the layout gives no row.
struct EvPlace {
  enum Kind { saturated, lowfield, exact, between, none } kind = none;
  int k = 0;
};

EvPlace locate(const Settings& s, const EvTable& t, double e) {
  EvPlace p;
  const int n = t.n;
  // The end tests come first, which settles a one-row table here and leaves the searches below a
  // field strictly inside the table.
  if (e >= t.field(n)) {
    p.kind = EvPlace::saturated;
    return p;
  }
  if (e <= t.field(1)) {
    p.kind = EvPlace::lowfield;
    return p;
  }
  // Here n >= 2 and field(1) < e < field(n).
  auto clamp_row = [n](double k) {
    // The uniform layouts take the row from the step; fields read from a file
    // are uniform only to rounding, so the row is kept inside 1 .. n - 1.
    const double kk = std::clamp(k, 1.0, static_cast<double>(n - 1));
    return static_cast<int>(kk);
  };
  switch (s.evfiletype) {
    case 2:
      p.kind = EvPlace::between;
      // With field(1) = 0 and a step of 100, E = 250 gives floor(2.5) + 1 = row 3, whose field is
      // 200.
      p.k = clamp_row(std::floor((e - t.field(1)) / s.evstep1) + 1.0);
      return p;
    case 3:
      p.kind = EvPlace::between;
      // From the split row on, the second step counts: split row 11 at 1000 with step 500 puts E =
      // 2300 in row 11 + floor(2.6) = 13. A split row outside the table leaves the first step in
      // force throughout.
      if (s.evsplitrow >= 1 && s.evsplitrow <= n && e >= t.field(s.evsplitrow))
        p.k = clamp_row(s.evsplitrow + std::floor((e - t.field(s.evsplitrow)) / s.evstep2));
      else
        p.k = clamp_row(std::floor((e - t.field(1)) / s.evstep1) + 1.0);
      return p;
    case 1: {
      // Bisection on the ascending field column.
      int lo = 1, hi = n;
      // The loop keeps field(lo) < E < field(hi) and ends when the two rows are neighbours.
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t.field(mid) == e) {
          p.kind = EvPlace::exact;
          p.k = mid;
          return p;
        }
        if (t.field(mid) < e)
          lo = mid;
        else
          hi = mid;
      }
      // With ordinary numbers the bracket holds by construction, so this exit is taken only when a
      // NaN made the comparisons fail.
      if (!(t.field(lo) < e && e < t.field(hi))) return p;  // none
      p.kind = EvPlace::between;
      p.k = lo;
      return p;
    }
    default:
      return p;
  }
}

// The table's value at a place found for E (velocity over field).
double table_value(const EvTable& t, const EvPlace& p, double e) {
  switch (p.kind) {
    case EvPlace::saturated:
      // Past the last row the velocity stays constant, so the mobility falls as 1 / E.
      return t.velocity(t.n) / e;
    case EvPlace::lowfield:
      // Using the stored ratio avoids dividing by a field that may be zero.
      return t.ratio(1);
    case EvPlace::exact:
      return t.ratio(p.k);
    case EvPlace::between: {
      const int k = p.k;
      // The velocity is interpolated, not the mobility: rows (1000, 1e6) and (2000, 1.5e6) at E =
      // 1500 give v = 1.25e6 and a mobility of about 833.
      const double v = t.velocity(k) + (t.velocity(k + 1) - t.velocity(k)) * (e - t.field(k)) /
                                           (t.field(k + 1) - t.field(k));
      return v / e;
    }
    default:
      return 0.0;
  }
}

void record_function_fault(MobilityFault& f, MobilityFault::Kind kind, int e, double f1,
                           double f2, double t, double x, double y) {
  // The first fatal fault in a record stays; later ones must not replace its arguments.
  if (f.fatal()) return;
  f.kind = kind;
  f.elem = e;
  f.field1 = f1;
  f.field2 = f2;
  f.temperature = t;
  f.x = x;
  f.y = y;
}

double field_law(const Settings& s, int region, double fx, double fy, int c_index) {
  if (region < 1 || region > s.fieldmutype.extent()) return 0.0;
  double f = 0.0;
  switch (s.fieldmutype(region)) {
    case 1:
      // Types 1 and 2 count only a positive component, 11 and 21 only the size of a negative one.
      // A component of the wrong sign gives f = 0, hence a mobility of c.
      f = std::max(0.0, fy);
      break;
    case 2:
      f = std::max(0.0, fx);
      break;
    case 11:
      f = fy <= 0.0 ? std::abs(fy) : 0.0;
      break;
    case 21:
      f = fx <= 0.0 ? std::abs(fx) : 0.0;
      break;
    default:
      return 0.0;
  }
  const double c = s.fieldmupar(c_index, region);
  const double b = s.fieldmupar(c_index + 1, region);
  const double arg = b * std::sqrt(f);
  // Keeps the exponential from overflowing: b = 0.01 and F = 1e8 give an argument of 100, which is
  // held at exp(50).
  if (arg >= 50.0) return c * kExp50;
  return c * std::exp(arg);
}

// The parallel field of an electron code: a component counts only where the
// electron current and the potential gradient along that axis do not have the
// same sign.
double electron_parallel_field(const Settings& s, const Mesh& m, int e, int code) {
  // With $useevprofile the x axis is used for code 2 as well, so both electron directions get the
  // same parallel field.
  const bool along_x = code == 1 || s.useevprofile;
  // A zero product passes the test, so a triangle that carries no current yet still sees its
  // field.
  if (along_x)
    return m.elemfield(e, kGradpotx) * m.elemfield(e, kJnx) <= 0.0
               ? std::abs(m.elemfield(e, kEfieldx))
               : 0.0;
  return m.elemfield(e, kGradpoty) * m.elemfield(e, kJny) <= 0.0
             ? std::abs(m.elemfield(e, kEfieldy))
             : 0.0;
}

double hole_mobility(const Settings& s, const Mesh& m, int e, MobilityFault& fault) {
  const double fx = m.elemfield(e, kEfieldx), fy = m.elemfield(e, kEfieldy);
  // The outside functions take precedence over the field law. The electron field-velocity tables
  // play no part for holes.
  if (s.useemufunc || s.useemupfunc) {
    record_function_fault(fault, MobilityFault::hole_function, e, fx, fy, m.telement(e),
                          m.xelem(e), m.yelem(e));
    return 0.0;
  }
  if (s.usefieldmufunc) return fieldmobilityp(s, e, m.elemregion(e), fx, fy);
  return m.mupelem(e);
}

// The region mobility outside the device window, scaled by the temperature
// factor when the factor or the temperature tables are in use.
double scaled_region_mobility(const Settings& s, const Mesh& m, int e) {
  if (s.usemutfactor || s.useevversust)
    return mobilitytfactor(s, m.telement(e), 1, e) * m.munelem(e);
  return m.munelem(e);
}

double electron_mobility(const Settings& s, const Mesh& m, int e, int code,
                         MobilityFault& fault) {
  const double xc = m.xelem(e), yc = m.yelem(e);
  const double fx = m.elemfield(e, kEfieldx), fy = m.elemfield(e, kEfieldy);
  const bool inw = in_device_window(s, xc, yc);
  const double te = m.telement(e);

  // The profile model is tested first and returns on every path, so the branches after this block
  // run only without it.
  if (s.usedvprofile) {
    if (!inw) return scaled_region_mobility(s, m, e);
    const double ef = electron_parallel_field(s, m, e, code);
    if (in_profile_window(s, xc)) {
      // Without a field-velocity table the profile's own mobility stands for
      // the table's low-field value.
      const bool table = s.evnpoint >= 1 && s.evtable.extent(2) >= s.evnpoint;
      // Dividing munaux by the field makes it act as a velocity, and the table's low-field ratio
      // caps the result: munaux = 1e7 with a ratio of 8000 gives 1000 at E = 1e4 but 8000 at E =
      // 100. Below 50 the division is avoided altogether.
      if (ef >= 50.0)
        return table ? std::min(m.munaux(e) / ef, s.evtable(3, 1)) : m.munaux(e) / ef;
      return table ? useemu(s, ef, te, e, fault) : m.munelem(e);
    }
    // Inside the device window but outside the profile's stretch of x, the remaining models are
    // tried in this order.
    if (s.useevprofile) return useemu(s, ef, te, e, fault);
    if (s.useevversust) return useemut(s, ef, te, fault);
    if (s.useemufunc) {
      record_function_fault(fault, MobilityFault::electron_function, e, fx, fy, te, xc, yc);
      return 0.0;
    }
    return m.munelem(e);
  }

  if (s.useevprofile) {
    if (inw) return useemu(s, electron_parallel_field(s, m, e, code), te, e, fault);
    return scaled_region_mobility(s, m, e);
  }
  // The device temperature replaces the triangle's own only inside the channel window. The factor
  // applied outside the device window still uses te.
  const double tsel = s.usechannelavet && in_channel_window(s, xc, yc) ? s.devicetemp : te;
  if (s.useemunfunc || s.useemufunc) {
    // The zero only lets the element loop run on; the caller has to raise the recorded fault
    // afterwards.
    record_function_fault(fault, MobilityFault::electron_function, e, fx, fy, tsel, xc, yc);
    return 0.0;
  }
  if (s.useevversust) {
    if (inw) return useemut(s, electron_parallel_field(s, m, e, code), tsel, fault);
    return mobilitytfactor(s, te, 1, e) * m.munelem(e);
  }
  if (s.usefieldmufunc) return fieldmobilityn(s, e, m.elemregion(e), fx, fy);
  return m.munelem(e);
}

}  // namespace

void MobilityFault::merge(const MobilityFault& o) {
  // The fault of the lowest triangle, whatever the order in which the
  // threads of a loop merge theirs: the one a serial loop would meet first.
  if (o.fatal() && (!fatal() || o.elem < elem)) {
    kind = o.kind;
    elem = o.elem;
    field1 = o.field1;
    field2 = o.field2;
    temperature = o.temperature;
    x = o.x;
    y = o.y;
  }
  search_failed_emu = search_failed_emu || o.search_failed_emu;
  search_failed_emut = search_failed_emut || o.search_failed_emut;
}

void raise_mobility_fault(std::ostream& out, const MobilityFault& f) {
  // Warnings go out before the switch because a fatal fault ends the run there.
  if (f.search_failed_emu) say(out, "error! mobility has problem to decide, see utility useemu");
  if (f.search_failed_emut)
    say(out, "error! mobility has problem to decide, see utility useemuT");
  switch (f.kind) {
    case MobilityFault::nan_field:
      stop_run(out,
               {"In the useemu funciton, electric field is nan. The program should be crashed! "
                "stop",
                "The field-velocity table of $useevprofile or $useevversusT was looked up with a "
                "field that is not a number in triangle " + std::to_string(f.elem)},
               1);
    case MobilityFault::electron_function:
      emunfunc(out, f.elem, f.field1, f.field2, f.temperature, f.x, f.y);
    case MobilityFault::hole_function:
      emupfunc(out, f.elem, f.field1, f.field2, f.temperature, f.x, f.y);
    case MobilityFault::none:
      break;
  }
}

double elementmobility(const Settings& s, const Mesh& m, int e, int code,
                       MobilityFault& fault) {
  // Codes 1 and 2 differ only in the axis of the parallel field, while 3 and 4 give the same hole
  // mobility.
  if (code == 1 || code == 2) return electron_mobility(s, m, e, code, fault);
  if (code == 3 || code == 4) return hole_mobility(s, m, e, fault);
  return 0.0;
}

double elementmobility(std::ostream& out, const Settings& s, const Mesh& m, int e, int code) {
  MobilityFault f;
  const double mu = elementmobility(s, m, e, code, f);
  if (f.fatal() || f.search_failed_emu || f.search_failed_emut) raise_mobility_fault(out, f);
  return mu;
}

double useemu(const Settings& s, double field, double temperature, int e,
              MobilityFault& fault) {
  // Caught before the lookup, since NaN fails every ordering test in the search and would be
  // reported as a missing row.
  if (std::isnan(field)) {
    if (!fault.fatal()) {
      fault.kind = MobilityFault::nan_field;
      fault.elem = e;
    }
    return 0.0;
  }
  // Without a complete table the mobility is 0 and no warning is recorded.
  if (s.evnpoint < 1 || s.evtable.extent(2) < s.evnpoint) return 0.0;
  const EvTable t{s.evtable.data(), s.evnpoint};
  const EvPlace p = locate(s, t, field);
  if (p.kind == EvPlace::none) {
    // Layouts 2 and 3 always yield a row, and an unknown layout gives 0 without a warning.
    if (s.evfiletype == 1) fault.search_failed_emu = true;
    return 0.0;
  }
  double mu = table_value(t, p, field);
  // Values from the saturated and low-field ends are left unscaled.
  if (s.usemutfactor && (p.kind == EvPlace::between || p.kind == EvPlace::exact))
    mu *= mobilitytfactor(s, temperature, 1, e);
  return mu;
}

double useemut(const Settings& s, double field, double temperature, MobilityFault& fault) {
  const int nt = s.evtcount;
  if (nt < 1 || s.evnpoint < 1 || s.evttable.extent(3) < nt) return 0.0;
  int i = 1, j = 1;
  // Temperatures beyond the first or last table use that table alone; nothing is extrapolated.
  if (temperature >= s.evttemp(nt)) {
    i = j = nt;
  } else if (temperature <= s.evttemp(1)) {
    i = j = 1;
  } else {
    // For tables at 300, 400 and 500 K and T = 450 K the loop stops at i = 2, so tables 2 and 3
    // are blended.
    i = 1;
    while (i < nt - 1 && !(temperature <= s.evttemp(i + 1))) ++i;
    j = i + 1;
  }
  const int n = s.evnpoint;
  const EvTable ti{s.evttable.ptr(1, 1, i), n};
  const EvTable tj{s.evttable.ptr(1, 1, j), n};
  // The place is found in table i only and reused for table j, so the tables must share the same
  // field rows.
  const EvPlace p = locate(s, ti, field);
  if (p.kind == EvPlace::none) {
    if (s.evfiletype == 1) fault.search_failed_emut = true;
    return 0.0;
  }
  const double vi = table_value(ti, p, field);
  // Also avoids dividing by a zero temperature difference below.
  if (i == j) return vi;
  const double vj = table_value(tj, p, field);
  return vi + (vj - vi) * (temperature - s.evttemp(i)) / (s.evttemp(j) - s.evttemp(i));
}

double fieldmobilityn(const Settings& s, int, int region, double fx, double fy) {
  return field_law(s, region, fx, fy, 1);
}

double fieldmobilityp(const Settings& s, int, int region, double fx, double fy) {
  return field_law(s, region, fx, fy, 3);
}

// Mode 1 ignores the carrier and uses the first pair for both; any mode but 1 and 2 gives 1. T0 =
// 300 and k = -2 give 0.25 at 600 K.
double mobilitytfactor(const Settings& s, double temperature, int carrier, int) {
  if (s.Tmode == 1) return std::pow(temperature / s.mutfactor(1), s.mutfactor(2));
  if (s.Tmode == 2) {
    if (carrier == 2) return std::pow(temperature / s.mutfactor(3), s.mutfactor(4));
    return std::pow(temperature / s.mutfactor(1), s.mutfactor(2));
  }
  return 1.0;
}

}  // namespace semitri
