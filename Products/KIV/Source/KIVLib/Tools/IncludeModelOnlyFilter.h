#pragma once

#include "KIVLib/Tools/SelectionToolFilter.h"

namespace VARO {

// Every part of the assembly the clicked element belongs to, hinges included.
class IncludeModelOnlyFilter : public SelectionToolFilter
{
public:
    void Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts) override;
};

} // namespace VARO
