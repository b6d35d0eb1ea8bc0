// gmsh -2 -format msh22 hole_cw.geo -o hole_cw.msh
// The 4 x 2 um rectangle with a hole of radius 0.5 um at (2, 1), drawn
// clockwise with the built-in kernel and without physical groups, so gmsh
// writes every point, curve and surface element (physical tag 0). Point 1
// is the circle centre: the first node of the file lies on no triangle.
// Curves: 1 left (upwards), 2 top, 3 right, 4 bottom, 5..8 the four arcs.
lc = 0.3;
Point(1) = {2, 1, 0, lc};
Point(2) = {0, 0, 0, lc};
Point(3) = {0, 2, 0, lc};
Point(4) = {4, 2, 0, lc};
Point(5) = {4, 0, 0, lc};
Point(6) = {2.5, 1, 0, lc};
Point(7) = {2, 0.5, 0, lc};
Point(8) = {1.5, 1, 0, lc};
Point(9) = {2, 1.5, 0, lc};
Line(1) = {2, 3};
Line(2) = {3, 4};
Line(3) = {4, 5};
Line(4) = {5, 2};
Circle(5) = {6, 1, 7};
Circle(6) = {7, 1, 8};
Circle(7) = {8, 1, 9};
Circle(8) = {9, 1, 6};
Curve Loop(1) = {1, 2, 3, 4};
Curve Loop(2) = {5, 6, 7, 8};
Plane Surface(1) = {1, 2};
