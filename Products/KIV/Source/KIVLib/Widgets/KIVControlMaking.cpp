/*
 * Loads pictures from the asset folder, looks up the application's fonts and assembles check boxes
 * from both. CreateToggleControl makes the toggle first, then an image and a label as its
 * children, registers both with it and finally gives each state its picture. The toggle only
 * points at these two parts, so the caller has to keep all three references for as long as the
 * check box is in use.
 */
#include "KIVLib/Widgets/KIVControlMaking.h"

#include "KIVLib/Core/KIVResources.h"

#include "Base/Platform.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/RenderControl.h"
#include "UI/RenderControlManager.h"
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

constexpr u32 AssetsFolder = 9;
constexpr u32 CheckBoxFont = 3;
const char* const CheckBoxSheet = "Graphics/General/Popup Final.png";

// The pictures of the toggle's eight states: off up, over, down, disabled, then the same on.
// The last cell of the sheet is one texel narrower than the others.
const Rect CheckBoxPictures[ToggleControl::ToggleDescriptionCount] = {
    Rect(0, 182, 13, 195),  Rect(0, 182, 13, 195),  Rect(26, 182, 39, 195), Rect(26, 182, 39, 195),
    Rect(13, 182, 26, 195), Rect(13, 182, 26, 195), Rect(39, 182, 51, 195), Rect(39, 182, 51, 195),
};

// Makes a shown child of the toggle. The returned reference is what keeps the child alive; it is
// empty when either creation step fails.
RefPointer<RenderControl> MakeToggleChild(ControlManager* manager, ToggleControl* toggle,
                                          const Rect& rectangle)
{
    RefPointer<RenderControl> child = Make<RenderControl>(manager);
    if (!child->OnCreate() || !child->Create(toggle, nullptr, Control::StyleShown, rectangle, 0, true))
        return RefPointer<RenderControl>();
    return child;
}

} // namespace

RefPointer<Texture> KIVControlMaking::LoadTexture(const String& path, Render* render)
{
    // A missing asset folder gives null, the same answer as a picture that cannot be loaded.
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(AssetsFolder, true);
    return assets ? KIVResources::LoadTextureFromDirectory(assets.Get(), path, render) : nullptr;
}

bool KIVControlMaking::CreateToggleControl(ControlManager* manager, Control* parent, const Vector2& position,
                                       const String& label, float labelOffset,
                                       RefPointer<ToggleControl>& toggle, RefPointer<RenderControl>& image,
                                       RefPointer<RenderControl>& labelText)
{
    toggle = Make<ToggleControl>(manager);
    if (!toggle->OnCreate())
        return false;
    // Every failure after the toggle's own OnCreate leaves through here. The captures are
    // references, so it clears whatever parts exist at that moment, and its false result lets
    // callers write "return fail()".
    const auto fail = [&]() {
        // The toggle points at its parts without holding them.
        toggle->SetImageControl(nullptr);
        toggle->SetTextControl(nullptr);
        labelText = nullptr;
        image = nullptr;
        toggle = nullptr;
        return false;
    };
    // The qualified name runs Control's own Create without virtual dispatch, so an override in a
    // derived class is bypassed.
    if (!toggle->Control::Create(parent, nullptr, Control::StyleShown, Rect(), 0, true))
        return fail();

    image = MakeToggleChild(manager, toggle.Get(), Rect());
    if (!image)
        return fail();
    toggle->SetImageControl(image.Get());

    labelText = MakeToggleChild(manager, toggle.Get(), Rect(Vector2(labelOffset, 0.0f), 0.0f, 0.0f));
    if (!labelText)
        return fail();
    Font* font = KIVControlMaking::ApplicationFont(CheckBoxFont);
    labelText->SetText(label);
    labelText->SetFont(font);
    // The label was created without a size and gets it here, after text and font, which both
    // determine it.
    labelText->ResizeToFitText(0);
    labelText->SetTransparent(true);
    toggle->SetTextControl(labelText.Get());

    const RefPointer<Texture> sheet =
        LoadTexture(String(CheckBoxSheet), RenderControlManager::RenderOf(manager));
    if (!sheet)
        return fail();
    ButtonControl::StateDescription description;
    description.texture = sheet;
    description.text = label;
    description.font = font;
    // One description serves all states, with only the cursor shape and picture rectangle
    // changing. Index 4, the first "on" state, takes the cell from x = 13 to 26, while index 0
    // takes the one from 0 to 13.
    for (u32 index = 0; index < ToggleControl::ToggleDescriptionCount; ++index)
    {
        // Keep the cursor shapes the toggle gave each state.
        description.cursorShape = toggle->GetStateDescription(static_cast<int>(index))->cursorShape;
        description.imageRect = CheckBoxPictures[index];
        toggle->SetStateDescription(static_cast<int>(index), description);
    }
    toggle->UpdateAppearance();

    // The toggle was created with an empty rectangle and takes its size from its children, so this
    // waits until label and picture are set.
    toggle->FitToChildren(true, true, true, true);
    toggle->SetPosition(position);
    return true;
}

Font* KIVControlMaking::ApplicationFont(u32 index)
{
    ControlKitServices* services = ControlKitServices::Get();
    return services ? services->GetFont(index) : nullptr;
}

} // namespace VARO
