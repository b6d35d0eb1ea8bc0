// gmsh -2 -format msh22 hole.geo -o hole.msh
// A 4 x 2 um rectangle with a circular hole of radius 0.5 um at (2, 1),
// made with the OpenCASCADE kernel, so the hole is one closed curve.
// Elementary ids after the boolean: surface 1; curves 5 (the hole, closed),
// 6 (bottom), 7 (left, from (0,2) to (0,0)), 8 (right), 9 (top).
// Physical ids differ from them: 101 (surface), 301 (hole), 302 (left).
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 4, 2};
Disk(2) = {2, 1, 0, 0.5};
BooleanDifference{ Surface{1}; Delete; }{ Surface{2}; Delete; }
Mesh.MeshSizeMax = 0.3;
Physical Surface(101) = {1};
Physical Curve(301) = {5};
Physical Curve(302) = {7};
