#pragma once

#include "Base/Object.h"
#include "Base/Types.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

// A predicate over palette bricks that may also count them. Its kind never changes.
class BrickFilter : public virtual Object
{
public:
    static constexpr u32 CompositeKind = 0;
    static constexpr u32 MaterialKind = 2;
    static constexpr u32 BagKind = 4;
    static constexpr u32 DescriptionKind = 5;

    u32 GetKind() const { return kind; }

    virtual bool Accepts(const BrickPalette::Brick* brick) const = 0;
    virtual bool IsCountable() const { return false; }
    virtual u32 GetQuantity(const BrickPalette::Brick* /*brick*/) const { return 0; }
    ~BrickFilter() override = default;

protected:
    explicit BrickFilter(u32 filterKind) : kind(filterKind) {}

private:
    const u32 kind;
};

} // namespace VARO
