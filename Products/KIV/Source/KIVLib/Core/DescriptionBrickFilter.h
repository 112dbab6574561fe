#pragma once

#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Core/BrickFilter.h"
#include "KIVLib/Core/StringMatch.h"

namespace VARO {

class BrickDatabase;

// Accepts bricks whose description text contains the search text, allowing a small
// weighted edit cost. Descriptions and answers are kept per brick address.
class DescriptionBrickFilter : public BrickFilter
{
public:
    static constexpr u8 MaximumCost = 2;

    DescriptionBrickFilter(BrickDatabase* database, const String& text);

    bool Accepts(const BrickPalette::Brick* brick) const override;
    // Forgets the answers (not the descriptions); an empty text accepts every brick.
    void SetText(const String& text);
    const String& GetText() const { return text; }
    // Forgets descriptions and answers, for another palette's bricks.
    void ClearCaches();

private:
    String text;
    BrickDatabase* database;
    RefPointer<StringMatch> matcher;
    mutable BasicMap<const BrickPalette::Brick*, String> descriptions;
    mutable BasicMap<const BrickPalette::Brick*, bool> results;
};

} // namespace VARO
