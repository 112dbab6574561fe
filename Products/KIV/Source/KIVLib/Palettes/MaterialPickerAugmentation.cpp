/*
 * Opens a panel of colour variants over a palette item once the mouse has rested there long
 * enough. The constructor makes the mark and attaches to the item, but nothing happens until
 * SetEnabled turns it on. OnMouseEnter then notes the time and connects to the manager's updates,
 * Update checks the wait on each tick, and StopTiming ends it on leaving, disabling or opening.
 */
#include "KIVLib/Palettes/MaterialPickerAugmentation.h"

#include "Base/Clock.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteAnchors.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "KIVLib/Palettes/PalettePreviewLook.h"
#include "UI/ControlManager.h"
#include "UI/RenderControl.h"

namespace VARO {

namespace {

const Vector2 kMarkTopLeft(406.0f, 175.0f);

s64 Now()
{
    return static_cast<s64>(Clock::NowMilliseconds());
}

} // namespace

const String& MaterialPickerAugmentation::Name()
{
    static const String name("Material picker");
    return name;
}

MaterialPickerAugmentation::MaterialPickerAugmentation(PaletteMaterialControl* variantPanel, Control* item,
                                                       Texture* markTexture)
    : ControlAugmentationControlObserver(Name()), panel(variantPanel)
{
    if (item)
        MakeMark(item, markTexture);
    Attach(item, Name());
}

MaterialPickerAugmentation::~MaterialPickerAugmentation()
{
    mark = nullptr;
    panel = nullptr;
}

void MaterialPickerAugmentation::FinalRelease()
{
    // Ends the updates before the base lets go, so that no tick arrives during the release.
    StopTiming();
    ControlAugmentationControlObserver::FinalRelease();
}

void MaterialPickerAugmentation::MakeMark(Control* item, Texture* markTexture)
{
    mark = Make<RenderControl>(item->GetManager());
    // Created hidden to match enabled, which starts as false; SetEnabled shows it.
    if (!mark->OnCreate() || !mark->Create(item, nullptr, kPaletteHiddenStyle, Rect(), 0, false))
        return;
    mark->SetPositionAnchors(kPaletteTopRightAnchors, kPaletteTopRightAnchors, 0.0f, -2.0f, nullptr);
    const Rect region(kMarkTopLeft, kMarkSide, kMarkSide);
    if (markTexture)
        mark->SetImage(markTexture, &region);
    mark->SetSize(Vector2(kMarkSide, kMarkSide));
}

void MaterialPickerAugmentation::SetEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    if (mark)
        mark->SetVisible(on);
    if (!on)
        StopTiming();
}

bool MaterialPickerAugmentation::Attach(Control* target, const String& augmentationName)
{
    if (!dynamic_cast<BricksControl*>(target))
        return false;
    // For the item it already belongs to, the base attachment is skipped; the observer connection
    // is made and any running wait is dropped.
    if (target != GetControl() && !ControlAugmentationControlObserver::Attach(target, augmentationName))
        return false;
    ControlObserver::Connect(target);
    StopTiming();
    return true;
}

void MaterialPickerAugmentation::StopTiming()
{
    UpdateObserver::Disconnect();
}

void MaterialPickerAugmentation::OnMouseEnter(Control* sender, const Vector2& /*point*/)
{
    if (!enabled || !sender)
        return;
    UpdateObserver::Connect(sender->GetManager());
    hoverStart = Now();
}

void MaterialPickerAugmentation::OnMouseLeave(Control* /*sender*/, const Vector2& /*point*/)
{
    StopTiming();
}

void MaterialPickerAugmentation::Update()
{
    const s64 now = Now();
    Control* item = GetControl();
    // Pressing or dragging keeps the panel closed and restarts the wait.
    if (item && item->GetPressedButtons() != 0)
    {
        hoverStart = now;
        return;
    }
    // The wait must be exceeded: at exactly 500 milliseconds the panel stays closed, at 501 it
    // opens.
    if (now - hoverStart <= openDelay)
        return;
    // Disconnecting or opening the panel may drop the last other reference to this object; this
    // one holds it until the method returns.
    const RefPointer<MaterialPickerAugmentation> keepAlive(this);
    // Stopped before opening, so one rest opens the panel once and the next opening needs a new
    // mouse enter.
    StopTiming();
    OpenPanel();
}

void MaterialPickerAugmentation::OpenPanel()
{
    auto* item = dynamic_cast<BricksControl*>(GetControl());
    if (!item || !panel || item->GetBricks().IsEmpty())
        return;
    // The panel is positioned relative to its own parent, so the item's top left corner is
    // converted to that parent's coordinates.
    const Vector2 corner = item->ConvertPointTo(panel->GetParent(), Vector2(0.0f, 0.0f));
    const auto* brick = dynamic_cast<const BrickPalette::Brick*>(item->GetFirstBrick());
    const Vector2 rotation = item->GetViewAngles();
    panel->ShowBricksOfDesign(brick, &rotation);
    // Positioned after it is filled, so that MoveInsideParent works with the size the new bricks
    // give the panel.
    panel->SetPosition(corner);
    panel->MoveInsideParent();
}

} // namespace VARO
