#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/BrickFilter.h"

namespace VARO {

// Accepts what every member accepts; counts with its countable members.
class CompositeBrickFilter : public BrickFilter
{
public:
    CompositeBrickFilter() : BrickFilter(CompositeKind) {}

    bool Accepts(const BrickPalette::Brick* brick) const override;
    bool IsCountable() const override;
    u32 GetQuantity(const BrickPalette::Brick* brick) const override;

    // Replaces the members of the filter's kind with the filter.
    void SetFilter(const BrickFilter* filter);
    void RemoveFiltersOfKind(const BrickFilter* filter);
    // Removes that very member only.
    void RemoveFilter(const BrickFilter* filter);
    void Clear() { filters.Clear(); }
    const BasicArray<RefPointer<BrickFilter>>& GetFilters() const { return filters; }

private:
    BasicArray<RefPointer<BrickFilter>> filters;
};

} // namespace VARO
