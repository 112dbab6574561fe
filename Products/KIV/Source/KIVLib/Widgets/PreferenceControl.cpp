#include "KIVLib/Widgets/PreferenceControl.h"

namespace VARO {

PreferenceControl::PreferenceControl(ControlManager* owner, bool restartNeeded)
    : RenderControl(owner), needsRestart(restartNeeded)
{
}

PreferenceControl::~PreferenceControl() = default;

void PreferenceControl::SetOpacity(RenderControl* control, float opacity)
{
    if (!control)
        return;
    Color color = control->GetBlendColor();
    // The kept colour is premultiplied; take the alpha out before putting the new one in.
    if (color.a > 0.0f)
    {
        color.r /= color.a;
        color.g /= color.a;
        color.b /= color.a;
    }
    else
    {
        color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    color.a = opacity;
    control->SetBlendColor(color);
}

} // namespace VARO
