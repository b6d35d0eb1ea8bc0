#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"

namespace semitri {

void co(std::ostream& os, const int&, const int&, const int&, const int&, const Array1<int>&,
        Array1<double>&, const Array1<double>&, const Array1<double>&,
        const Array2<std::complex<double>>&, const Array1<double>&, Array1<double>&, double&,
        const Array1<double>&, const double&, const double&, Array1<double>&, const int&,
        const int&, const int&, const double&, const Array1<double>&,
        const Array1<std::complex<double>>&, const Array1<int>&, const int&,
        Array3<std::complex<double>>&, Array3<std::complex<double>>&, Array1<double>&,
        const Array2<std::complex<double>>&, Array1<double>&, Array1<double>&, Array1<double>&,
        const double&, Array2<double>&, Array2<double>&, const Array2<std::complex<double>>&,
        const double&) {
  stage_not_available(os, "The RCWA emission kernel");
}

}  // namespace semitri
