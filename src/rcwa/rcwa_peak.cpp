#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"

namespace semitri {

void peak2(std::ostream& os, const int&, const int&, const int&, const int&, const Array1<int>&,
           Array1<double>&, const Array1<double>&, const Array1<double>&,
           const Array2<std::complex<double>>&, const Array1<double>&, Array1<double>&, double&,
           const Array1<double>&, const double&, const double&, Array1<double>&, const int&,
           const int&, const int&, const double&, const Array1<double>&,
           const Array1<std::complex<double>>&, const Array1<int>&, Array1<double>&,
           const Array2<std::complex<double>>&, const Array2<std::complex<double>>&,
           const double&) {
  stage_not_available(os, "The RCWA field-peak kernel");
}

}  // namespace semitri
