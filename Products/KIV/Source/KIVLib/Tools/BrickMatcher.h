#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class AbstractPart;
class Brick;
class BrickDatabase;

// The palette bricks a brick may turn into, and how near each comes to it: the fewest
// decorations changed first, then the fewest surfaces changing between clear and solid,
// then the closest colours.
class BrickMatcher : public virtual Object
{
public:
    struct BrickDistance
    {
        u32 decorationDifferences = 0;
        u32 transparencyDifferences = 0;
        float colourDistance = 0.0f;

        bool IsZero() const
        {
            return decorationDifferences == 0 && transparencyDifferences == 0 && colourDistance == 0.0f;
        }
        bool operator<(const BrickDistance& other) const;
    };

    // A brick as the matcher reads it: its design and its parts.
    struct Subject
    {
        u32 designID = 0;
        BasicArray<AbstractPart*> parts;

        static Subject Of(Brick& brick);
        static Subject Of(BrickPalette::Brick& brick);
    };

    enum CompareResult : u32
    {
        ExactMatch = 0,
        SameDesign = 1,
        OtherDesign = 2,
    };

    // The database must outlive the matcher.
    explicit BrickMatcher(BrickDatabase* database);

    void Add(BrickPalette::Brick* reference);
    u32 GetReferenceCount() const { return references.GetSize(); }

    // Appends the other variants of the brick's design, nearest first (ties in the order
    // added); true when a reference is the very same brick.
    bool FindMatches(const Subject& brick, BasicArray<RefPointer<BrickPalette::Brick>>& out) const;
    CompareResult Compare(BrickPalette::Brick& reference, const Subject& brick, BrickDistance& distance) const;

private:
    void AddPartDistance(AbstractPart& referencePart, AbstractPart& brickPart, BrickDistance& distance) const;

    BasicArray<RefPointer<BrickPalette::Brick>> references;
    BrickDatabase* database;
};

} // namespace VARO
