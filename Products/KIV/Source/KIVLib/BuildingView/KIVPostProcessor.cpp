/*
 * Offers the view's occlusion and auxiliary effects in a drop-down inside a small window and hands
 * the chosen one to the view. Create fills items in the same loop as the drop-down, so an index
 * reported by the drop-down is also an index into items. SetVisible and IsVisible test their
 * pointers and may be called before Create or after it failed.
 */
#include "KIVLib/BuildingView/KIVPostProcessor.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "UI/StretchableButtonControl.h"

namespace VARO {

namespace {

const Vector2 DropDownPosition(15, 15);
const Rect WindowRect(40, 10, 210, 60);

} // namespace

KIVPostProcessor::KIVPostProcessor(BrickConnectSceneControl* owner, ControlManager* controls)
    : parent(owner), manager(controls)
{
}

KIVPostProcessor::~KIVPostProcessor() = default;

void KIVPostProcessor::FinalRelease()
{
    DropDownControlObserver::FinalRelease();
}

bool KIVPostProcessor::Create()
{
    dropDown = Make<DropDownControl>(manager, false);
    if (!dropDown->Create(parent, nullptr, DropDownPosition))
    {
        // Nothing half-made stays in the view.
        dropDown->SetParent(nullptr, nullptr);
        dropDown = nullptr;
        // The window has not been made yet, so after this failure IsVisible gives false.
        return false;
    }
    window = Make<KIVWindowControl>(manager);
    window->Create(false, false);
    window->SetCaption(String(kCaption));
    window->Control::Create(parent, nullptr, Control::StyleEnabled | Control::StyleActive, WindowRect, 0,
                            true);
    window->SetContent(dropDown.Get());
    window->SetMinimumContentSize(dropDown->GetSize());
    window->SetRect(WindowRect);
    dropDown->SetListParent(parent);
    DropDownControlObserver::Connect(dropDown.Get());

    BasicArray<RefPointer<PostProcessingEffect>> offered = parent->GetOcclusionEffects();
    for (const RefPointer<PostProcessingEffect>& effect : parent->GetAuxiliaryEffects())
        offered.Append(effect);
    for (const RefPointer<PostProcessingEffect>& effect : offered)
    {
        const String name = effect->GetName();
        const RefPointer<Control> button =
            KIVControlMaking::CreateStretchableButton(name, dropDown.Get(), manager);
        // An effect without a button is left out of the drop-down and of items alike. Keeping it
        // in only one of them would shift the later indexes, and a choice would install the wrong
        // effect.
        if (!button)
            continue;
        dropDown->AddItem(button.Get());
        items.Append(effect);
        // Of two effects with the same name the later button takes this entry, though both effects
        // stay in items.
        itemButtons[name] = button;
    }
    return true;
}

void KIVPostProcessor::OnDropDownItemSelected(Control*, int index)
{
    // With 3 items only the indexes 0 to 2 reach the view; the sign is tested before the cast to
    // unsigned.
    if (index < 0 || static_cast<u32>(index) >= items.GetSize())
        return;
    PostProcessingEffect* effect = items[static_cast<u32>(index)].Get();
    dropDown->SetText(effect->GetName());
    parent->SetPostProcessor(effect);
}

void KIVPostProcessor::SetVisible(bool visible, const String& text)
{
    if (dropDown)
        dropDown->SetText(text);
    if (window)
        window->SetVisible(visible);
}

bool KIVPostProcessor::IsVisible() const
{
    return window && window->IsEffectivelyVisible();
}

Control* KIVPostProcessor::GetItemButton(const String& name) const
{
    const auto found = itemButtons.Find(name);
    return found == itemButtons.end() ? nullptr : found->second.Get();
}

} // namespace VARO
