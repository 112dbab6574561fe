/*
 * Makes each text a RenderControl child and leaves the stacking to the array layout, whose
 * resulting height decides when old lines go.
 */
#include "UI/TextOutputControl.h"

#include "Platform/Qt/Font.h"
#include "UI/RenderControl.h"

namespace VARO {

TextOutputControl::TextOutputControl(ControlManager* owner) : ArrayLayoutControl(owner), manager(owner) {}

void TextOutputControl::InitializeLayout()
{
    SetColumnMode(false);
    SetAutoSizeMode(AutoSizeSingle);
    SetReverseMode(false);
}

void TextOutputControl::SetFont(Font* newFont)
{
    font = newFont;
    for (auto line = GetControlsBegin(); line != GetControlsEnd(); ++line)
    {
        if (auto* text = dynamic_cast<RenderControl*>(line->Get()))
        {
            text->SetFont(font.Get());
            text->ResizeToFitText(static_cast<int>(lineWidth));
        }
    }
}

void TextOutputControl::AddLine(const String& text)
{
    if (text.IsEmpty())
        return;
    const RefPointer<RenderControl> line = Make<RenderControl>(manager);
    line->OnCreate();
    line->Create(nullptr, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(), 0, false);
    line->SetTransparent(true);
    line->SetFont(font.Get());
    line->SetText(text);
    line->ResizeToFitText(static_cast<int>(lineWidth));
    AddControl(line.Get());
    // The count test spares the newest line even when it alone is too tall. The loop needs
    // RemoveControl to update the column's height at once; a stale height would drop all the older
    // lines. With a limit of 2000, a height of 2010 removes the first child.
    while (GetNumberOfControls() >= 2 && GetSize().y > static_cast<float>(maximumHeight))
        RemoveControl(GetControlsBegin()->Get());
}

} // namespace VARO
