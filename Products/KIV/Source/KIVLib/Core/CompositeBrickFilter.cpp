/*
 * Joins filters into one: a brick passes when no member refuses it, and its quantity is the sum
 * over the countable members. SetFilter clears out members of the new filter's kind before
 * appending it, so setting a filter replaces its predecessor.
 */
#include "KIVLib/Core/CompositeBrickFilter.h"

namespace VARO {

bool CompositeBrickFilter::Accepts(const BrickPalette::Brick* brick) const
{
    // Without members the loop is skipped and the brick is accepted.
    for (const RefPointer<BrickFilter>& filter : filters)
    {
        if (!filter->Accepts(brick))
            return false;
    }
    return true;
}

bool CompositeBrickFilter::IsCountable() const
{
    for (const RefPointer<BrickFilter>& filter : filters)
    {
        if (filter->IsCountable())
            return true;
    }
    return false;
}

u32 CompositeBrickFilter::GetQuantity(const BrickPalette::Brick* brick) const
{
    u32 quantity = 0;
    for (const RefPointer<BrickFilter>& filter : filters)
    {
        if (filter->IsCountable())
            quantity += filter->GetQuantity(brick);
    }
    return quantity;
}

void CompositeBrickFilter::SetFilter(const BrickFilter* filter)
{
    // Held first: the filter may be one of the members about to go.
    RefPointer<BrickFilter> kept(const_cast<BrickFilter*>(filter));
    RemoveFiltersOfKind(filter);
    filters.Append(kept);
}

void CompositeBrickFilter::RemoveFiltersOfKind(const BrickFilter* filter)
{
    // Read before the loop, as the filter passed in may itself be a member that gets erased.
    const u32 removedKind = filter->GetKind();
    // Runs from the back, so an erase does not shift members still to be checked.
    for (u32 i = filters.GetSize(); i > 0; --i)
    {
        if (filters[i - 1]->GetKind() == removedKind)
            filters.Erase(i - 1);
    }
}

void CompositeBrickFilter::RemoveFilter(const BrickFilter* filter)
{
    for (u32 i = 0; i < filters.GetSize(); ++i)
    {
        if (filters[i].Get() == filter)
        {
            filters.Erase(i);
            return;
        }
    }
}

} // namespace VARO
