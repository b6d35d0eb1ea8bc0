// Terminal currents of the transient: for every contact node the row of the
// present level's flux-and-recombination matrix K (val2) times the Slotboom
// values, summed by terminal. Neither the time-derivative term nor any
// displacement current enters the sums.
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transient/transient_bias.hpp"
#include "transport/terminal_currents.hpp"

namespace semitri {

int transient_contact_family(int code) {
  switch (code) {
    case 3: case 33: case 34: case 35: case 36: case 37: return 1;
    case 4: case 45: case 46: case 47: return 2;
    case 2: case 21: case 22: case 23: case 24: case 27: return 3;
    case 8: return 4;
    case 9: return 5;
    case 0: case 5: case 6: return 6;
    default: return 0;
  }
}

// The row sums of the present level's matrix, with the contact levels of the
// bias the matrix was filled at.
void contactcurrentntime(Simulation& sim, const Array1<double>& phi) {
  const TransientState& tr = sim.transient;
  const TransientBias bias(sim, tr.fillvgate, tr.fillvsource, tr.fillvdrain);
  contact_row_sums(sim, 1, phi, tr.lumpedn, transient_contact_family, &tr.heatedn);
}

void contactcurrentptime(Simulation& sim, const Array1<double>& phi) {
  const TransientState& tr = sim.transient;
  const TransientBias bias(sim, tr.fillvgate, tr.fillvsource, tr.fillvdrain);
  contact_row_sums(sim, 2, phi, tr.lumpedp, transient_contact_family, &tr.heatedp);
}

}  // namespace semitri
