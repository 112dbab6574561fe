#pragma once

namespace VARO {

class PrimitiveConnection;
class PrimitiveElement;
class Scene;

// Whether one of the connection's field pairs is a grid's: such a pair covers points.
bool HasPlanarFirstField(const PrimitiveConnection* connection);

// A grid connection between elements of two rigid elements covers or uncovers points of
// both, which their drawn meshes show: both rigid elements are marked changed. Within one
// rigid element the merge or split that made the connection marks it already.
void MarkGridNeighboursChanged(Scene& scene, PrimitiveElement* a, PrimitiveElement* b);

// A hidden or recoloured element uncovers or covers the points of every element it meets
// on a grid, also of those in other rigid elements: all their rigid elements are marked.
void MarkGridNeighboursOfChanged(Scene& scene, PrimitiveElement* element);

} // namespace VARO
