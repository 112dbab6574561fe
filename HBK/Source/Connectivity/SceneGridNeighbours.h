#pragma once

namespace VARO {

class PrimitiveElement;
class Scene;

// A grid connection between elements of two rigid elements covers or uncovers points of
// both, which their drawn meshes show: both rigid elements are marked changed. Within one
// rigid element the merge or split that made the connection marks it already.
void MarkGridNeighboursChanged(Scene& scene, PrimitiveElement* a, PrimitiveElement* b);

} // namespace VARO
