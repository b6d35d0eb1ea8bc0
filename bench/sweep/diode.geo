// The benchmark pn diode, 10 um long and 1 um high (lengths in micrometres):
// p side (surface 1) from x = 0 to 5, n side (surface 2) from x = 5 to 10.
// The anode contact is the left side (curve 6, source code 3), the cathode
// the right side (curve 3, drain code 4). The mesh is fine at the junction
// and coarser towards the contacts; r divides every mesh size (1405, 5328,
// 20773, 45570 and 81287 nodes, with gmsh 4.8):
//   gmsh -2 -format msh22 -setnumber r 0.5 diode.geo -o diode-1k.msh
//   gmsh -2 -format msh22 -setnumber r 1 diode.geo -o diode-5k.msh
//   gmsh -2 -format msh22 -setnumber r 2 diode.geo -o diode-20k.msh
//   gmsh -2 -format msh22 -setnumber r 3 diode.geo -o diode-45k.msh
//   gmsh -2 -format msh22 -setnumber r 4 diode.geo -o diode-80k.msh
// Both loops run counter-clockwise.
If (!Exists(r))
  r = 1;
EndIf
fine = 0.02 / r;
coarse = 0.12 / r;
Point(1) = {0, 0, 0, coarse};
Point(2) = {5, 0, 0, fine};
Point(3) = {10, 0, 0, coarse};
Point(4) = {10, 1, 0, coarse};
Point(5) = {5, 1, 0, fine};
Point(6) = {0, 1, 0, coarse};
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
