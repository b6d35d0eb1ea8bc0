// The writer of the result files. Every call builds the bias tag of its
// voltages into biastag, then writes the files of its mode: -3 the mesh
// files of $makemesh (outfilename ".tri" and ".msh.set"), -2 those of
// $checkmesh (fixed names), -1 the set-up files (".tri", ".Par.set",
// ".Par.setEL", ".fermi"), 1 and above (an iteration count) the per-bias
// field files and the region sums; 0 and modes below -3 write nothing.
#include <fstream>
#include <string>
#include <utility>

#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "solver/results_fields.hpp"
#include "solver/results_setup.hpp"

namespace semitri {

namespace {

// The triangle list: the three node numbers (from 1) of each triangle.
void write_triangles(std::ostream& out, const Mesh& mesh, const std::string& name) {
  std::ofstream f = open_result_file(out, name, "result");
  for (int e = 1; e <= mesh.nelem; ++e)
    write_record(f, "(I8,' ',I8,' ',I8)",
                 {mesh.elemnode(1, e), mesh.elemnode(2, e), mesh.elemnode(3, e)});
  close_result_file(out, f, name, "result");
}

// The node coordinates (cm), one node a line.
void write_nodes(std::ostream& out, const Mesh& mesh, const std::string& name) {
  std::ofstream f = open_result_file(out, name, "result");
  for (int i = 1; i <= mesh.nnode; ++i)
    write_record(f, "(2(ES16.8E3,1X),1(I10,1X),20(ES14.5E3,1X))",
                 {mesh.xnode(i), mesh.ynode(i)});
  close_result_file(out, f, name, "result");
}

}  // namespace

void writeresults(Simulation& sim, int mode, double value, double vg, double vs, double vd,
                  int loop) {
  // A snapshot still being written goes first (and stops the run here when
  // it failed).
  sim.fieldwriter.wait(sim.out);
  // Every call builds the tag of its voltages; the mesh files do not use it.
  sim.state.biastag = biastag(vg, vs, vd, loop);
  const std::string& base = sim.settings.outfilename;
  if (mode == -3) {
    write_triangles(sim.out, sim.mesh, setup_file_name(base, ".tri"));
    write_nodes(sim.out, sim.mesh, setup_file_name(base, ".msh.set"));
  } else if (mode == -2) {
    write_triangles(sim.out, sim.mesh, kCheckMeshTriangles);
    write_nodes(sim.out, sim.mesh, kCheckMeshNodes);
  } else if (mode == -1) {
    write_triangles(sim.out, sim.mesh, setup_file_name(base, ".tri"));
    write_parameter_files(sim);
  } else if (mode >= 1) {
    write_bias_field_files(sim, mode, value);
  }
}

void write_snapshot(Simulation& sim, int step, double error, double vg, double vs, double vd,
                    int loop) {
  if (step < 1) return writeresults(sim, step, error, vg, vs, vd, loop);
  sim.fieldwriter.wait(sim.out);
  sim.state.biastag = biastag(vg, vs, vd, loop);
  FieldRecords records;
  gather_field_records(sim, step, error, records);
  sim.fieldwriter.start(sim.out, std::move(records));
}

}  // namespace semitri
