#pragma once

#include "KIVLib/Tools/SelectionToolFilter.h"

namespace VARO {

// Keeps the parts of the clicked element's design.
class IncludeDesignOnlyFilter : public SelectionToolFilter
{
public:
    void Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts) override;
};

} // namespace VARO
