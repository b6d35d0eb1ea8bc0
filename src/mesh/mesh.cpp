#include "mesh/mesh.hpp"

#include <algorithm>

namespace semitri {

void allocatemesh(Mesh& m, int totalnode, int totalelem, int totalobject,
                  int ntraplevel, int ntrapmemsweep) {
  m.totalnode = totalnode;
  m.totalelem = totalelem;
  m.totalobject = totalobject;
  m.nnode = totalnode;
  m.nelem = totalelem;
  m.nobject = totalobject;
  const int nn = std::max(0, totalnode);
  const int ne = std::max(0, totalelem);
  const int no = std::max(0, totalobject);
  const int nt = std::max(0, ntraplevel);

  m.xnode.allocate(nn);
  m.ynode.allocate(nn);
  m.elemnode.allocate(3, ne);
  m.elemsurface.allocate(ne);
  m.nodesurface.allocate(nn);
  m.objectinfo.allocate(3, no);
  m.elemarea.allocate(ne);
  m.elemdet.allocate(ne);
  m.elemcoef.allocate(3, 3, ne);
  m.noderegion.allocate(nn);
  m.elemregion.allocate(ne);

  for (auto* a : {&m.dopnode, &m.dopenergy, &m.gapnode, &m.par6node, &m.dopextra,
                  &m.dopextrasave, &m.ncnode, &m.nvnode, &m.nvlhnode, &m.ninode,
                  &m.taunnode, &m.taupnode, &m.affinitynode, &m.ndens, &m.pdens,
                  &m.iondop, &m.trapocc, &m.trapderiv, &m.trapoccsave})
    a->allocate(nn);
  m.massnode.allocate(4, nn);
  m.polnode.allocate(2, nn);
  for (auto* a : {&m.trapnode1, &m.trapnode2, &m.trapnode3, &m.trapnode4, &m.trapnode5,
                  &m.trapocclevel, &m.trapderivlevel, &m.trapmemlevel})
    a->allocate(nt, nn);

  for (auto* a : {&m.gapelem, &m.telement, &m.ncelem, &m.nvelem, &m.nvlhelem, &m.munelem,
                  &m.mupelem, &m.munaux, &m.mupaux, &m.affinityelem, &m.xelem, &m.yelem})
    a->allocate(ne);
  m.epselem.allocate(2, ne);
  m.polelem.allocate(2, ne);

  m.densderiv.allocate(nn, 3);
  m.qdens.allocate(2, nn);
  m.trapmemsave.allocate(nn, std::max(1, ntrapmemsweep));
  m.ratenode.allocate(nn, 4);
  m.elemfield.allocate(ne, 8);
  m.badnode.allocate(nn);
  m.badnode.fill(-1);
}

}  // namespace semitri
