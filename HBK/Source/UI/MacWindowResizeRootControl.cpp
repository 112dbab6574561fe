/*
 * Draws three diagonal grey lines in the bottom right corner of a resizable window, then lets the
 * base class draw.
 */
#include "UI/MacWindowResizeRootControl.h"

#include "Platform/Qt/Window.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

namespace VARO {

void MacWindowResizeRootControl::Draw(ControlRenderContext& context)
{
    Window* window = GetManager()->GetWindow();
    if (window && window->GetStyle().resizable)
    {
        const Color grey(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f);
        const float w = GetSize().x;
        const float h = GetSize().y;
        context.SetRenderMode(false);
        // In a 100 by 100 control, reach 3 gives a line from (97, 99) to (99, 97).
        for (const float reach : {3.0f, 7.0f, 11.0f})
            context.DrawLine(Vector2(w - reach, h - 1.0f), Vector2(w - 1.0f, h - reach), grey, false);
    }
    Control::Draw(context);
}

} // namespace VARO
