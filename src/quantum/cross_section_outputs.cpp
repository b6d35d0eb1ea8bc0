#include "quantum/cross_section_outputs.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "quantum/cross_section_lines.hpp"
#include "quantum/quantum_density.hpp"
#include "quantum/schrod.hpp"
#include "quantum/spectra.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"

namespace semitri {

namespace {

constexpr int kMaxLineStates = 200;  // states asked for per band and line
constexpr int kWaveColumns = 50;     // wave functions per record of ".1dwv"
const char* const kWide = "(2000(E14.5E3,1X))";

// The values gathered from each node of a line, in this order.
enum Column { kEc = 1, kEv, kMe, kMhh, kMlh, kEfn, kEfp, kColumns = kEfp };

// One band of a line: its states and their densities.
struct Band {
  Array2<double> psi;
  Array1<double> e, ns, dens;
  int nst = 0;
};

struct Files {
  std::vector<std::pair<std::string, std::ofstream*>> open;
  std::ofstream wv, wvn, wvhh, wvlh, ein, eihh, eilh, schn, schp, n2d, ovhh, ovlh, pl, plnm,
      gain, rad, fee, info, peak;
};

void open_files(Simulation& sim, Files& f, const std::string& base, bool with_gain) {
  const std::pair<const char*, std::ofstream*> tagged[] = {
      {".wv", &f.wv},          {".1dwv", &f.wvn},      {".1dwvhh", &f.wvhh},
      {".1dwvlh", &f.wvlh},    {".1dEin", &f.ein},     {".1dEihh", &f.eihh},
      {".1dEilh", &f.eilh},    {".1dschn", &f.schn},   {".1dschp", &f.schp},
      {".n2d", &f.n2d},        {".1doverlap", &f.ovhh}, {".1doverlaplh", &f.ovlh},
      {".1dPL", &f.pl},        {".1dPLnm", &f.plnm},   {".1dRad", &f.rad},
      {".fee", &f.fee},        {".1dinfo", &f.info}};
  for (const auto& [suffix, stream] : tagged) {
    const std::string name = base + suffix;
    *stream = open_result_file(sim.out, name, "result");
    f.open.emplace_back(name, stream);
  }
  if (with_gain) {
    f.gain = open_result_file(sim.out, base + ".1dgain", "result");
    f.open.emplace_back(base + ".1dgain", &f.gain);
  }
  const std::string peak = trim_right(sim.settings.outfilename) + ".1DPLpeak";
  f.peak = open_result_file(sim.out, peak, "result", true);
  f.open.emplace_back(peak, &f.peak);
}

void close_files(Simulation& sim, Files& f) {
  for (auto& [name, stream] : f.open) close_result_file(sim.out, *stream, name, "result");
}

// A record of the leading values followed by entries 1..count of row j of
// a (the wave functions of point j) or, with j = 0, of the vector v.
std::vector<FmtValue> row_of(std::vector<FmtValue> head, const Array2<double>& a, int j,
                             int count) {
  for (int k = 1; k <= count; ++k) head.emplace_back(a(j, k));
  return head;
}
std::vector<FmtValue> list_of(std::vector<FmtValue> head, const Array1<double>& v, int count) {
  for (int k = 1; k <= count; ++k) head.emplace_back(v(k));
  return head;
}

// Mean of a line profile over state k (weights dy psi^2, not divided by
// their sum: the state is normalised).
double state_mean(const Array2<double>& psi, int k, double dy, int n, const Array1<double>& f) {
  double s = 0.0;
  for (int j = 1; j <= n; ++j) s += psi(j, k) * psi(j, k) * dy * f(j);
  return s;
}

// The lateral difference quotients of the values v over the line
// positions x: forward at the first line, central inside, backward at the
// last. Lines at the same x (one line alone, or a node listed twice) have
// no lateral change to measure: their quotient is 0.
Array1<double> lateral_quotients(const Array1<double>& v, const Array1<double>& x) {
  const int nl = v.extent();
  Array1<double> d(nl);
  auto quotient = [](double dv, double dx) { return dx != 0.0 ? dv / dx : 0.0; };
  if (nl < 2) return d;
  d(1) = quotient(v(2) - v(1), x(2) - x(1));
  for (int l = 2; l <= nl - 1; ++l)
    d(l) = quotient(((v(l + 1) + v(l)) - (v(l) + v(l - 1))) * 0.5, (x(l + 1) - x(l - 1)) * 0.5);
  d(nl) = quotient(v(nl) - v(nl - 1), x(nl) - x(nl - 1));
  return d;
}

// The pairs of the electron states with the states of one hole band: one
// overlap record each, and the pair spectra added into column l of the
// line tables.
void pair_spectra(Simulation& sim, std::ofstream& ovfile, const char* ovlayout, int l, double x,
                  int n, double dy, const Band& el, const Array1<double>& me,
                  const Array1<double>& efn, const Band& hole, const Array1<double>& mh,
                  const Array1<double>& efp, double pol,
                  Array1<double>& spl, Array1<double>& sg, LineSpectra& pltab,
                  LineSpectra& gaintab) {
  const Settings& s = sim.settings;
  for (int ie = 1; ie <= el.nst; ++ie) {
    const double meavg = state_mean(el.psi, ie, dy, n, me);
    const double fe = state_mean(el.psi, ie, dy, n, efn);
    for (int ih = 1; ih <= hole.nst; ++ih) {
      PairStates p;
      for (int j = 1; j <= n; ++j) p.ov += el.psi(j, ie) * hole.psi(j, ih) * dy;
      p.me = meavg;
      p.mh = state_mean(hole.psi, ih, dy, n, mh);
      p.ee = el.e(ie);
      p.fe = fe;
      p.eh = hole.e(ih);
      p.fh = state_mean(hole.psi, ih, dy, n, efp);
      p.de = p.ee - p.eh;
      write_record(ovfile, ovlayout, {l, x, ie, ih, p.ee, p.fe, p.eh, p.fh, p.de, p.ov});
      pltab.add(l, spl, calculatepl(spl, p, s, kSpecPoints));
      if (s.ifcalculategain)
        gaintab.add(l, sg, calculategain(sg, p, pol, s.qwwidth * 1e-10, s, kSpecPoints));
    }
  }
}

// The lines on which a band's grid cannot hold the whole energy window
// (grid_band_below_window): the first of them and how many there are.
struct CoarseBand {
  const char* name;
  int first = 0, count = 0;
  double x = 0.0;
  void note(int l, double xl) {
    if (count++ == 0) {
      first = l;
      x = xl;
    }
  }
};

void warn_coarse_band(Simulation& sim, const CoarseBand& b, int nl, double dy) {
  if (b.count == 0) return;
  say(sim.out, std::string("Warning: on cross-section line ") + std::to_string(b.first) +
                   " (x = " + free_item(b.x * 1e4) + " um) the " + b.name +
                   " band of the grid (point step " + free_item(dy * 1e7) +
                   " nm) ends below the top of the line's potential range, as on " +
                   std::to_string(b.count) + " of the " + std::to_string(nl) +
                   " lines: states bound by the top of that band belong to the grid and are"
                   " dropped where recognised; a larger point count nschpoint of $outputwave"
                   " resolves the band");
}

}  // namespace

std::string xsecbiastag(double vd, double vg, double vs) {
  std::string tag;
  for (const auto& [label, v] : {std::pair{"vd", vd}, {"vg", vg}, {"vs", vs}}) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v == 0.0 ? 0.0 : v);
    tag += label;
    tag += buf;
  }
  return tag;
}

void crosssectionschrod(Simulation& sim, double vg, double vs, double vd) {
  const Settings& s = sim.settings;
  Mesh& mesh = sim.mesh;
  const Systems& sys = sim.systems;
  const LineGrid g = line_grid(s);
  const int n = g.n;
  const double dy = g.dy;
  int jref = 0;
  if (!grid_index((s.schrodnpar[2] - s.schrodnpar[3]) / dy, n, jref))
    stop_run(sim.out, {"Error in $outputwave: the reference point y = " +
                       free_item(s.schrodnpar[3]) +
                       " cm lies outside the cross-section line, which runs from y = " +
                       free_item(g.y(1)) + " down to y = " + free_item(g.y(n)) +
                       " cm, Program stop"});

  Files f;
  open_files(sim, f, trim_right(s.outfilename) + "." + xsecbiastag(vd, vg, vs),
             s.ifcalculategain);
  // ".wv" takes the output channel of the side file of the quantum density.
  sim.xsection.sidefileopen = false;
  write_record(f.n2d, "(6(ES12.5,2X))", {0.0, 1.6e13, 0.0, 0.0, 0.0, 0.0});
  say(sim.out, "Start to calculate 1D cross section Schrodinger equations");

  const std::vector<AnchorLine> lines = anchor_lines(mesh);
  const int nl = static_cast<int>(lines.size());
  // Counts widen their usual field when they have more digits: a state or
  // line count written as asterisks would leave the records unreadable.
  write_record(f.wv, "(" + count_field(3, nl) + ")", {nl});
  mesh.qdens.fill(0.0);

  // Per-line tables, one column per line.
  Array1<double> xline(nl), ecref(nl), efref(nl);
  Array2<int> counts(3, nl);
  LineSpectra pltab(kSpecPoints, nl), gaintab(kSpecPoints, s.ifcalculategain ? nl : 0);
  Array1<double> spl(kSpecPoints), sg(kSpecPoints);
  Band el, hh, lh;
  for (Band* b : {&el, &hh, &lh}) {
    b->ns.allocate(std::max(n, kMaxLineStates));
    b->dens.allocate(n);
  }
  Array2<double> prof;
  Array1<double> ec(n), ev(n), me(n), mhh(n), mlh(n), efn(n), efp(n);
  const LineColumns columns(mesh);
  CoarseBand coarse[3] = {{"electron"}, {"heavy-hole"}, {"light-hole"}};

  for (int l = 1; l <= nl; ++l) {
    const AnchorLine& line = lines[static_cast<size_t>(l - 1)];
    const double x = line.x;
    xline(l) = x;
    const std::vector<int> nodes = columns.nodes_at(x);
    const int count = static_cast<int>(nodes.size());
    std::vector<double> ys(nodes.size());
    Array2<double> vals(count, kColumns);
    for (int i = 1; i <= count; ++i) {
      const int node = nodes[static_cast<size_t>(i - 1)];
      ys[static_cast<size_t>(i - 1)] = mesh.ynode(node);
      vals(i, kEc) = sys.potential(node) + s.vshift;
      vals(i, kEv) = vals(i, kEc) - mesh.gapnode(node);
      vals(i, kMe) = mesh.massnode(1, node);
      vals(i, kMhh) = mesh.massnode(3, node);
      vals(i, kMlh) = mesh.massnode(4, node);
      vals(i, kEfn) = sys.efn(node) + s.vshift;
      vals(i, kEfp) = sys.efp(node) + s.vshift;
    }
    interpolate_line(sim.out, ys, vals, g, prof, true);
    for (int j = 1; j <= n; ++j) {
      ec(j) = prof(j, kEc);
      ev(j) = prof(j, kEv);
      me(j) = prof(j, kMe);
      mhh(j) = prof(j, kMhh);
      mlh(j) = prof(j, kMlh);
      efn(j) = prof(j, kEfn);
      efp(j) = prof(j, kEfp);
    }

    if (grid_band_below_window(n, me, ec, dy, 1.0)) coarse[0].note(l, x);
    if (grid_band_below_window(n, mhh, ev, dy, -1.0)) coarse[1].note(l, x);
    if (grid_band_below_window(n, mlh, ev, dy, -1.0)) coarse[2].note(l, x);
    el.nst = hh.nst = lh.nst = kMaxLineStates;
    schrod(n, me, ec, el.psi, el.e, el.nst, dy, line.endflag);
    schrod_hole(n, mhh, ev, hh.psi, hh.e, hh.nst, dy, line.endflag);
    schrod_hole(n, mlh, ev, lh.psi, lh.e, lh.nst, dy, line.endflag);
    quantumdensityn(el.psi, el.e, el.nst, dy, n, el.ns, me, efn, el.dens, s.devicetemp);
    quantumdensityp(hh.psi, hh.e, hh.nst, dy, n, hh.ns, mhh, efp, hh.dens, s.devicetemp);
    quantumdensityp(lh.psi, lh.e, lh.nst, dy, n, lh.ns, mlh, efp, lh.dens, s.devicetemp);

    ecref(l) = ec(jref);
    efref(l) = efn(jref);
    write_record(f.wv, "(2(ES14.6,1X))", {x * 1e4, ec(jref)});
    if (el.nst > 0) map_line_to_nodes(mesh, nodes, g, el.dens, el.e(el.nst), mesh.qdens);
    write_record(f.wv, "(" + count_field(2, el.nst) + ",1X,L1)", {el.nst, el.nst > 0});
    write_record(f.wv, "(" + count_field(5, s.nschpoint) + ")", {s.nschpoint});
    write_record(f.wv, "(E13.4)", {dy});
    write_record(f.wv, "(F6.1)", {s.devicetemp});
    for (int k = 1; k <= el.nst; ++k) {
      write_record(f.wv, "(E13.5)", {el.e(k) - efn(jref)});
      for (int j = 1; j <= n; ++j) write_record(f.wv, "(E13.5)", {el.psi(j, k)});
    }
    counts(1, l) = std::min(el.nst, kWaveColumns);
    counts(2, l) = std::min(hh.nst, kWaveColumns);
    counts(3, l) = std::min(lh.nst, kWaveColumns);

    for (int j = 1; j <= n; ++j) {
      write_record(f.wvn, kWide, row_of({x, g.y(j), ec(j)}, el.psi, j, counts(1, l)));
      write_record(f.wvhh, kWide, row_of({x, g.y(j), ev(j)}, hh.psi, j, counts(2, l)));
      write_record(f.wvlh, kWide, row_of({x, g.y(j), ev(j)}, lh.psi, j, counts(3, l)));
    }
    write_record(f.ein, kWide, list_of({x}, el.e, el.nst));
    write_record(f.eihh, kWide, list_of({x}, hh.e, hh.nst));
    write_record(f.eilh, kWide, list_of({x}, lh.e, lh.nst));
    for (int j = 1; j <= n; ++j) {
      write_record(f.schn, "(3(E14.5E3,1X))", {x, g.y(j), el.dens(j)});
      write_record(f.schp, "(3(E14.5E3,1X))", {x, g.y(j), hh.dens(j) + lh.dens(j)});
    }
    double sheet = 0.0;
    for (int j = 1; j <= n; ++j) sheet += el.ns(j);
    write_record(f.n2d, "(6(ES14.5E3,2X))", {x * 1e4, 0.0, sheet, 0.0, 0.0, 0.0});

    pair_spectra(sim, f.ovhh, "(I5,1X,ES14.5E3,1X,2(I5,1X),200(E14.5E3,1X))", l, x, n, dy, el,
                 me, efn, hh, mhh, efp, s.gainpol1, spl, sg, pltab, gaintab);
    pair_spectra(sim, f.ovlh, "(I5,1X,ES14.5E3,1X,2(I5,1X),2000(E14.5E3,1X))", l, x, n, dy, el,
                 me, efn, lh, mlh, efp, s.gainpol2, spl, sg, pltab, gaintab);
  }

  for (const CoarseBand& b : coarse) warn_coarse_band(sim, b, nl, dy);

  SpectraFiles sf{f.pl, f.plnm, s.ifcalculategain ? &f.gain : nullptr, f.peak};
  write_spectra(sf, pltab, gaintab, xline, kSpecPoints, vg, vd, vs);

  const Array1<double> fec = lateral_quotients(ecref, xline);
  const Array1<double> fef = lateral_quotients(efref, xline);
  write_record(f.fee, "('EXPORTED CROSS SECTION DATA')", {});
  write_record(f.fee, "(" + count_field(3, nl) + ",' 5 5')", {nl});
  for (const char* text : {"('x coordinate')", "('Electric Field')", "('E Field X')",
                           "('E Field Y')", "('Electron QFL')"})
    write_record(f.fee, text, {});
  for (int l = 1; l <= nl; ++l)
    write_record(f.fee, "(5(ES14.5E3,1X))",
                 {xline(l) / 1e-4, fef(l), fec(l), efref(l), ecref(l)});
  // The per-line records only for fewer lines than the x grid count of the
  // structured mesh (0 for a mesh read from a file).
  write_record(f.info, "(2(I5,1X),ES14.5E3)", {nl, s.nschpoint, dy});
  if (nl < sim.structured.meshgenint1)
    for (int l = 1; l <= nl; ++l)
      write_record(f.info, "(ES14.5E3,3(1X,I5))",
                   {xline(l), counts(1, l), counts(2, l), counts(3, l)});

  close_files(sim, f);
  say(sim.out, "End of calculating 1D cross section Schrodinger equations");
}

}  // namespace semitri
