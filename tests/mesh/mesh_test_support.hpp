// Test support for the mesh sources: fixture paths, scratch files, runs that
// capture the console and the stop status.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/stop.hpp"
#include "mesh/mesh.hpp"

namespace semitri::test {

inline std::string fixture(const std::string& name) {
  return std::string(SEMITRI_SOURCE_DIR) + "/tests/mesh/files/" + name;
}

// The console and the stop status (-1 when the call returned) of one call.
struct Outcome {
  int status = -1;
  std::string console;
  bool stopped() const { return status != -1; }
};

template <class F>
Outcome capture(F&& f) {
  std::ostringstream os;
  Outcome o;
  try {
    f(os);
  } catch (const RunStop& stop) {
    o.status = stop.status();
  }
  o.console = os.str();
  return o;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline int count_lines_with(const std::string& text, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines_of(text)) n += l.find(part) != std::string::npos;
  return n;
}

// A file in the system's temporary folder, removed with the object.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& text)
      : path_(::testing::TempDir() + "semitri-mesh-" + std::to_string(::getpid()) + "-" + name) {
    std::ofstream(path_) << text;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A gmsh MSH 2.2 text: nodes numbered 1.. in order (x, y in micrometres),
// then the element lines as given (without their numbers: "type ntags
// tags... nodes...", numbered here from 1).
inline std::string msh_text(const std::vector<std::pair<double, double>>& nodes,
                            const std::vector<std::string>& elements,
                            const std::string& format = "2.2 0 8") {
  std::ostringstream s;
  s << "$MeshFormat\n" << format << "\n$EndMeshFormat\n$Nodes\n" << nodes.size() << "\n";
  for (size_t i = 0; i < nodes.size(); ++i)
    s << i + 1 << ' ' << nodes[i].first << ' ' << nodes[i].second << " 0\n";
  s << "$EndNodes\n$Elements\n" << elements.size() << "\n";
  for (size_t k = 0; k < elements.size(); ++k) s << k + 1 << ' ' << elements[k] << "\n";
  s << "$EndElements\n";
  return s.str();
}

// Doubled signed area of triangle e in its vertex order.
inline double doubled_area(const Mesh& m, int e) {
  const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
  return (m.xnode(b) - m.xnode(a)) * (m.ynode(c) - m.ynode(a)) -
         (m.xnode(c) - m.xnode(a)) * (m.ynode(b) - m.ynode(a));
}

}  // namespace semitri::test
