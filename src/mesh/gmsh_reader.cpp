// gmsh MSH 2 ASCII reader. The file is read into memory once and then
// walked in two passes: the first takes the format, the nodes and each
// element's type and entity and counts the groups, the second checks the tag
// counts, builds the groups and the node entities; the node numbering
// follows.
#include "mesh/gmsh_reader.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <cstring>
#include <fstream>
#include <set>

#include "common/console.hpp"
#include "common/file_lines.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "mesh/row_text.hpp"

namespace semitri {
namespace {

int read_row(std::string_view row, std::initializer_list<ListTarget> targets) {
  return list_read_row(row, std::span<const ListTarget>(targets.begin(), targets.size()));
}

// Nodes of an element of the types the reader keeps (0: type not kept).
int nodes_of_type(int type) {
  switch (type) {
    case 1: return 2;
    case 2: return 3;
    case 3: case 4: return 4;
    case 15: return 1;
    default: return 0;
  }
}

// A line opens a section when, within its first 17 characters, "$" is
// followed by the section's word.
bool opens(const std::string& line, const char* word) {
  const std::string head = line.substr(0, 17);
  const size_t n = std::strlen(word);
  return head.size() >= n + 1 && head[0] == '$' && head.compare(1, n, word) == 0;
}

// One element line as read.
struct RawElement {
  int line = 0;
  int type = 0, ntags = 0, entity = 0;
  std::array<int, 4> node{0, 0, 0, 0};
  bool tags_ok = false;  // a kept type with 2 or 3 tags: its nodes were read
};

class Reader {
 public:
  Reader(std::ostream& os, GmshFile& g) : os_(os), g_(g) {}

  void read(const std::string& filename);

 private:
  [[noreturn]] void bad_line(int line, const std::string& what) {
    stop_run(os_, {"Error! Cannot read line " + std::to_string(line) + " of the gmsh mesh file " +
                       g_.name + ": " + what},
             1);
  }
  [[noreturn]] void bad_file(const std::string& what) {
    stop_run(os_, {"Error! The gmsh mesh file " + g_.name + " " + what}, 1);
  }
  // The next line of a section, or a stop at the end of the file.
  const std::string& next(size_t& i, const char* section) {
    if (i >= lines_.size()) bad_file(std::string("ends inside its $") + section + " section");
    return lines_[i++];
  }
  // The next line that holds something: a free-format read passes over
  // blank lines, so they may stand between the rows of a section.
  const std::string& next_row(size_t& i, const char* section) {
    while (i < lines_.size() && lines_[i].find_first_not_of(" \t\r") == std::string::npos) ++i;
    return next(i, section);
  }
  // A count of section rows is checked against the lines of the file
  // before anything is sized from it.
  void rows_fit(size_t i, long long count, const char* section) {
    const size_t left = lines_.size() - std::min(i, lines_.size());
    if (count > static_cast<long long>(left))
      bad_file(std::string("ends inside its $") + section + " section: it announces " +
               std::to_string(count) + " lines, the file holds " + std::to_string(left) +
               " more");
  }
  // After its counted rows a section closes; the lines before its end line
  // are skipped (blank lines, remarks), but a line that reads fully as one
  // more row of the section (`width` values or more) is a row that the
  // count leaves out, which would otherwise be lost without a word.
  void section_ends(size_t i, const char* end, const char* what, int width) {
    for (; i < lines_.size() && !opens(lines_[i], end); ++i) {
      if (!lines_[i].empty() && lines_[i][0] == '$') return;
      if (reads_as_row(lines_[i], width))
        bad_line(static_cast<int>(i) + 1,
                 std::string(what) + " line more than the count of its section, before $" + end);
    }
  }
  void mesh_format(size_t& i);
  void nodes(size_t& i);
  void elements(size_t& i);
  void pass1();
  void pass2();

  std::ostream& os_;
  GmshFile& g_;
  std::vector<std::string> lines_;
  std::vector<RawElement> raw_;
  bool seen_nodes_ = false, seen_elements_ = false;
};

void Reader::read(const std::string& filename) {
  g_ = GmshFile{};
  g_.name = trim_right(filename);
  std::ifstream in;
  if (is_regular_file(g_.name)) in.open(g_.name, std::ios::binary);
  if (!in.is_open())
    stop_run(os_, {"Error! Cannot open the gmsh mesh file " + g_.name,
                   g_.name.empty() ? "The name line of $infile is blank"
                                   : "The name is that of the line after $infile"},
             1);
  for (std::string line; read_text_line(in, line, os_, "gmsh mesh " + g_.name,
                                        static_cast<long long>(lines_.size()) + 1);)
    lines_.push_back(std::move(line));
  if (in.bad()) bad_file("cannot be read");

  for (size_t i = 0; i < lines_.size();) {
    const std::string& line = lines_[i++];
    if (opens(line, "MeshFormat")) mesh_format(i);
    else if (opens(line, "Nodes")) nodes(i);
    else if (opens(line, "Elements")) elements(i);
  }
  pass1();
  pass2();
}

void Reader::mesh_format(size_t& i) {
  const int no = static_cast<int>(i) + 1;
  const std::string& line = next(i, "MeshFormat");
  int version = 0, filetype = 0, datasize = 0;
  if (read_row(line, {&version, &filetype, &datasize}) != 0)
    bad_line(no, "the format version, file type and data size");
  g_.gmshversion = version;
  if (version > 2)
    // What to do comes first; the system's two lines follow.
    stop_run(os_,
             {"The file " + g_.name + " has the format version " + std::to_string(version) +
                  "; gmsh writes the format 2.2 with: gmsh -format msh22",
              "The gmsh mesh file format is larger than 2.2",
              "This format is not compatible to the program. Please use gmsh 2.4.2 version. "
              "Program Stop"},
             1);
  if (filetype != 0)
    bad_file("is a binary file (file type " + std::to_string(filetype) +
             "); only ASCII files can be read");
}

// The node count is a fixed field: columns 1 to 8 of its line, blanks
// ignored, all blanks read as 0.
void Reader::nodes(size_t& i) {
  if (seen_nodes_) bad_line(static_cast<int>(i), "a second $Nodes section");
  seen_nodes_ = true;
  const int no = static_cast<int>(i) + 1;
  const std::string field = next(i, "Nodes").substr(0, 8);
  std::string digits;
  for (char c : field)
    if (c != ' ' && c != '\t') digits += c;
  size_t k = 0;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    k = 1;
  }
  bool ok = !(k == 1 && digits.size() == 1);
  long long count = 0;  // at most 8 digits
  for (; ok && k < digits.size(); ++k) {
    ok = digits[k] >= '0' && digits[k] <= '9';
    count = count * 10 + (digits[k] - '0');
  }
  if (!ok) bad_line(no, "the node count (columns 1 to 8)");
  if (negative && count > 0) bad_line(no, "a negative node count");
  g_.ngmshnode = static_cast<int>(count);
  say(os_, g_.ngmshnode);
  rows_fit(i, count, "Nodes");
  g_.gmshnodex.allocate(g_.ngmshnode);
  g_.gmshnodey.allocate(g_.ngmshnode);
  for (int n = 1; n <= g_.ngmshnode; ++n) {
    const std::string& line = next_row(i, "Nodes");
    const int lno = static_cast<int>(i);
    int number = 0;
    double x = 0, y = 0, z = 0;
    if (read_row(line, {&number, &x, &y, &z}) != 0)
      bad_line(lno, "a node line (number, x, y, z)");
    // Elements name nodes by their place in the section, so the numbers
    // must run 1, 2, ... in order.
    if (number != n)
      bad_line(lno, "node number " + std::to_string(number) + " where " + std::to_string(n) +
                        " is expected (nodes must be numbered 1, 2, ... in order)");
    g_.gmshnodex(n) = x;
    g_.gmshnodey(n) = y;
  }
  section_ends(i, "EndNodes", "a node", 4);
}

void Reader::elements(size_t& i) {
  if (seen_elements_) bad_line(static_cast<int>(i), "a second $Elements section");
  seen_elements_ = true;
  int count = 0;
  const std::string& count_line = next_row(i, "Elements");
  const int no = static_cast<int>(i);
  if (read_row(count_line, {&count}) != 0 || count < 0)
    bad_line(no, "the element count");
  rows_fit(i, count, "Elements");
  raw_.reserve(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    RawElement r;
    const std::string& line = next_row(i, "Elements");
    r.line = static_cast<int>(i);
    int number = 0;
    if (read_row(line, {&number, &r.type, &r.ntags}) != 0)
      bad_line(r.line, "an element line (number, type, tag count)");
    const int nn = nodes_of_type(r.type);
    if (nn > 0 && (r.ntags == 2 || r.ntags == 3)) {
      std::vector<int> v(static_cast<size_t>(3 + r.ntags + nn), 0);
      if (list_read_row(line, list_targets(v.data(), static_cast<int>(v.size()))) != 0)
        bad_line(r.line, "an element line of type " + std::to_string(r.type) + " with " +
                             std::to_string(r.ntags) + " tags and " + std::to_string(nn) +
                             " nodes");
      r.entity = v[4];
      for (int a = 0; a < nn; ++a) r.node[a] = v[3 + r.ntags + a];
      r.tags_ok = true;
    } else {
      // Only the first five values count here; a shorter line has no entity.
      int v[5] = {0, 0, 0, 0, 0};
      if (list_read_row(line, list_targets(v, 5)) > 0)
        bad_line(r.line, "an element line (number, type, tag count, tags)");
      r.entity = v[4];
    }
    raw_.push_back(r);
  }
  section_ends(i, "EndElements", "an element", 5);
}

// Drops exact repeats (an element of two physical groups is written once per
// group), stores the elements, checks their nodes and counts the groups.
void Reader::pass1() {
  std::set<std::array<int, 6>> seen;
  std::vector<RawElement> kept;
  kept.reserve(raw_.size());
  for (const RawElement& r : raw_) {
    if (r.tags_ok) {
      const int nn = nodes_of_type(r.type);
      for (int a = 0; a < nn; ++a)
        if (r.node[a] < 1 || r.node[a] > g_.ngmshnode)
          bad_line(r.line, "element node " + std::to_string(r.node[a]) +
                               " is not a node of the $Nodes section (1.." +
                               std::to_string(g_.ngmshnode) + ")");
      const std::array<int, 6> key{r.type, r.entity, r.node[0], r.node[1], r.node[2], r.node[3]};
      if (!seen.insert(key).second) {
        ++g_.nduplicate;
        continue;
      }
    }
    kept.push_back(r);
  }
  raw_.swap(kept);

  const int ne = static_cast<int>(raw_.size());
  g_.ngmshelem = ne;
  g_.gmshelemtype.allocate(ne);
  g_.gmshntags.allocate(ne);
  g_.gmshentity.allocate(ne);
  g_.gmshelemnode.allocate(4, ne);
  g_.gmshelemline.allocate(ne);
  bool any[3] = {false, false, false};
  int last[3] = {0, 0, 0};
  auto group = [&](int slot, int entity, int& groups) {
    if (!any[slot] || entity != last[slot]) ++groups;
    any[slot] = true;
    last[slot] = entity;
  };
  for (int k = 1; k <= ne; ++k) {
    const RawElement& r = raw_[k - 1];
    g_.gmshelemtype(k) = r.type;
    g_.gmshntags(k) = r.ntags;
    g_.gmshentity(k) = r.entity;
    g_.gmshelemline(k) = r.line;
    for (int a = 1; a <= 4; ++a) g_.gmshelemnode(a, k) = r.tags_ok ? r.node[a - 1] : 0;
    if (r.type == 1) {
      ++g_.ngmshline;
      group(0, r.entity, g_.ngmshlinegroup);
    } else if (r.type == 2) {
      ++g_.ngmshtri;
      group(1, r.entity, g_.ngmshtrigroup);
    } else if (r.type == 4) {
      ++g_.ngmshtet;
      group(2, r.entity, g_.ngmshtetgroup);
    }
  }
  say(os_, "surfacenumber=", 0, "surfaceindex number=", g_.ngmshtrigroup);
  say(os_, "tetraelenum=", g_.ngmshtet, "tetraelenum start=", g_.ngmshelem - g_.ngmshtet + 1);
  say(os_, "Volume type number=", g_.ngmshtetgroup);
  if (g_.nduplicate > 0)
    say(os_, "warning,", g_.nduplicate,
        "element lines repeat an earlier element (an element of several physical groups);"
        " each element is kept once");
  // Elements of other types are skipped; a triangle whose type was damaged
  // would leave a hole in the device without a word.
  int skipped = 0, first = 0;
  for (int k = 1; k <= ne; ++k)
    if (nodes_of_type(g_.gmshelemtype(k)) == 0 && skipped++ == 0) first = k;
  if (skipped > 0)
    say(os_, "warning,", skipped,
        "element lines of types that are not read (the first, line " +
            std::to_string(g_.gmshelemline(first)) + " of " + g_.name + ", has the type " +
            std::to_string(g_.gmshelemtype(first)) + ") are skipped");
}

void Reader::pass2() {
  const int ne = g_.ngmshelem;
  g_.gmshtrigrouptag.allocate(g_.ngmshtrigroup);
  g_.gmshtrigroupstart.allocate(g_.ngmshtrigroup);
  g_.gmshtrigroupsize.allocate(g_.ngmshtrigroup);
  g_.gmshlinegrouptag.allocate(g_.ngmshlinegroup);
  g_.gmshlinegroupstart.allocate(g_.ngmshlinegroup);
  g_.gmshlinegroupsize.allocate(g_.ngmshlinegroup);
  g_.gmshlinegroupfirst.allocate(g_.ngmshlinegroup);
  int ntri = 0, nline = 0, ntet = 0;
  int tettag = 0;
  for (int k = 1; k <= ne; ++k) {
    const int type = g_.gmshelemtype(k);
    if (nodes_of_type(type) == 0) continue;
    if (!raw_[k - 1].tags_ok) {
      say(os_, "Cannot read the file, stop " + std::to_string(type) + "!", k);
      stop_run(os_, {"Error! Line " + std::to_string(g_.gmshelemline(k)) + " of the gmsh mesh file " +
                     g_.name + ": an element of type " + std::to_string(type) + " with " +
                     std::to_string(g_.gmshntags(k)) + " tags; only 2 or 3 tags can be read"},
               1);
    }
    const int entity = g_.gmshentity(k);
    if (type == 2) {
      if (ntri == 0 || entity != g_.gmshtrigrouptag(ntri)) {
        ++ntri;
        g_.gmshtrigrouptag(ntri) = entity;
        g_.gmshtrigroupstart(ntri) = k;
      }
      ++g_.gmshtrigroupsize(ntri);
      g_.gmshtris.push_back(k);
    } else if (type == 1) {
      g_.gmshlines.push_back(k);
      if (nline == 0 || entity != g_.gmshlinegrouptag(nline)) {
        ++nline;
        g_.gmshlinegrouptag(nline) = entity;
        g_.gmshlinegroupstart(nline) = k;
        g_.gmshlinegroupfirst(nline) = static_cast<int>(g_.gmshlines.size());
      }
      ++g_.gmshlinegroupsize(nline);
    } else if (type == 4) {
      if (ntet == 0 || entity != tettag) {
        ++ntet;
        tettag = entity;
        say(os_, entity, entity, k, type, k);
      }
    }
  }

  if (g_.ngmshtri == 0)
    bad_file("holds no 3-node triangles (element type 2); a second-order or 3-D mesh cannot "
             "be used");
  g_.gmshtristart = g_.gmshtrigroupstart(1);
  say(os_, "Here");
  for (int gr = 1; gr <= g_.ngmshtrigroup - 1; ++gr) {
    const int start = g_.gmshtrigroupstart(gr), after = g_.gmshtrigroupstart(gr + 1);
    if (g_.gmshtrigroupsize(gr) != after - start)
      say(os_, "#212 surface number has some error in readin mesh file", gr,
          g_.gmshtrigroupsize(gr), start, after);
  }

  g_.gmshnodetag.allocate(g_.ngmshnode);
  g_.gmshnodetag.fill(-1);
  for (int k : g_.gmshtris)
    for (int a = 1; a <= 3; ++a) g_.gmshnodetag(g_.gmshelemnode(a, k)) = g_.gmshentity(k);
}

}  // namespace

void readgmsh(std::ostream& os, GmshFile& g, const std::string& filename) {
  Reader(os, g).read(filename);
  const int pieces = renumbernodes(g);
  // Pieces that share no node are not coupled by any equation.
  if (pieces > 1)
    say(os, "Warning, the mesh of " + filename + " falls into", pieces,
        "pieces that share no node");
}

int renumbernodes(GmshFile& g) {
  const int nn = g.ngmshnode;
  // Neighbour lists in the order the triangles give them: for a triangle
  // (a, b, c), a receives b then c, b receives a then c, c receives a then b.
  std::vector<std::vector<int>> neighbour(static_cast<size_t>(nn) + 1);
  std::vector<char> used(static_cast<size_t>(nn) + 1, 0);
  for (int k : g.gmshtris) {
    for (int i = 1; i <= 3; ++i) {
      const int a = g.gmshelemnode(i, k);
      used[a] = 1;
      for (int j = 1; j <= 3; ++j) {
        if (j == i) continue;
        const int b = g.gmshelemnode(j, k);
        std::vector<int>& list = neighbour[a];
        if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
      }
    }
  }
  g.gmshorder.allocate(nn);
  g.gmshorder.fill(-1);
  int number = 0;
  int pieces = 0;
  std::vector<int> queue;
  queue.reserve(static_cast<size_t>(nn));
  for (int seed = 1; seed <= nn; ++seed) {
    if (!used[seed] || g.gmshorder(seed) != -1) continue;
    g.gmshorder(seed) = ++number;
    ++pieces;
    size_t head = queue.size();
    queue.push_back(seed);
    for (; head < queue.size(); ++head)
      for (int b : neighbour[queue[head]])
        if (g.gmshorder(b) == -1) {
          g.gmshorder(b) = ++number;
          queue.push_back(b);
        }
  }
  return pieces;
}

}  // namespace semitri
