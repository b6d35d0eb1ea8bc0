// The two RCWA kernels of one periodic layered stack with an embedded source
// sheet: the emission kernel `co` and the field-peak kernel `peak2`.
//
// The stack: L layers along z (z grows downwards, z = 0 at the interface of
// layers 1 and 2), periodic along x with period P. Layer 1 is the top
// half-space, layer L the bottom half-space; layers 2..C (C = cavityend) are
// patterned with three zones symmetric about x = 0 (material A for
// |x| < width/2, B up to oxide2/2, C up to P/2); layers C+1..L and layer 1 are
// uniform of material A. The TE field Ey with its magnetic companion is
// expanded in N = 2M+1 diffraction orders (M = fourier). The source sheet lies
// in the middle of layer s = sourceposition(1), spread over the material-A
// zone, expanded over the emission angles with amplitude sourceamp(a) each.
//
// Units: lengths in nm, wavenumbers in 1/nm, omega in rad/s, angles in
// degrees. Arrays are numbered from 1, column-major; the caller owns and
// allocates every argument array with at least the extents listed.
//
// Both kernels check their sizes and arguments first and stop the run
// (status 1, a message naming the argument) when the stack does not fit:
// 2 <= cavityend <= totallayer - 2, 2 <= sourceposition(1) <= cavityend,
// period > 0, 0 <= width <= oxide2 <= period, non-negative counts and
// nzlayer, nzfield = nzlayer(1) + ... + nzlayer(totallayer - 1), arrays of
// the extents below. A pass whose eigen decomposition fails, whose boundary
// system is singular to working precision or whose power balance is not
// finite leaves its wavelength out: a console line names the wavelength, the
// angle and (for an eigen decomposition) the layer, the remaining angles of
// the wavelength are skipped, every result of the wavelength is NaN, and the
// kernel goes on with the next wavelength; it returns the numbers of the
// wavelengths left out (empty when none). An angle that emits no power
// (every outer medium evanescent) is reported with one console line and adds
// nothing: zero fields and zero emission fractions. A mode that grazes in a
// finite layer other than the source layer (its phase across the layer
// below kRcwaGrazingPhase, as at kz = 0) is described there by its standing
// waves, whose limit is the field linear in z, so that the results are
// continuous through the grazing point. The kernels print " Ey" (co) or
// " peak" (peak2) on `os` before they return.
//
// Names of the arguments as the driver calls them:
//   kernel        driver          kernel        driver
//   lamda         lamda2          nzfield       totalslice
//   k0            wavenumber      eymap         coefield
//   indexa        layerindex      hxmap         cofield2
//   indexb        oxideindex      mapz          zslice
//   indexc        dielecindex     sourcepower   coout1
//   kxangle       anglekx         toppower      coout2
//   nzlayer       nslice          bottompower   coout3
//   angle         angle2          bottomemission botemission
#pragma once

#include <complex>
#include <ostream>
#include <vector>

#include "common/array.hpp"

namespace semitri {

// Emission kernel. Arguments (W = lamdalength, L = totallayer,
// A = anglelength, S = nzfield), in = read only, out = written:
//  1 lamdalength     in   W
//  2 totallayer      in   L
//  3 sourcelength    in   number of sources (not used)
//  4 anglelength     in   A
//  5 sourceposition  in   (>= 1) layer of each source; only entry 1 is used
//  6 omega           out  (W) angular frequency (pi * 6e17 in single
//                         precision) / lamda
//  7 lamda           in   (W) wavelengths
//  8 k0              in   (W) free-space wavenumbers 2 pi / lamda
//  9 indexa          in   (L, W) complex index of material A
// 10 thickness       in   (L) layer thicknesses
// 11 interfacez      out  (L-1) depth of the interface below layer i
// 12 sourcez         out  depth of the source plane (middle of layer s)
// 13 xgrid           in   (201) x points of one period
// 14 width           in   full width of the zone of material A
// 15 period          in   P
// 16 kxangle         out  (A) in-plane wavenumber of each angle
// 17 fourier         in   M
// 18 cavitystart     in   not used
// 19 cavityend       in   C
// 20 pi              in   the value of pi to use (the driver passes
//                         3.1415927410125732)
// 21 angle           in   (A) emission angles
// 22 sourceamp       in   (A) complex source amplitude of each angle
// 23 nzlayer         in   (L) depth points of each layer
// 24 nzfield         in   S
// 25 eymap           out  (S, 201, W) Ey per map row, x point, wavelength
// 26 hxmap           out  (S, 201, W) magnetic field at the same points
// 27 mapz            out  (S) depth of each map row (set to 0, then filled
//                         layer by layer, whatever the number of angles)
// 28 indexc          in   (L, W) complex index of material C
// 29 sourcepower     out  (W) power of the source sheet (sign kept)
// 30 toppower        out  (W) power leaving through the top (>= 0)
// 31 bottompower     out  (W) power leaving through the bottom (>= 0)
// 32 mu0             in   divisor of the magnetic field (driver:
//                         1.2598000433852014e-15)
// 33 topemission     out  (A, W) fraction of each angle's power leaving at
//                         the top
// 34 bottomemission  out  (A, W) the same at the bottom
// 35 indexb          in   (L, W) complex index of material B
// 36 oxide2          in   full width of the zones of materials A and B
// The powers and fractions come from flux sums over the period (the two
// ends of xgrid weigh 1/2 each), so the orders do not interfere in them.
std::vector<int> co(std::ostream& os, const int& lamdalength, const int& totallayer,
                    const int& sourcelength, const int& anglelength,
                    const Array1<int>& sourceposition, Array1<double>& omega,
                    const Array1<double>& lamda, const Array1<double>& k0,
                    const Array2<std::complex<double>>& indexa, const Array1<double>& thickness,
                    Array1<double>& interfacez, double& sourcez, const Array1<double>& xgrid,
                    const double& width, const double& period, Array1<double>& kxangle,
                    const int& fourier, const int& cavitystart, const int& cavityend,
                    const double& pi, const Array1<double>& angle,
                    const Array1<std::complex<double>>& sourceamp, const Array1<int>& nzlayer,
                    const int& nzfield, Array3<std::complex<double>>& eymap,
                    Array3<std::complex<double>>& hxmap, Array1<double>& mapz,
                    const Array2<std::complex<double>>& indexc, Array1<double>& sourcepower,
                    Array1<double>& toppower, Array1<double>& bottompower, const double& mu0,
                    Array2<double>& topemission, Array2<double>& bottomemission,
                    const Array2<std::complex<double>>& indexb, const double& oxide2);

// Field-peak kernel. Arguments 1 to 23 as for co, then:
// 24 peak            out  (W) largest |Re Ey| of the angle-summed field over
//                         the nzlayer(s) depth points of the source layer
//                         and the 201 x points (-1.7976931348623157e308 when
//                         the source layer has no depth point)
// 25 indexc          in   (L, W)
// 26 indexb          in   (L, W)
// 27 oxide2          in
// report: print the lines of the passes (a wavelength left out, an angle
// that emits no power). The driver passes false, since co repeats the same
// passes and prints them.
std::vector<int> peak2(std::ostream& os, const int& lamdalength, const int& totallayer,
                       const int& sourcelength, const int& anglelength,
                       const Array1<int>& sourceposition, Array1<double>& omega,
                       const Array1<double>& lamda, const Array1<double>& k0,
                       const Array2<std::complex<double>>& indexa, const Array1<double>& thickness,
                       Array1<double>& interfacez, double& sourcez, const Array1<double>& xgrid,
                       const double& width, const double& period, Array1<double>& kxangle,
                       const int& fourier, const int& cavitystart, const int& cavityend,
                       const double& pi, const Array1<double>& angle,
                       const Array1<std::complex<double>>& sourceamp, const Array1<int>& nzlayer,
                       Array1<double>& peak, const Array2<std::complex<double>>& indexc,
                       const Array2<std::complex<double>>& indexb, const double& oxide2,
                       bool report = true);

}  // namespace semitri
