#include "mesh/setmesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/file_lines.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "mesh/row_text.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

enum Section { kTotal, kNodeXY, kElementInd, kObjectNumber, kObjectNode, kSections };

// Header texts, compared with the start of a line, in this order.
const char* const kHeader[kSections] = {"#totalnodes elements", "#meshnodexy",
                                        "#meshelementind", "#objectnumber", "#objectnode"};

// A value of a row: an integer field (a node number, a count, a code) or a
// real one (a coordinate).
struct Field {
  int* i = nullptr;
  double* d = nullptr;
  Field(int* p) : i(p) {}     // NOLINT: a row is written as a list of targets
  Field(double* p) : d(p) {}  // NOLINT
};

// The lines of one read inside a section: the file's lines up to a line
// that begins with "#", which opens the next section.
class SectionLines : public LineSource {
 public:
  explicit SectionLines(FileLines& src) : src_(src) {}
  bool next_line(std::string& line) override {
    if (header_ || !src_.next_line(line)) return false;
    if (!line.empty() && line[0] == '#') {
      header_ = true;
      return false;
    }
    return true;
  }
  bool at_header() const { return header_; }

 private:
  FileLines& src_;
  bool header_ = false;
};

class SetMeshReader {
 public:
  SetMeshReader(std::ostream& os, Mesh& m, std::string name, std::istream& in, double bytes,
                int ntraplevel, int ntrapmemsweep)
      : os_(os), m_(m), name_(std::move(name)), src_(in, os, "Set mesh " + name_), bytes_(bytes),
        ntraplevel_(ntraplevel), ntrapmemsweep_(ntrapmemsweep) {}

  void read();

 private:
  std::string where(Section s) const {
    return "Set mesh file " + name_ + ", section " + kHeader[s] + ", line " +
           std::to_string(src_.line_no);
  }
  // One row of the section (`what` names it in messages): its values in
  // free format over as many lines as they need, the rest of the last line
  // skipped. A value left out, a null value, one that cannot be read, a
  // fraction in an integer field, the end of the file and a line that opens
  // the next section before the row is complete stop the run naming the
  // file, the section, the row and the line.
  void row(Section s, const std::string& what, std::span<const Field> fields);
  void row(Section s, const std::string& what, std::initializer_list<Field> fields) {
    row(s, what, std::span<const Field>(fields.begin(), fields.size()));
  }
  // A node number of the file (from 0) as a mesh node number (from 1).
  int node(Section s, int v) {
    if (v < 0 || v >= m_.totalnode)
      stop_run(os_, {"Error! " + where(s) + ": node number " + std::to_string(v) +
                     " is outside 0.." + std::to_string(m_.totalnode - 1)},
               1);
    return v + 1;
  }
  // Counts are checked against the length of the file before anything is
  // sized from them: every value of a row takes a character and a
  // separator at least.
  void counts_fit(Section s, double values, const std::string& what) {
    if (2.0 * values <= bytes_ + 1.0) return;
    stop_run(os_, {"Error! " + where(s) + ": " + what + " need at least " +
                   free_item(2.0 * values - 1.0) + " characters of rows, the file holds " +
                   free_item(bytes_)},
             1);
  }
  void begin(Section s);
  void totals();
  void node_xy();
  void element_ind();
  void object_number();
  void object_node();
  void print_row(int row) {
    std::vector<FmtValue> v;
    for (int k = 1; k <= m_.totalobject; ++k) v.emplace_back(m_.objectinfo(row, k));
    write_record(os_, "(1000(2X,I4))", v);
  }

  std::ostream& os_;
  Mesh& m_;
  std::string name_;
  FileLines src_;
  double bytes_;  // length of the file
  int ntraplevel_, ntrapmemsweep_;
  bool seen_[kSections] = {false, false, false, false, false};
  int after_ = -1;       // the section whose rows were just read, until other text comes
  size_t row_width_ = 0;  // values of the last row of that section
};

void SetMeshReader::row(Section s, const std::string& what, std::span<const Field> fields) {
  std::vector<double> v(fields.size(), std::numeric_limits<double>::quiet_NaN());
  std::vector<ListTarget> targets;
  for (double& x : v) targets.emplace_back(&x);
  SectionLines lines(src_);
  const int status = list_read(lines, targets);
  if (status > 0)
    stop_run(os_, {"Error reading specification file. Please recheck.",
                   where(s) + ": a value of " + what + " cannot be read"},
             1);
  if (status < 0 && lines.at_header())
    stop_run(os_, {"Error! " + where(s) + ": " + what + " runs into this line, which opens a "
                   "section, before its " + std::to_string(fields.size()) +
                   " values are read (a value is missing)"},
             1);
  if (status < 0)
    stop_run(os_, {"Error! The Set mesh file " + name_ + " ends inside the section " +
                   kHeader[s] + ", in " + what},
             1);
  for (size_t k = 0; k < fields.size(); ++k) {
    const double x = v[k];
    if (!std::isfinite(x))
      stop_run(os_, {"Error! " + where(s) + ": " + what + " holds fewer than " +
                     std::to_string(fields.size()) +
                     " numbers (a value left out, empty or not finite)"},
               1);
    if (fields[k].d != nullptr) {
      *fields[k].d = x;
      continue;
    }
    // Node numbers, counts and codes are whole numbers: 1.5 is no node.
    if (x != std::trunc(x) || std::abs(x) > std::numeric_limits<int>::max())
      stop_run(os_, {"Error! " + where(s) + ": value " + std::to_string(k + 1) + " of " + what +
                     ", " + free_item(x) + ", is no whole number of the integer range"},
               1);
    *fields[k].i = static_cast<int>(x);
  }
}

void SetMeshReader::begin(Section s) {
  const std::string at = "Set mesh file " + name_ + ", line " + std::to_string(src_.line_no);
  if (seen_[s])
    stop_run(os_, {"Error! " + at + ": a second section " + kHeader[s]}, 1);
  if (s != kTotal && !seen_[kTotal])
    stop_run(os_, {"Error! " + at + ": the section " + kHeader[s] + " comes before " +
                   kHeader[kTotal]},
             1);
  if (s == kObjectNode && !seen_[kObjectNumber])
    stop_run(os_, {"Error! " + at + ": the section " + kHeader[kObjectNode] + " comes before " +
                   kHeader[kObjectNumber]},
             1);
  seen_[s] = true;
}

void SetMeshReader::read() {
  std::string line;
  while (src_.next_line(line)) {
    int s = 0;
    while (s < kSections && line.rfind(kHeader[s], 0) != 0) ++s;
    if (s == kSections) {  // text between sections
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      // A line that reads as a row right after a section's rows is a row
      // more than it declared; other text (a comment that begins with a
      // digit among them) is skipped.
      if (after_ >= 0 && reads_as_row(line, static_cast<int>(row_width_)))
        stop_run(os_, {"Error! " + where(static_cast<Section>(after_)) +
                       ": a row more than the counts of #totalnodes elements and "
                       "#objectnumber declare"},
                 1);
      after_ = -1;
      continue;
    }
    begin(static_cast<Section>(s));
    row_width_ = 0;
    switch (s) {
      case kTotal: totals(); break;
      case kNodeXY: node_xy(); break;
      case kElementInd: element_ind(); break;
      case kObjectNumber: object_number(); break;
      default: object_node(); break;
    }
    after_ = s;
  }
  for (int s = 0; s < kSections; ++s) {
    const bool optional = (s == kObjectNumber || s == kObjectNode) && m_.totalobject == 0;
    if (!seen_[s] && !optional)
      stop_run(os_, {"Error! The Set mesh file " + name_ + " has no section " + kHeader[s]}, 1);
  }
  if (!seen_[kObjectNumber]) allocate_object_edges(os_, m_, 0);
  if (!seen_[kObjectNode]) allocate_object_nodes(os_, m_, 0);

  for (int i = 1; i <= m_.nnode; ++i) {
    m_.xnode(i) *= kMicronToCm;
    m_.ynode(i) *= kMicronToCm;
  }
  say(os_, "here");

  // Nodes on no triangle give empty rows in every system later.
  std::vector<char> used(static_cast<size_t>(std::max(0, m_.nnode)) + 1, 0);
  for (int e = 1; e <= m_.nelem; ++e)
    for (int a = 1; a <= 3; ++a) used[m_.elemnode(a, e)] = 1;
  const long unused = std::count(used.begin() + 1, used.end(), 0);
  if (unused > 0)
    say(os_, "warning,", static_cast<long long>(unused),
        "nodes of the Set mesh file are on no triangle");
}

void SetMeshReader::totals() {
  int n = 0, e = 0, k = 0;
  row(kTotal, "the row of the counts", {&n, &e, &k});
  row_width_ = 3;
  write_record(os_, "('total nodes = ',I6,', total elements = ',I6,', total objects = ',I3)",
               {n, e, k});
  if (n > kMaxNode) {
    say(os_, "Error! totalnode is larger than maxnode ", kMaxNode);
    stop_run(os_, {where(kTotal) + ": the node count " + std::to_string(n) + " is above " +
                   std::to_string(kMaxNode)},
             1);
  }
  if (n < 0 || e < 0 || k < 0)
    stop_run(os_, {"Error! " + where(kTotal) + ": a negative count"}, 1);
  counts_fit(kTotal, 3.0 * n + 3.0 * e + 3.0 * k,
             "the " + std::to_string(n) + " nodes, " + std::to_string(e) + " triangles and " +
                 std::to_string(k) + " objects");
  allocatemesh(os_, m_, n, e, k, ntraplevel_, ntrapmemsweep_);
}

void SetMeshReader::node_xy() {
  say(os_, "read in the mesh nodes");
  // The node numbers of the rows are a permutation of 0..N-1.
  std::vector<char> given(static_cast<size_t>(m_.totalnode) + 1, 0);
  for (int r = 1; r <= m_.totalnode; ++r) {
    int i = 0;
    double x = 0, y = 0;
    row(kNodeXY, "node row " + std::to_string(r), {&i, &x, &y});
    const int n = node(kNodeXY, i);
    if (given[static_cast<size_t>(n)])
      stop_run(os_, {"Error! " + where(kNodeXY) + ": node " + std::to_string(i) +
                     " is given a second time"},
               1);
    given[static_cast<size_t>(n)] = 1;
    m_.xnode(n) = x;
    m_.ynode(n) = y;
  }
}

void SetMeshReader::element_ind() {
  say(os_, "read in the entities of triagular mesh");
  std::vector<std::array<int, 3>> seen;  // sorted vertices, triangle
  seen.reserve(static_cast<size_t>(m_.totalelem));
  m_.elemfileline.allocate(m_.totalelem);
  for (int t = 1; t <= m_.totalelem; ++t) {
    int a = 0, b = 0, c = 0;
    row(kElementInd, "triangle row " + std::to_string(t), {&a, &b, &c});
    m_.elemnode(1, t) = node(kElementInd, a);
    m_.elemnode(2, t) = node(kElementInd, b);
    m_.elemnode(3, t) = node(kElementInd, c);
    std::array<int, 3> v = {a, b, c};
    std::sort(v.begin(), v.end());
    seen.push_back(v);
    m_.elemfileline(t) = src_.line_no;
  }
  row_width_ = 3;
  // A triangle given twice (in any vertex order) overlaps itself.
  std::vector<int> order(seen.size());
  for (size_t t = 0; t < order.size(); ++t) order[t] = static_cast<int>(t);
  std::sort(order.begin(), order.end(), [&](int l, int r) {
    return seen[static_cast<size_t>(l)] != seen[static_cast<size_t>(r)]
               ? seen[static_cast<size_t>(l)] < seen[static_cast<size_t>(r)]
               : l < r;
  });
  for (size_t j = 1; j < order.size(); ++j)
    if (seen[static_cast<size_t>(order[j])] == seen[static_cast<size_t>(order[j - 1])])
      stop_run(os_, {"Error! Set mesh file " + name_ + ", section " + kHeader[kElementInd] +
                     ", line " + std::to_string(m_.elemfileline(order[j] + 1)) +
                     ": the triangle of line " +
                     std::to_string(m_.elemfileline(order[j - 1] + 1)) +
                     " is given a second time"},
               1);
}

void SetMeshReader::object_number() {
  say(os_, "read in the object number");
  const int nk = m_.totalobject;
  const char* const rows[3] = {"row 1 (the node-list lengths)", "row 2 (the edge-list lengths)",
                               "row 3 (the type codes)"};
  for (int r = 1; r <= 3; ++r) {
    std::vector<Field> t;
    for (int k = 1; k <= nk; ++k) t.emplace_back(&m_.objectinfo(r, k));
    if (nk > 0) row(kObjectNumber, rows[r - 1], t);
    print_row(r);
  }
  row_width_ = static_cast<size_t>(nk);
  for (int k = 1; k <= nk; ++k)
    m_.objectorigin[static_cast<size_t>(k - 1)] = {
        m_.objectinfo(3, k), "object " + std::to_string(k) + " of the Set mesh file " + name_};
  for (int k = 1; k <= nk; ++k)
    if (m_.objectinfo(1, k) < 0 || m_.objectinfo(2, k) < 0)
      stop_run(os_, {"Error! " + where(kObjectNumber) + ": object " + std::to_string(k) +
                     " has a negative node or edge count"},
               1);
  // The edge and node lines of the objects must fit in the file.
  double listed = 0.0;
  for (int k = 1; k <= nk; ++k) listed += 2.0 * m_.objectinfo(2, k) + m_.objectinfo(1, k);
  counts_fit(kObjectNumber, listed,
             "the node and edge lists of the " + std::to_string(nk) + " objects");
  // The edges are read before the lists are sized: the lists take the
  // longest length times the object count, so one length that the file
  // does not hold would size them far beyond the file.
  std::vector<std::array<int, 2>> edges;
  int longest = 0;
  for (int k = 1; k <= nk; ++k) {
    longest = std::max(longest, m_.objectinfo(2, k));
    for (int j = 1; j <= m_.objectinfo(2, k); ++j) {
      int p = 0, q = 0;
      row(kObjectNumber, "edge " + std::to_string(j) + " of object " + std::to_string(k),
          {&p, &q});
      row_width_ = 2;
      edges.push_back({node(kObjectNumber, p), node(kObjectNumber, q)});
    }
  }
  allocate_object_edges(os_, m_, longest);
  size_t at = 0;
  for (int k = 1; k <= nk; ++k)
    for (int j = 1; j <= m_.objectinfo(2, k); ++j, ++at) {
      m_.objectedge(1, j, k) = edges[at][0];
      m_.objectedge(2, j, k) = edges[at][1];
    }
}

void SetMeshReader::object_node() {
  const int nk = m_.totalobject;
  // As the edges: the node lines are read before the lists (and the
  // boundary-node index, 240 bytes per entry) are sized.
  std::vector<int> nodes;
  int longest = 0;
  for (int k = 1; k <= nk; ++k) {
    say(os_, m_.objectinfo(1, k));
    longest = std::max(longest, m_.objectinfo(1, k));
    const size_t first = nodes.size();
    for (int d = 1; d <= m_.objectinfo(1, k); ++d) {
      int v = 0;
      row(kObjectNode, "node " + std::to_string(d) + " of object " + std::to_string(k), {&v});
      row_width_ = 1;
      nodes.push_back(node(kObjectNode, v));
    }
    auto entry = [&](size_t d) { return d < nodes.size() - first ? nodes[first + d] : -1; };
    say(os_, entry(0), entry(1), entry(2));
  }
  allocate_object_nodes(os_, m_, longest);
  size_t at = 0;
  for (int k = 1; k <= nk; ++k)
    for (int d = 1; d <= m_.objectinfo(1, k); ++d) m_.objectnode(d, k) = nodes[at++];
}

}  // namespace

void readsetmesh(std::ostream& os, Mesh& mesh, const std::string& meshfilename,
                 int ntraplevel, int ntrapmemsweep) {
  const std::string name = trim_right(meshfilename);
  std::error_code ec;
  if (name.empty())
    stop_run(os, {" Cannot find the Set mesh file ", "The name line of $infile is blank"}, 1);
  if (!std::filesystem::exists(name, ec))
    stop_run(os, {" Cannot find the Set mesh file " + name}, 1);
  std::ifstream in;
  if (is_regular_file(name)) in.open(name);
  if (!in.is_open()) {
    say(os, "Open Input Mesh File Fails", pad(meshfilename, 200));
    stop_run(1);
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(name, ec));
  SetMeshReader(os, mesh, name, in, ec ? 0.0 : bytes, ntraplevel, ntrapmemsweep).read();
}

void readsetmesh(Simulation& sim) {
  readsetmesh(sim.out, sim.mesh, sim.settings.meshfilename, sim.settings.ntraplevel,
              sim.settings.ntrapmemsweep);
}

}  // namespace semitri
