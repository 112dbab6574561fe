/*
 * Mouse and enable events move the button between four states, and a table maps each state to a
 * description with image, colour, text, font and cursor. ChangeState stores the state, then
 * UpdateAppearance passes its description to the button or to the child controls set for image and
 * text. OnCreate fills the descriptions, so it has to run before they are set by index; Create
 * calls it first. Changes to a description take effect through UpdateAppearance too.
 */
#include "UI/ButtonControl.h"

#include "Platform/Qt/Font.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ImageLoader.h"
#include "UI/ImageLoaderInstantiator.h"
#include "UI/NonTransparentSelectionMask.h"

namespace VARO {

namespace {

constexpr int PrimaryButton = 0;
constexpr u32 PrimaryButtonMask = 1;
constexpr u32 DefaultCursorShapes[ButtonControl::StateCount] = {1, 2, 3, 1};

} // namespace

ButtonControl::ButtonControl(ControlManager* owner) : RenderControl(owner) {}

ButtonControl::~ButtonControl() = default;

bool ButtonControl::OnCreate()
{
    // Filled before the base call, so whatever that call sets off finds an entry for each state.
    // Entries already present are kept.
    while (stateDescriptions.GetSize() < StateCount)
        stateDescriptions.Append(StateDescription());
    if (!RenderControl::OnCreate())
        return false;
    // Overwrites the cursor shapes of existing entries as well, so a shape of one's own has to be
    // set after OnCreate.
    for (u32 index = 0; index < StateCount; ++index)
        stateDescriptions[index].cursorShape = DefaultCursorShapes[index];
    RefPointer<NonTransparentSelectionMask> mask = Make<NonTransparentSelectionMask>();
    SetHitTester(mask.Get());
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse);
    SetTransparent(true);
    return true;
}

bool ButtonControl::Create(Control* newParent, Control* after, u32 style, const Rect& rectangle,
                           u32 flags, bool hittable)
{
    if (!OnCreate())
        return false;
    return Control::Create(newParent, after, style, rectangle, flags, hittable);
}

// ---- State machine ----------------------------------------------------------------

void ButtonControl::ChangeState(u32 newState)
{
    // The state starts as StateDisabled, so the first enabling counts as a change and applies an
    // appearance, while a repeated event costs nothing.
    if (newState == state)
        return;
    state = newState;
    UpdateAppearance();
}

void ButtonControl::OnDisabled()
{
    ChangeState(StateDisabled);
    RenderControl::OnDisabled();
}

void ButtonControl::OnEnabled()
{
    // The mouse may have entered while the button was disabled, and no new enter event would
    // follow.
    ChangeState(IsMouseInside() ? StateOver : StateUp);
    RenderControl::OnEnabled();
}

void ButtonControl::OnHidden()
{
    // A disabled button keeps its state; an enabled one must not reappear looking hovered or
    // pressed.
    if (IsEffectivelyEnabled())
        ChangeState(StateUp);
    RenderControl::OnHidden();
}

void ButtonControl::OnMouseEnter(const Vector2& point)
{
    // A press dragged out and back in looks pressed again, as long as the button is still held.
    if (GetPressedButtons() & PrimaryButtonMask)
        ChangeState(StateDown);
    else if (IsEffectivelyEnabled())
        ChangeState(StateOver);
    RenderControl::OnMouseEnter(point);
}

void ButtonControl::OnMouseLeave(const Vector2& point)
{
    // StateUp would make a disabled button look enabled.
    if (!IsEffectivelyEnabled())
        return;
    ChangeState(StateUp);
    RenderControl::OnMouseLeave(point);
}

void ButtonControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == PrimaryButton)
        ChangeState(StateDown);
    RenderControl::OnMousePressed(point, button);
}

void ButtonControl::OnMouseReleased(const Vector2& point, int button)
{
    // After a release outside, the state stays as OnMouseLeave left it.
    if (button == PrimaryButton && IsMouseInside())
        ChangeState(StateOver);
    RenderControl::OnMouseReleased(point, button);
}

// ---- Descriptions --------------------------------------------------------------------

bool ButtonControl::SetStateDescription(int index, const StateDescription& description)
{
    if (index < 0 || static_cast<u32>(index) >= stateDescriptions.GetSize())
        return false;
    stateDescriptions[static_cast<u32>(index)] = description;
    // Compares with the mapped index and not the state, since several states may share one
    // description.
    if (static_cast<u32>(index) == stateToDescription[state])
        UpdateAppearance();
    return true;
}

ButtonControl::StateDescription* ButtonControl::GetStateDescription(int index)
{
    if (index < 0 || static_cast<u32>(index) >= stateDescriptions.GetSize())
        return nullptr;
    // Points into the array, so it must not be kept across a call that replaces or grows the
    // array. Edits through it show only after UpdateAppearance.
    return &stateDescriptions[static_cast<u32>(index)];
}

void ButtonControl::GetStateDescriptions(BasicArray<StateDescription>& descriptions) const
{
    descriptions = stateDescriptions;
}

void ButtonControl::SetStateDescriptions(const BasicArray<StateDescription>& descriptions)
{
    // The new array may have fewer than four entries. The mapping is not adjusted;
    // UpdateAppearance ignores an index past the end.
    stateDescriptions = descriptions;
    UpdateAppearance();
}

bool ButtonControl::SetStateDescriptionIndex(int stateIndex, int index)
{
    if (stateIndex < 0 || static_cast<u32>(stateIndex) >= StateCount || index < 0 ||
        static_cast<u32>(index) >= stateDescriptions.GetSize())
        return false;
    u32& mapped = stateToDescription[stateIndex];
    if (mapped == static_cast<u32>(index))
        return true;
    mapped = static_cast<u32>(index);
    // Remapping a state that is not current shows nothing new until the button enters it.
    if (static_cast<u32>(stateIndex) == state)
        UpdateAppearance();
    return true;
}

int ButtonControl::GetStateDescriptionIndex(int stateIndex) const
{
    if (stateIndex < 0 || static_cast<u32>(stateIndex) >= StateCount)
        return -1;
    return static_cast<int>(stateToDescription[stateIndex]);
}

void ButtonControl::SetStateImages(const String& baseName)
{
    static const char* const suffixes[StateCount] = {".up", ".over", ".down", ".disabled"};
    ImageLoader* loader = ImageLoaderInstantiator::Get();
    for (u32 index = 0; index < StateCount && index < stateDescriptions.GetSize(); ++index)
    {
        // Indexed by state directly, not through the mapping: the ".down" picture goes to entry 2
        // even if StateDown is mapped elsewhere.
        StateDescription& description = stateDescriptions[index];
        String name = baseName;
        name += suffixes[index];
        Rect rect;
        // Without a loader or picture, both texture and rectangle are reset, so no old image stays
        // behind.
        description.texture = loader ? loader->GetImage(name, rect) : nullptr;
        description.imageRect = description.texture ? rect : Rect();
    }
    UpdateAppearance();
}

void ButtonControl::SetText(const String& text)
{
    for (StateDescription& description : stateDescriptions)
        description.text = text;
    UpdateAppearance();
}

void ButtonControl::SetFont(Font* font)
{
    for (StateDescription& description : stateDescriptions)
        description.font = font;
    UpdateAppearance();
}

// ---- Appearance -------------------------------------------------------------------------

void ButtonControl::UpdateAppearance()
{
    const u32 index = stateToDescription[state];
    // A derived control may have shrunk the array below the mapping.
    if (index >= stateDescriptions.GetSize())
        return;
    // A copy: the setters below may run code that changes the array.
    const StateDescription description = stateDescriptions[index];

    RenderControl* imageTarget = imageControl ? imageControl : this;
    imageTarget->SetImage(description.texture.Get(), &description.imageRect);
    imageTarget->SetBlendColor(description.color);
    imageTarget->SetTransparent(description.transparent);

    RenderControl* textTarget = textControl ? textControl : this;
    if (description.font)
    {
        // The qualified call avoids ButtonControl::SetFont, which would write the font into every
        // description and call UpdateAppearance again without end. The SetText call below is
        // qualified for the same reason.
        textTarget->RenderControl::SetFont(description.font.Get());
    }
    else
    {
        // A description without a font leaves the target's current one in use.
        RefPointer<Font> current;
        textTarget->GetFont(current);
        if (!current)
            return;
    }
    textTarget->RenderControl::SetText(description.text);
    SetCursorShape(description.cursorShape, GetCursorFlag());
}

} // namespace VARO
