/*
 * Draws one bag as a clickable entry and pairs it with a filter built from the same bag. Create
 * makes the skin first, then the control, and only then sets font and text. A click is handed to
 * the observers, which decide what it means.
 */
#include "KIVLib/Palettes/BoxFilterControl.h"

#include "UI/ControlKitServices.h"

namespace VARO {

namespace {

// Ordinary bags stand indented under the brand-filter bags.
constexpr const char* kIndent = "      ";
constexpr int kLeft = 0;
constexpr int kCentre = 2;

} // namespace

BoxFilterControl::BoxFilterControl(ControlManager* owner, const BrickPalette::Bag* filterBag)
    : StretchableToggleControl(owner), filter(new BoxBrickFilter(filterBag)), bag(filterBag)
{
}

BoxFilterControl::~BoxFilterControl()
{
    filter = nullptr;
}

void BoxFilterControl::FinalRelease()
{
    NotifierT<BoxFilterControl, BoxFilterControlObserver>::DetachAllObservers();
    StretchableToggleControl::FinalRelease();
}

bool BoxFilterControl::Create(Texture* skin, const Vector3& horizontalBorders, const Vector3& verticalBorders,
                              Control* parentControl, Control* insertAfter)
{
    if (!CreateStretchable(skin, horizontalBorders, verticalBorders))
        return false;
    // The rectangle starts empty; the entry gets its extent from ResizeToFitText at the end, which
    // therefore has to follow the font and the text.
    if (!Control::Create(parentControl, insertAfter, StyleVisible | StyleEnabled | StyleActive, Rect(), 0,
                         true))
        return false;
    SetTransparent(true);
    Invalidate(false);
    SetTextAlignment(kLeft, kCentre);
    SetTextAlignmentOffsets(kTextInset, 0.0f);
    ControlKitServices* services = ControlKitServices::Get();
    SetFont(services ? services->GetFont(kFontIndex) : nullptr);
    SetText(EntryText());
    ResizeToFitText(0);
    return true;
}

String BoxFilterControl::EntryText() const
{
    if (!bag)
        return String();
    if (bag->brandFilter)
        return bag->name;
    // A brand-filter bag returns its bare name above; any other bag, say "Town", becomes six
    // spaces followed by "Town".
    String text(kIndent);
    text.Append(bag->name);
    return text;
}

void BoxFilterControl::OnMouseClicked(const Vector2& point, int button)
{
    // An observer may drop the last reference to this entry during the notification; the extra one
    // keeps it valid for the base call below.
    const RefPointer<BoxFilterControl> keepAlive(this);
    NotifierT<BoxFilterControl, BoxFilterControlObserver>::Notify(
        &BoxFilterControlObserver::OnBoxFilterClicked, this);
    // Not the toggle's handling: a click never flips an entry.
    Control::OnMouseClicked(point, button);
}

} // namespace VARO
