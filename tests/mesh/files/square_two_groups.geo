// gmsh -2 -format msh22 square_two_groups.geo -o square_two_groups.msh
// A 1 x 1 um square whose surface (1) is in two physical groups (101, 102)
// and whose bottom curve (1) is in two (201, 202): gmsh writes each of
// their elements twice, once per group.
Point(1) = {0, 0, 0, 0.5};
Point(2) = {1, 0, 0, 0.5};
Point(3) = {1, 1, 0, 0.5};
Point(4) = {0, 1, 0, 0.5};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4};
Plane Surface(1) = {1};
Physical Surface(101) = {1};
Physical Surface(102) = {1};
Physical Curve(201) = {1};
Physical Curve(202) = {1, 2};
