// gmsh -2 -format msh22 two_rect.geo -o two_rect.msh
// Two rectangles, 0..1 and 1..2 um by 1 um, sharing the interface x = 1.
// Contacts on the left side (curve 6, drawn from top to bottom) and on the
// right side (curve 3). Physical ids (101, 102, 201, 202) differ from the
// elementary ids (surfaces 1, 2; curves 6, 3). Both loops counter-clockwise.
lc = 0.25;
Point(1) = {0, 0, 0, lc};
Point(2) = {1, 0, 0, lc};
Point(3) = {2, 0, 0, lc};
Point(4) = {2, 1, 0, lc};
Point(5) = {1, 1, 0, lc};
Point(6) = {0, 1, 0, lc};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 5};
Line(5) = {5, 6};
Line(6) = {6, 1};
Line(7) = {2, 5};
Curve Loop(1) = {1, 7, 5, 6};
Plane Surface(1) = {1};
Curve Loop(2) = {2, 3, 4, -7};
Plane Surface(2) = {2};
Physical Surface(101) = {1};
Physical Surface(102) = {2};
Physical Curve(201) = {6};
Physical Curve(202) = {3};
