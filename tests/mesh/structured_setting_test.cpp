// The structured-mesh setting file: section recognition, value reads and
// their echoes, the tables they fill, and the stops of a faulty file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/structured/structured.hpp"
#include "mesh/structured_check.hpp"

namespace semitri {
namespace {

using test::build_structured;
using test::StructuredBuild;
using test::Upto;

// Every section once; the values of $xsecysecmaxob on three lines, an extra
// value after the second x node, a comment after a keyword, a shape whose
// values continue over two lines.
const char* kEverySection = R"(Mesh of a test: every section once.
$xsecysecmaxob
3
2
2
$xnode
0.0
0.5 9.9
1.0
$ynode
0.0
0.4
$xdiv
2
2
$ydiv
2
$xgradualdiv
1 1.5
0 1.0
$ygradualdiv
0 1.0
$xd  the two top contacts
0.0 0.25
0.75 1.0
$contact
3
4
$bottomcontactnum
1
$areacontact
2
5 1 0.1 0.9 0.45 0.35
6 2 1 2 3 4
$emptysection
1
0.4 0.6 0.3 0.5
$emptyshape
2
2 0.5 0.2 0.05 0.0 0.0 0.0
44 0.1 0.1 0.2 0.1
0.1 0.2 0.2 0.2
$emptyperiodshape
1
51 0.01 6.0 0.35 0.0 0.2 0.36 2 0.5
$emptysineregion
2
$emptysinesum
2 2 0.0 1.0 -1.0
1 3 0.0 0.1 5.0
0.01 3.0 -0.9 0.0
0.02 6.0 -0.1 0.5
0.0 1.0 2.0 0.0
$deformboundary
1
1 11 0.0 1.0 0.2 0.4 0.01 2.0 0.0 0.4
)";

// The exact console for the file above, in the order of its sections. The label "empty section="
// carries the count for plain sections, shapes and periodic shapes alike. Shape code 44 is echoed
// with a blank name, the area contact of shape 2 has no line of its own, and the numbering of the
// sine terms starts again at 1 for the second region. The deformation row is filled up with zeros
// to ten reals.
const char* kEveryEcho = R"(xsec=    3 ysec=    2 maxob=    2
xnode(    1)=  0.00000E+00
xnode(    2)=  0.50000E+00
xnode(    3)=  0.10000E+01
ynode(    1)=  0.00000E+00
ynode(    2)=  0.40000E+00
xdiv(    1)=     2
xdiv(    2)=     2
ydiv(    1)=     2
xdiv ratio type =    1, ratio=  0.15000E+01
xdiv ratio type =    0, ratio=  0.10000E+01
ydiv ratio type=     0, ratio=  0.10000E+01
xd( 1,    1)=  0.00000E+00  xd( 2,    1)=  0.25000E+00
xd( 1,    2)=  0.75000E+00  xd( 2,    2)=  0.10000E+01
contact(    1)=     3
contact(    2)=     4
The bottom contact number is     1
area contact num=     2
    1contact type =    5 contact shape     1 0.10000E+00  0.90000E+00  0.45000E+00  0.35000E+00
empty section=     1
empty section(    1)=  0.40000E+00  0.60000E+00  0.30000E+00  0.50000E+00
empty section=     2
empty tri section(    1) type = Circle                          0.50000E+00  0.20000E+00  0.50000E-01  0.00000E+00  0.00000E+00  0.00000E+00
empty tri section(    2) type =                                 0.10000E+00  0.10000E+00  0.20000E+00  0.10000E+00  0.10000E+00  0.20000E+00  0.20000E+00  0.20000E+00
empty section=     1
empty period  tri section(    1) type = Asinkx+B, Asink  0.10000E-01  0.60000E+01  0.35000E+00  0.00000E+00  0.20000E+00  0.36000E+00
 period number = 2 period spacing = 0.5
 The Sine summation regions number =  2
empty sin sum section=     2     2  0.00000E+000   1.00000E+000  -1.00000E+000
empty sin sum section=     1     3  0.00000E+000   1.00000E-001   5.00000E+000
empty period sine A(    1) =  1.00000E-002, k =   3.00000E+000, b=  -9.00000E-001, x0=   0.00000E+000
empty period sine A(    2) =  2.00000E-002, k =   6.00000E+000, b=  -1.00000E-001, x0=   5.00000E-001
empty period sine A(    1) =  0.00000E+000, k =   1.00000E+000, b=   2.00000E+000, x0=   0.00000E+000
 1 11 0 1 0.2 0.4 0.01 2 0 0.4 0 0
)";

// The smallest complete file: a 2 x 2 grid with one top contact.
std::string minimal(const std::string& extra = "") {
  return "$xsecysecmaxob\n2 2 1\n$xnode\n0\n1\n$ynode\n0\n1\n$xdiv\n2\n$ydiv\n2\n"
         "$xd\n0 1\n$contact\n2\n" + extra;
}

TEST(StructuredSettingFile, EchoesEverySection) {
  StructuredBuild b;
  build_structured(b, kEverySection, Upto::read);
  ASSERT_EQ(b.status, -1) << b.console();
  // Compares the whole console, so a changed blank, digit width or order of echoes fails the test
  // as much as a wrong value.
  EXPECT_EQ(b.console(), kEveryEcho);
}

TEST(StructuredSettingFile, FillsTheTables) {
  StructuredBuild b;
  build_structured(b, kEverySection, Upto::read);
  ASSERT_EQ(b.status, -1) << b.console();
  const StructuredMesh& s = b.sm;
  EXPECT_EQ(s.xsec, 3);
  EXPECT_EQ(s.xsecnode(2), 0.5) << "the value after 0.5 on its line is skipped";
  EXPECT_EQ(s.xsecnode(3), 1.0);
  // The first terms are the sums of the divisions, 2 + 2 on x and 2 on y; the second terms equal
  // twice the boundary counts 3 and 2.
  EXPECT_EQ(s.meshgenint1, 4 + 6);
  EXPECT_EQ(s.meshgenint2, 2 + 4);
  EXPECT_TRUE(s.xgradualdiv);
  EXPECT_EQ(s.xdivtype(1), 1);
  EXPECT_EQ(s.xdivratio(1), 1.5);
  // The table is indexed by the contact code and not by the object: the file lists the codes 3 and
  // 4, and these two entries are set to 1.
  EXPECT_EQ(s.contact(3), 1);
  EXPECT_EQ(s.contact(4), 1);
  EXPECT_EQ(s.bottomcontactnum, 1);
  // Area contacts: shape 2 takes its codes only.
  EXPECT_TRUE(s.areacontact);
  // The first index is the place among the reals of the row, the second the contact: 0.45 is the
  // third real of the first row.
  EXPECT_EQ(s.areacontactpar(3, 1), 0.45);
  EXPECT_EQ(s.areacontactshape(2), 2);
  EXPECT_EQ(s.areacontacttype(2), 6);
  // The second row does carry the numbers 1 2 3 4, but they are not stored, so its parameters stay
  // at zero.
  EXPECT_EQ(s.areacontactpar(1, 2), 0.0);
  // Shapes as points; code 44 has a fourth point.
  EXPECT_EQ(s.emptyshapetype(2), 44);
  // The indices are coordinate, point, shape. The eight reals of code 44 are spread over two lines
  // and pair up as (0.1, 0.1), (0.2, 0.1), (0.1, 0.2), (0.2, 0.2); both checks look at the fourth
  // point.
  EXPECT_EQ(s.emptyshape(1, 4, 2), 0.2);
  EXPECT_EQ(s.emptyshape(2, 4, 2), 0.2);
  // The reals of a circle go into the same table in pairs: 0.5 and 0.2 fill point 1, so the third
  // real, 0.05, lands in the first coordinate of point 2.
  EXPECT_EQ(s.emptyshape(1, 2, 1), 0.05);
  EXPECT_EQ(s.periodcount(1), 2);
  EXPECT_EQ(s.periodspacing(1), 0.5);
  // The sixth real of the row is the second coordinate of point 3. The period count 2 and the
  // spacing 0.5 that follow it go to tables of their own, checked above.
  EXPECT_EQ(s.periodshape(2, 3, 1), 0.36);
  // Sine terms: region 1's two, then region 2's one.
  EXPECT_TRUE(s.emptysinesum);
  // The header rows of both regions come first in the file, then the term rows: two for region 1
  // and one for region 2. The indices are term, region, so this is the second term row, and the
  // next check reads the third.
  EXPECT_EQ(s.sineamp(2, 1), 0.02);
  EXPECT_EQ(s.sineoffset(1, 2), 2.0);
  EXPECT_EQ(s.sineside(2), 3);
  // The deformation box.
  EXPECT_TRUE(s.deformmesh);
  // The first index picks one of the two integers that lead the row, the second the row: 1 is
  // followed by 11.
  EXPECT_EQ(s.deformcode(2, 1), 11);
  EXPECT_EQ(s.deformpar(8, 1), 0.4);
}

TEST(StructuredSettingFile, HeaderRecognition) {
  {
    // "$xdivision" is the division section, "$xdfoo" the object ranges.
    StructuredBuild b;
    // Both words begin with $xd, so the longer $xdiv has to win for the first one; otherwise its
    // line "3" would be read as an object range. The values 3 and 0.5 below show that each section
    // reached its own table.
    build_structured(b,
                     "$xsecysecmaxob\n2 2 1\n$xnode\n0\n1\n$ynode\n0\n1\n$xdivision\n3\n"
                     "$ydiv\n2\n$xdfoo\n0 0.5\n$contact\n2\n",
                     Upto::read);
    ASSERT_EQ(b.status, -1) << b.console();
    EXPECT_EQ(b.sm.xdiv(1), 3);
    EXPECT_EQ(b.sm.xd(2, 1), 0.5);
  }
  {
    // Case matters: "$XNODE" is no section, so $xnode is missing.
    StructuredBuild b;
    build_structured(b,
                     "$xsecysecmaxob\n2 2 1\n$XNODE\n0\n1\n$ynode\n0\n1\n$xdiv\n2\n$ydiv\n2\n"
                     "$xd\n0 1\n$contact\n2\n",
                     Upto::read);
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.console().find("section $xnode: the section is missing"), std::string::npos)
        << b.console();
    // The skipped line is told, with its place.
    EXPECT_NE(b.console().find(" Warning: line 3 of the mesh setting file "), std::string::npos)
        << b.console();
    EXPECT_NE(b.console().find(" begins with \"$XNODE\", which is no section word; the line is "
                               "skipped"),
              std::string::npos)
        << b.console();
  }
  {
    // Lines of other words are skipped; the two spellings of a section agree.
    StructuredBuild b;
    // The six reals are the points (0, 0), (1, 0) and (0, 1), so the second coordinate of point 3
    // is 1. The section must be found after an ordinary line and an empty one.
    build_structured(b, minimal("some words\n\n$emptytriangle\n1\n1 0 0 1 0 0 1\n"), Upto::read);
    ASSERT_EQ(b.status, -1) << b.console();
    EXPECT_EQ(b.sm.nemptyshape, 1);
    EXPECT_EQ(b.sm.emptyshape(2, 3, 1), 1.0);
  }
  {
    // A "$" alone or before a blank marks a remark line: it is skipped with
    // a warning, not taken for a section word cut off.
    StructuredBuild b;
    // A lone $ is formally the start of every section word, yet it must not stop the run as the
    // cut-off "$b" does in FaultyFilesStopWithAMessage. The section after the two remarks is still
    // read.
    build_structured(b, minimal("$ the empty triangle\n$\n$emptytriangle\n1\n1 0 0 1 0 0 1\n"),
                     Upto::read);
    ASSERT_EQ(b.status, -1) << b.console();
    EXPECT_EQ(b.sm.nemptyshape, 1);
    EXPECT_NE(b.console().find(" begins with \"$\", which is no section word; the line is "
                               "skipped"),
              std::string::npos)
        << b.console();
  }
}

TEST(StructuredSettingFile, DeformationFlagsFollowTheFileOrder) {
  const char* box = "$deformboundary\n1\n1 11 0 1 0.5 1 0.01 1 0 1\n";
  const std::string b(box);
  // The flags are listed as deformmesh, deformafter, deformbeforemod. A box sets the first and
  // leaves an earlier $deformafter standing; $deformafter and $deformbeforemod set their own flag
  // and clear the first. A box before $deformafter therefore gives {false, true, false}, and a box
  // after it {true, true, false}.
  const std::vector<std::pair<std::string, std::vector<bool>>> cases = {
      {b, {true, false, false}},
      {b + "$deformafter\n", {false, true, false}},
      {"$deformafter\n" + b, {true, true, false}},
      {b + "$deformbeforemod\n", {false, false, true}},
      {"$deformbeforemod\n$deformafter\n", {false, true, true}},
  };
  for (const auto& c : cases) {
    StructuredBuild s;
    build_structured(s, minimal(c.first), Upto::read);
    ASSERT_EQ(s.status, -1) << c.first << s.console();
    EXPECT_EQ(s.sm.deformmesh, c.second[0]) << c.first;
    EXPECT_EQ(s.sm.deformafter, c.second[1]) << c.first;
    EXPECT_EQ(s.sm.deformbeforemod, c.second[2]) << c.first;
  }
}

TEST(StructuredSettingFile, DeformationRowLengthsByCode) {
  // Code 5 takes seven reals, code 101 ten, code 9 eight; a kind other than
  // 1 to 4 takes ten whatever its code.
  StructuredBuild b;
  // The rows follow each other without a separator, so a wrong length would make a row take values
  // from the next or leave some behind. Row 4 has code 5, which takes seven reals in row 1, but
  // its kind 7 makes it take ten.
  build_structured(b,
                   minimal("$deformboundary\n4\n1 5 0 1 0 1 0.5 0.8 0.5\n"
                           "1 101 0 1 0 1 0.5 0.8 0 0.9 1 0.9\n2 9 0 1 0 1 0.1 1 0 1\n"
                           "7 5 1 2 3 4 5 6 7 8 9 10\n"),
                   Upto::read);
  ASSERT_EQ(b.status, -1) << b.console();
  // Each of these checks reads the last real of its row: the seventh, tenth, eighth and tenth.
  EXPECT_EQ(b.sm.deformpar(7, 1), 0.5);
  EXPECT_EQ(b.sm.deformpar(10, 2), 0.9);
  EXPECT_EQ(b.sm.deformpar(8, 3), 1.0);
  EXPECT_EQ(b.sm.deformpar(10, 4), 10.0);
  EXPECT_NE(b.console().find(" 1 5 0 1 0 1 0.5 0.8 0.5 0 0 0\n"), std::string::npos)
      << "the echo shows ten values";
  // Code 101 given only the seven values its geometry uses is a short row.
  StructuredBuild c;
  // The row holds two codes and seven reals, and the file ends there, so the reals still expected
  // cannot come from a further line.
  build_structured(c, minimal("$deformboundary\n1\n1 105 0 1 0 1 0.5 0.8 0.5\n"), Upto::read);
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.console().find("reading $deformboundary. Usually you may missed some layer data 1"),
            std::string::npos)
      << c.console();
}

TEST(StructuredSettingFile, FaultyFilesStopWithAMessage) {
  struct Case {
    const char* what;
    std::string text;
    // Fragments of the console, each of which must appear; one with a line feed inside also fixes
    // that its two lines follow each other.
    std::vector<std::string> lines;
  };
  // Only the counts: a fault that is found while a section is read stops the run before the check
  // for missing sections, so such cases need no complete file.
  const std::string head = "$xsecysecmaxob\n2 2 1\n";
  // In a deformation row the reals after the two codes are b1, b2 and so on: the polyline 0 1 0 1
  // 0.5 0.9 0.5 has b5 = b7 = 0.5, and the tent 0 1 0 1 1 has b2 = b5 = 1. The division sums are
  // checked section by section: 2000000000 passes, and the second one brings 4000000000 and stops
  // before the third is added. A sum of 2147483647 still fits a 32-bit integer but is refused, and
  // its echo shows asterisks because ten digits do not fit the field of five.
  const std::vector<Case> cases = {
      {"x nodes not increasing", "$xsecysecmaxob\n3 2 1\n$xnode\n0\n1\n1\n",
       {"xnode(    3)=  0.10000E+01\n in $xnode setting, the  3  th x node should be larger than  "
        "2  th x node"}},
      {"y nodes not increasing", "$xsecysecmaxob\n2 3 1\n$ynode\n0\n2\n1\n",
       {"In $ynode setting, the  3  th node should be larger than  2  th node"}},
      {"object range of no width", "$xsecysecmaxob\n2 2 2\n$xd\n0 1\n0.5 0.5\n",
       {"xd( 2,    1)", "Error in setting $xd in the 2"}},
      {"31 sine terms", minimal("$emptysinesum\n31 1 0 1 1\n"),
       {"error, the maximum sine summation number is 30"}},
      {"an area-contact row that is a header",
       minimal("$areacontact\n2\n5 1 0 1 1 0\n$emptysection\n"),
       {"Error! The program has not finished reading $areacontact. Usually you may missed some "
        "layer data 2"}},
      {"an area-contact row short of its rectangle",
       minimal("$areacontact\n2\n5 1 0 1 1\n5 1 0 1 1 0\n"),
       {"reading $areacontact. Usually you may missed some layer data 1"}},
      {"the file ends before the last area-contact row", minimal("$areacontact\n2\n5 1 0 1 1 0\n"),
       {"reading $areacontact. Usually you may missed some layer data 2"}},
      {"a deformation row that is a header", minimal("$deformboundary\n1\n$deformafter\n"),
       {"reading $deformboundary. Usually you may missed some layer data 1"}},
      {"a value that is no number", "$xsecysecmaxob\n2 2 1\n$xnode\n0\n1.O\n$ynode\n0\n1\n",
       {"section $xnode: a value cannot be read at line 5"}},
      {"a file that ends inside a section", minimal("$emptysection\n1\n0 1 0\n"),
       {"section $emptysection: the file ends before all of its values are read"}},
      {"no sections at all", "just a comment\n\n", {"section $xsecysecmaxob: the section is missing"}},
      {"no contact codes",
       "$xsecysecmaxob\n2 2 0\n$xnode\n0\n1\n$ynode\n0\n1\n$xdiv\n2\n$ydiv\n2\n",
       {"section $contact: the section is missing"}},
      {"no object ranges",
       "$xsecysecmaxob\n2 2 1\n$xnode\n0\n1\n$ynode\n0\n1\n$xdiv\n2\n$ydiv\n2\n$contact\n2\n",
       {"section $xd: the section is missing"}},
      {"a section before the counts", "$xnode\n0\n1\n" + head,
       {"section $xnode: it must follow $xsecysecmaxob"}},
      {"the counts twice", head + head, {"section $xsecysecmaxob: the section is given twice"}},
      {"no x section boundary", "$xsecysecmaxob\n0 2 1\n", {"xsec must be 1 or more"}},
      {"a negative object count", "$xsecysecmaxob\n2 2 -1\n", {"maxob is negative: -1"}},
      // Counts beyond what the file can fill are refused before the tables
      // are made; division sums are kept in 64 bits and checked as they grow.
      {"counts beyond the lines of the file", "$xsecysecmaxob\n1000000000 2 1\n",
       {"section $xsecysecmaxob: xsec = 1000000000, ysec = 2 and maxob = 1 need as many value "
        "lines of $xnode, $ynode and $contact, the file has 2 lines"}},
      {"an object count beyond the lines of the file", "$xsecysecmaxob\n2 2 1000000000\n",
       {"maxob = 1000000000 need as many value lines"}},
      {"divisions beyond the integer range", "$xsecysecmaxob\n2 3 1\n$ydiv\n2147483647\n1\n",
       {"ydiv(    1)= *****",
        "section $ydiv: the divisions up to section 1 add up to 2147483647, beyond the integer "
        "range of the grid"}},
      // The tables of the file have no defaults: a slash or a null value
      // would leave a contact code or a coordinate without a value.
      {"a contact code left out by a slash", "$xsecysecmaxob\n2 2 1\n$contact\n/\n",
       {"section $contact: value 1 of the read that ends at line 4 is missing (a null value or a "
        "slash leaves it without a value)"}},
      {"a null coordinate", "$xsecysecmaxob\n2 2 1\n$xd\n0,,\n",
       {"section $xd: value 2 of the read that ends at line 4 is missing"}},
      {"divisions that overflow on the way",
       "$xsecysecmaxob\n4 2 1\n$xdiv\n2000000000\n2000000000\n1\n",
       {"section $xdiv: the divisions up to section 2 add up to 4000000000"}},
      {"a negative count of empty sections", minimal("$emptysection\n-1\n"),
       {"section $emptysection: the empty section number is negative: -1"}},
      {"a shape code below the range", minimal("$emptyshape\n1\n0 1 1 1 1 1 1\n"),
       {"section $emptyshape: shape 1 has the code 0; shape codes run from 1 to 100"}},
      {"a shape code above the range", minimal("$emptyperiodshape\n2\n2 0 0 1 0 0 0 1 1\n101 1\n"),
       {"section $emptyperiodshape: shape 2 has the code 101"}},
      {"more bottom contacts than objects", minimal("$bottomcontactnum\n2\n"),
       {"bottomcontactnum = 2 must lie between 0 and maxob = 1"}},
      {"a negative bottom contact count", minimal("$bottomcontactnum\n-1\n"),
       {"bottomcontactnum = -1 must lie between 0 and maxob = 1"}},
      {"sine regions counted after their terms",
       minimal("$emptysinesum\n0 1 0 1 1\n$emptysineregion\n2\n"),
       {"section $emptysineregion: it must come before $emptysinesum"}},
      {"a polyline with coincident abscissas",
       minimal("$deformboundary\n1\n1 1 0 1 0 1 0.5 0.9 0.5 0.8 1 0.9\n"),
       {"section $deformboundary: row 1 has b7 = b5 = 0.5, which makes the deformation divide by "
        "zero"}},
      {"a section word cut off at the end of the file", minimal("$b"),
       {"Error! Line 17 of the mesh setting file ",
        " begins with \"$b\", the start of the section word $bottomcontactnum and no section "
        "word: is the file cut off there?"}},
      {"a section word cut off with a remark after it", minimal("$emptyper 2\n1\n"),
       {"begins with \"$emptyper\", the start of the section word $emptyperiodtriangle"}},
      {"a tent with its apex on the box edge",
       minimal("$deformboundary\n1\n1 5 0 1 0 1 1 0.8 0.5\n"), {"b2 = b5 = 1"}},
  };
  for (const Case& c : cases) {
    StructuredBuild b;
    build_structured(b, c.text, Upto::read);
    // Expected and not asserted, so that the messages are compared as well and the remaining cases
    // still run.
    EXPECT_EQ(b.status, 1) << c.what << "\n" << b.console();
    for (const std::string& l : c.lines)
      EXPECT_NE(b.console().find(l), std::string::npos) << c.what << ": " << l << "\n" << b.console();
  }
  // The sine-term limit stops before the region's echo.
  StructuredBuild s;
  // Runs the case with 31 terms again because the table above can only ask for texts that are
  // present, while here one must be absent.
  build_structured(s, minimal("$emptysinesum\n31 1 0 1 1\n"), Upto::read);
  EXPECT_EQ(s.console().find("empty sin sum section="), std::string::npos);
  // 30 terms are accepted.
  std::string thirty = "$emptysinesum\n30 1 0 1 1\n";
  // One row per term, as many as the region's header announces; this shows that the limit of 30 is
  // itself allowed.
  for (int j = 0; j < 30; ++j) thirty += "0.1 1 0 0\n";
  StructuredBuild ok;
  build_structured(ok, minimal(thirty), Upto::read);
  EXPECT_EQ(ok.status, -1) << ok.console();
}

TEST(StructuredSettingFile, MissingFileStops) {
  std::ostringstream out;
  StructuredMesh sm;
  // The trailing blanks must not reach the message: the text expected below has a single blank
  // between the name and "File Fails".
  sm.meshsettingname = "no-such-setting-file.set   ";
  int status = -1;
  try {
    // Calls the reader directly, without the helper of the other tests, because no setting file
    // may exist here.
    readmeshsetting(sm, out);
  } catch (const RunStop& s) {
    status = s.status();
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), " Open no-such-setting-file.set File Fails\n It is the mesh setting file "
                       "named after $infile, $makemesh or $checkmesh\n");
  // A blank name line says so.
  std::ostringstream blank;
  // The name shrinks to nothing, which leaves two blanks after "Open" in the message. The second
  // line then differs from that of a file that was named but not found.
  sm.meshsettingname = "   ";
  EXPECT_THROW(readmeshsetting(sm, blank), RunStop);
  EXPECT_EQ(blank.str(), " Open  File Fails\n The name line of the mesh setting file (after "
                         "$infile, $makemesh or $checkmesh) is blank\n");
}

}  // namespace
}  // namespace semitri
