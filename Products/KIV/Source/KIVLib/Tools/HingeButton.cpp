/*
 * Builds a button whose three looks are areas of one shared atlas texture, taking its size from
 * the up area.
 */
#include "KIVLib/Tools/HingeButton.h"

#include "Base/Geometry/Rect.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>

namespace VARO {

HingeButton::~HingeButton() = default;

bool HingeButton::Create(Texture* atlas, const Rect& up, const Rect& over, const Rect& down, Control* parentControl,
                         const Vector2& at)
{
    if (!ButtonControl::OnCreate())
        return false;
    // A mirrored area has its left edge right of its right edge.
    const Vector2 extent(std::fabs(up.max.x - up.min.x), std::fabs(up.max.y - up.min.y));
    // An up area running from x 40 to x 10 gives a button 30 wide; the picture areas themselves
    // are passed on below with their edges still swapped.
    if (!Control::Create(parentControl, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(at, extent),
                         InteractionMouse, true))
        return false;
    const Rect* areas[3] = {&up, &over, &down};
    for (int look = 0; look < 3; ++look)
    {
        StateDescription* existing = GetStateDescription(look);
        if (!existing)
            continue;
        // Editing a copy keeps the description's other fields as they were.
        StateDescription description = *existing;
        description.texture = atlas;
        description.imageRect = *areas[look];
        SetStateDescription(look, description);
    }
    return true;
}

} // namespace VARO
