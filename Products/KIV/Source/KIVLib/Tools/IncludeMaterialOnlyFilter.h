#pragma once

#include "KIVLib/Tools/SelectionToolFilter.h"

namespace VARO {

// Keeps the parts whose main colour is the clicked part's.
class IncludeMaterialOnlyFilter : public SelectionToolFilter
{
public:
    void Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts) override;
};

} // namespace VARO
