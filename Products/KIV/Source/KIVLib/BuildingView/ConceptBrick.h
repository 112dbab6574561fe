#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"

namespace VARO {

class PrimitiveElement;
class Scene;

// The primitive elements of one brick of a scene, in the order of the scene's element list.
class ConceptBrick : public virtual Object
{
public:
    explicit ConceptBrick(PrimitiveElement* first);

    // Appends one concept brick per brick of the scene.
    static void CreateFromScene(BasicArray<RefPointer<ConceptBrick>>& out, Scene* scene);
    // Appends one concept brick per brick met, in the order of each brick's first element.
    static void CreateFromElements(BasicArray<RefPointer<ConceptBrick>>& out,
                                   const BasicArray<RefPointer<PrimitiveElement>>& elements);

    const BasicArray<RefPointer<PrimitiveElement>>& GetElements() const { return elements; }

private:
    BasicArray<RefPointer<PrimitiveElement>> elements;
};

} // namespace VARO
