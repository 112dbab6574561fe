/*
 * Draws one material as a tinted piece of the icon sheet and lays a highlight over it when hovered
 * or selected. OnCreate loads the sheet and has to run before SetMaterialID, which fetches the
 * colour, sets picture and tooltip and notifies the observers. The mouse and selection methods
 * only change flags and ask for a redraw; Draw then lets GetHighlightRectangle choose the piece to
 * add.
 */
#include "KIVLib/Palettes/MaterialItemControl.h"

#include "Base/Geometry/Rect.h"
#include "Base/String.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

namespace VARO {

namespace {

// Regions of the icon sheet (left, top, right, bottom).
const Rect kColourArea(333.0f, 590.0f, 367.0f, 624.0f);
// Like the other pieces it measures 34 by 34 (229 - 195 and 624 - 590), the same as kSide, so a
// swatch of that size shows them unscaled.
const Rect kFrame(195.0f, 590.0f, 229.0f, 624.0f);
const Rect kSelectionHighlight(287.0f, 590.0f, 321.0f, 624.0f);
const Rect kHoverHighlight(241.0f, 590.0f, 275.0f, 624.0f);

// For ID 21 the key is "Material21" and the result is "21 - " followed by the localized text for
// that key.
String TooltipText(u32 materialID)
{
    String number;
    number.Append(materialID);
    String key("Material");
    key.Append(number);
    String text = number;
    text.Append(" - ");
    text.Append(LocalizedString(key).GetText());
    return text;
}

} // namespace

MaterialItemControl::MaterialItemControl(ControlManager* owner, BrickDatabase* database)
    : RenderControl(owner), brickDatabase(database)
{
}

MaterialItemControl::~MaterialItemControl()
{
    frameOverlay = nullptr;
    iconTexture = nullptr;
}

void MaterialItemControl::FinalRelease()
{
    Swatches::FinalRelease();
    RenderControl::FinalRelease();
}

bool MaterialItemControl::OnCreate()
{
    if (!RenderControl::OnCreate())
        return false;
    ControlManager* owner = GetManager();
    iconTexture = LoadSkinPicture(kIconSheet, owner);
    if (!iconTexture)
        return false;
    frameOverlay = Make<RenderControl>(owner);
    if (!frameOverlay->OnCreate() ||
        !frameOverlay->Create(this, nullptr, StyleVisible | StyleEnabled, Rect(0.0f, 0.0f, kSide, kSide), 0, false))
    {
        frameOverlay = nullptr;
        return false;
    }
    frameOverlay->SetImage(iconTexture.Get(), &kFrame);
    // Zero margins on all sides make the frame follow the swatch when it is resized.
    frameOverlay->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, this);
    SetInteractionFlags(InteractionMouse);
    SetVisible(true);
    SetEnable(true);
    SetActive(true);
    SetTransparent(true);
    return true;
}

void MaterialItemControl::SetMaterialID(u32 id)
{
    // The stored ID starts at 0, so setting 0 on a new swatch has no effect and tells nobody.
    if (id == materialID)
        return;
    materialID = id;
    MaterialManual::Properties properties;
    if (brickDatabase && brickDatabase->GetMaterialProperties(id, properties))
    {
        // Without the sheet there is no picture to tint.
        if (iconTexture)
            SetImage(iconTexture.Get(), &kColourArea);
        SetBlendColor(properties.color);
        KIVControlMaking::CreateStandardTextTooltip(this, TooltipText(id));
    }
    Swatches::Notify(&MaterialItemControlObserver::OnMaterialItemPressed, id);
}

void MaterialItemControl::SetSelected(bool on)
{
    if (selected == on)
        return;
    selected = on;
    Invalidate(false);
}

void MaterialItemControl::SetHighlightOnHover(bool on)
{
    highlightOnHover = on;
    // If the mouse is already inside, no enter event will follow, so the hover state is set here.
    if (on && IsMouseInside())
    {
        hovered = true;
        Invalidate(false);
    }
}

const Rect* MaterialItemControl::GetHighlightRectangle() const
{
    // Tested first, so a selected swatch shows the hover highlight while the mouse is on it.
    if (hovered)
        return &kHoverHighlight;
    if (selected)
        return &kSelectionHighlight;
    return nullptr;
}

void MaterialItemControl::OnMouseEnter(const Vector2& point)
{
    if (highlightOnHover)
    {
        hovered = true;
        Invalidate(false);
    }
    RenderControl::OnMouseEnter(point);
}

void MaterialItemControl::OnMouseLeave(const Vector2& point)
{
    if (highlightOnHover)
    {
        hovered = false;
        Invalidate(false);
    }
    RenderControl::OnMouseLeave(point);
}

void MaterialItemControl::Draw(ControlRenderContext& context)
{
    RenderControl::Draw(context);
    const Rect* highlight = GetHighlightRectangle();
    // This is the texture set by SetMaterialID; a swatch that has no picture yet gets no highlight
    // either.
    Texture* texture = GetImageTexture();
    if (!highlight || !texture)
        return;
    const Vector2 storage = texture->GetStorageSize();
    if (storage.x <= 0.0f || storage.y <= 0.0f)
        return;
    context.SetRenderMode(false);
    // Texture coordinates are fractions of the stored size: in a sheet 1024 wide, a left edge of
    // 241 becomes about 0.235. The test above keeps this from dividing by zero.
    const Rect textureRect(highlight->min.x / storage.x, highlight->min.y / storage.y, highlight->max.x / storage.x,
                           highlight->max.y / storage.y);
    context.DrawTexturedRectangle(Rect(0.0f, 0.0f, GetSize().x, GetSize().y), texture, textureRect,
                                  Color(1.0f, 1.0f, 1.0f, 1.0f), texture->GetAlphaMode() != 0);
}

} // namespace VARO
