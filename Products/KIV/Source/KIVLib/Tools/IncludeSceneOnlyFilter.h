#pragma once

#include "KIVLib/Tools/SelectionToolFilter.h"

namespace VARO {

// Every part of the clicked element's scene, brick by brick.
class IncludeSceneOnlyFilter : public SelectionToolFilter
{
public:
    void Apply(PrimitiveElement* clicked, BasicArray<RefPointer<Part>>& parts) override;
};

} // namespace VARO
