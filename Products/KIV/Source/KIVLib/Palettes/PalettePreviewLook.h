#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Types.h"
#include "UI/Control.h"
#include "UI/StretchableControl.h"

namespace VARO {

// The skin's frame round a palette's previews, in the pieces a stretchable control draws.
inline const Rect kPalettePreviewFramePieces[StretchableControl::PieceCount] = {
    Rect(Vector2(73, 520), 11, 11), Rect(Vector2(84, 520), 2, 11), Rect(Vector2(86, 520), 11, 11),
    Rect(Vector2(73, 531), 11, 2),  Rect(Vector2(84, 531), 2, 2),  Rect(Vector2(86, 531), 11, 2),
    Rect(Vector2(73, 533), 11, 11), Rect(Vector2(84, 533), 2, 11), Rect(Vector2(86, 533), 11, 11),
};

// A palette control made hidden, shown once it has something to show.
inline constexpr u32 kPaletteHiddenStyle = Control::StyleEnabled | Control::StyleActive;

// Mouse button 1, which turns the previews, among the pressed buttons.
inline constexpr u32 kPaletteTurningButtonMask = 2;

} // namespace VARO
