// gmsh -2 -format msh22 pn-diode.geo -o pn-diode.msh
// A silicon pn diode, 2 um long and 0.5 um high (lengths in micrometres):
// p side (surface 1) from x = 0 to 1, n side (surface 2) from x = 1 to 2.
// The anode contact is the left side (curve 6), the cathode contact the
// right side (curve 3). The mesh is fine at the junction and coarse at the
// contacts. Both loops run counter-clockwise.
fine = 0.01;
coarse = 0.08;
Point(1) = {0, 0, 0, coarse};
Point(2) = {1, 0, 0, fine};
Point(3) = {2, 0, 0, coarse};
Point(4) = {2, 0.5, 0, coarse};
Point(5) = {1, 0.5, 0, fine};
Point(6) = {0, 0.5, 0, coarse};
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
