/*
 * Ranks a set of reference bricks by how little they differ from a given brick of the same design.
 * Add fills the set; FindMatches runs Compare on each reference, which pairs parts by design and
 * lets AddPartDistance sum the differences between the surfaces of each pair. References at zero
 * distance are told by the return value and left out of the list; the others of that design come
 * out sorted by BrickDistance.
 */
#include "KIVLib/Tools/BrickMatcher.h"

#include "Base/Color.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/AbstractPart.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"

#include <algorithm>
#include <map>

namespace VARO {

namespace {

// White with alpha 1 stands in when there is no database or it has no properties for the material,
// so such a surface counts as solid.
Color ColourOf(const BrickDatabase* database, u32 material)
{
    MaterialManual::Properties properties;
    if (database && database->GetMaterialProperties(material, properties))
        return properties.color;
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace

// A later field matters only when the earlier ones tie: {0, 2, 3.0} comes before {1, 0, 0.0},
// because 0 changed decorations beat 1.
bool BrickMatcher::BrickDistance::operator<(const BrickDistance& other) const
{
    if (decorationDifferences != other.decorationDifferences)
        return decorationDifferences < other.decorationDifferences;
    if (transparencyDifferences != other.transparencyDifferences)
        return transparencyDifferences < other.transparencyDifferences;
    return colourDistance < other.colourDistance;
}

// The parts are held as plain pointers, so the brick must stay alive and keep its parts while the
// Subject is in use.
BrickMatcher::Subject BrickMatcher::Subject::Of(Brick& brick)
{
    Subject subject;
    subject.designID = brick.GetDesignID();
    for (u32 i = 0; i < brick.GetNumberOfParts(); ++i)
        subject.parts.Append(brick.GetPart(i));
    return subject;
}

BrickMatcher::Subject BrickMatcher::Subject::Of(BrickPalette::Brick& brick)
{
    Subject subject;
    subject.designID = static_cast<u32>(brick.GetDesignID());
    for (u32 i = 0; i < brick.GetNumberOfParts(); ++i)
        subject.parts.Append(brick.GetPart(i));
    return subject;
}

BrickMatcher::BrickMatcher(BrickDatabase* brickDatabase) : database(brickDatabase) {}

// Null is ignored. A brick added twice is kept twice and can be listed twice.
void BrickMatcher::Add(BrickPalette::Brick* reference)
{
    if (reference)
        references.Append(RefPointer<BrickPalette::Brick>(reference));
}

bool BrickMatcher::FindMatches(const Subject& brick, BasicArray<RefPointer<BrickPalette::Brick>>& out) const
{
    // A multimap keeps equal keys in the order they went in.
    std::multimap<BrickDistance, RefPointer<BrickPalette::Brick>> candidates;
    bool exact = false;
    for (const RefPointer<BrickPalette::Brick>& reference : references)
    {
        BrickDistance distance;
        switch (Compare(*reference, brick, distance))
        {
        case ExactMatch:
            exact = true;
            break;
        case SameDesign:
            candidates.emplace(distance, reference);
            break;
        case OtherDesign:
            break;
        }
    }
    // Appended after whatever out already holds; it is not cleared first.
    for (const auto& candidate : candidates)
        out.Append(candidate.second);
    return exact;
}

// Adds to distance rather than resetting it, so the caller passes a zeroed one, as FindMatches
// does. For another design it is left untouched.
BrickMatcher::CompareResult BrickMatcher::Compare(BrickPalette::Brick& reference, const Subject& brick,
                                                  BrickDistance& distance) const
{
    if (static_cast<u32>(reference.GetDesignID()) != brick.designID)
        return OtherDesign;
    BasicArray<AbstractPart*> unmatched;
    for (u32 i = 0; i < reference.GetNumberOfParts(); ++i)
        unmatched.Append(reference.GetPart(i));
    for (AbstractPart* brickPart : brick.parts)
    {
        if (!brickPart)
            continue;
        const u32 design = brickPart->GetDesignID();
        auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                  [design](AbstractPart* part) { return part && part->GetDesignID() == design; });
        if (match == unmatched.end())
            continue;
        AddPartDistance(**match, *brickPart, distance);
        // Each reference part answers for one part of the brick only.
        unmatched.Erase(static_cast<u32>(match - unmatched.begin()));
    }
    return distance.IsZero() ? ExactMatch : SameDesign;
}

void BrickMatcher::AddPartDistance(AbstractPart& referencePart, AbstractPart& brickPart, BrickDistance& distance) const
{
    const u32 surfaces = brickPart.GetNumberOfMaterials();
    for (u32 k = 0; k < surfaces; ++k)
    {
        // A reference with fewer surfaces reads as white there rather than beyond its list.
        const u32 referenceMaterial = k < referencePart.GetNumberOfMaterials() ? referencePart.GetMaterial(k) : 0;
        const Color a = ColourOf(database, referenceMaterial);
        const Color b = ColourOf(database, brickPart.GetMaterial(k));
        // Counts only a change between clear and solid: alpha 1.0 against 0.5 adds 1, while 0.3
        // against 0.5 adds nothing.
        if ((a.a < 1.0f) != (b.a < 1.0f))
            ++distance.transparencyDifferences;
        const float dr = a.r - b.r;
        const float dg = a.g - b.g;
        const float db = a.b - b.b;
        // Squared differences summed over the surfaces; ordering them needs no root. Red (1, 0, 0)
        // against white adds 0 + 1 + 1 = 2.
        distance.colourDistance += dr * dr + dg * dg + db * db;
    }
    // Surface 0 is the body, which carries no decoration.
    for (u32 k = 1; k < surfaces; ++k)
    {
        if (referencePart.GetDecoration(k) != brickPart.GetDecoration(k))
            ++distance.decorationDifferences;
    }
}

} // namespace VARO
