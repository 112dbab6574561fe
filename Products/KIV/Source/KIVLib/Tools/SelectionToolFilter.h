#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"

namespace VARO {

class PrimitiveElement;

// Turns a clicked element into the parts a click selects; a selection tool chains several.
class SelectionToolFilter : public virtual Object
{
public:
    // Rewrites `parts`, which starts as the current selection.
    virtual void Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts) = 0;
};

} // namespace VARO
