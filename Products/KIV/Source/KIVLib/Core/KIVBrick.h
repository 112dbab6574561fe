#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/Brick.h"
#include "KIVLib/Core/PaletteBrick.h"

namespace VARO {

// A brick that remembers the palette brick it was made from.
class KIVBrick : public Brick
{
public:
    using Brick::Brick;

    PaletteBrick* GetPaletteBrick() const { return paletteBrick.Get(); }
    // Keeps the palette brick and copies its item numbers; it must not be null.
    void SetPaletteBrick(PaletteBrick* brick);

private:
    friend class KIVBrickConnect;

    // A clone refers to the same palette brick without taking its item numbers.
    void SharePaletteBrick(PaletteBrick* brick) { paletteBrick = brick; }

    RefPointer<PaletteBrick> paletteBrick;
};

} // namespace VARO
