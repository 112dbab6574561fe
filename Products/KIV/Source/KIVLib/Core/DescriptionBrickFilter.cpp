/*
 * Filters bricks by a tolerant search in their descriptions, with both sides in lower case so that
 * case does not matter. Accepts looks for a kept answer first, then for a kept description, and
 * builds the description only when both are missing.
 */
#include "KIVLib/Core/DescriptionBrickFilter.h"

#include "KIVLib/Core/PaletteBrickDescription.h"

namespace VARO {

DescriptionBrickFilter::DescriptionBrickFilter(BrickDatabase* brickDatabase, const String& searchText)
    : BrickFilter(DescriptionKind), database(brickDatabase)
{
    SetText(searchText);
}

void DescriptionBrickFilter::SetText(const String& searchText)
{
    // Answers belong to the old text; descriptions do not depend on it and stay.
    results.Clear();
    text = searchText;
    text.ToLower();
    matcher = text.IsEmpty() ? nullptr : new StringMatch(text);
}

void DescriptionBrickFilter::ClearCaches()
{
    descriptions.Clear();
    results.Clear();
}

bool DescriptionBrickFilter::Accepts(const BrickPalette::Brick* brick) const
{
    if (!matcher)
        return true;
    if (const bool* answer = results.Lookup(brick))
        return *answer;
    String* description = descriptions.Lookup(brick);
    if (!description)
    {
        String made = GetBrickDescription(database, brick);
        made.ToLower();
        // Points at the copy in the map, since the local string ends with this block.
        description = &(descriptions[brick] = made);
    }
    const bool accepted = matcher->Match(*description, MaximumCost);
    results[brick] = accepted;
    return accepted;
}

} // namespace VARO
