/*
 * Keeps one skin region for each state description and points a single nine-part picture at the
 * region of the description in use. CreateStretchable sizes the offset table, so offsets set
 * before it are dropped. UpdateAppearance moves the picture's source region, and Draw puts the
 * picture down before RenderControl draws over it.
 */
#include "UI/StretchableToggleControl.h"

#include "UI/ControlRenderContext.h"

namespace VARO {

StretchableToggleControl::StretchableToggleControl(ControlManager* owner) : ToggleControl(owner) {}

StretchableToggleControl::~StretchableToggleControl() = default;

bool StretchableToggleControl::CreateStretchable(Texture* skin, const Vector3& horizontalBorders,
                                                 const Vector3& verticalBorders)
{
    if (!ToggleControl::OnCreate())
        return false;
    if (!image.Initialize(skin, horizontalBorders, verticalBorders, GetManager()))
        return false;
    // Comes after OnCreate, which may lengthen the description list; sized earlier, the table
    // could miss the toggled descriptions.
    imageOffsets.Resize(GetStateDescriptionCount(), Vector2());
    image.SetSize(GetSize());
    return true;
}

void StretchableToggleControl::SetImageOffset(u32 index, const Vector2& topLeft)
{
    if (index >= imageOffsets.GetSize())
        return;
    imageOffsets[index] = topLeft;
    // Offsets of descriptions not on show are just stored; UpdateAppearance picks them up later.
    if (static_cast<int>(index) == GetStateDescriptionIndex(GetState()))
        UpdateAppearance();
}

void StretchableToggleControl::UpdateAppearance()
{
    ButtonControl::UpdateAppearance();
    const int index = GetStateDescriptionIndex(GetState());
    if (index >= 0 && static_cast<u32>(index) < imageOffsets.GetSize())
        image.SetTextureOffset(imageOffsets[static_cast<u32>(index)]);
}

void StretchableToggleControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    RenderControl::OnRectangleChanged(oldPosition, oldSize);
    image.SetSize(GetSize());
}

void StretchableToggleControl::Draw(ControlRenderContext& context)
{
    context.SetRenderMode(false);
    image.Draw(context);
    RenderControl::Draw(context);
}

} // namespace VARO
