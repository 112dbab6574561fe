#pragma once

namespace VARO {

class BrickFilter;
class CompositeBrickFilter;

// What the filter pop-up asks of the palette that it narrows.
class FilterControlManager
{
public:
    virtual ~FilterControlManager() = default;

    // Replaces the palette's filter of that kind by this one and shows the result.
    virtual void SetFilter(const BrickFilter* filter) = 0;
    // Takes every filter of that filter's kind off.
    virtual void RemoveFiltersOfKind(const BrickFilter* filter) = 0;
    virtual void RemoveFilter(const BrickFilter* filter) = 0;
    virtual void ClearFilters() = 0;
    // Not counted for the caller.
    virtual CompositeBrickFilter* GetFilter() = 0;
};

} // namespace VARO
