/*
 * Turns a click on a brick into a pop-up of the palette bricks that match it. Initialize has to
 * run first, because a click does nothing without the chooser. The press stores its position, and
 * the click, which PickTool reports on release, looks up the matches and opens the chooser beside
 * that press. The matcher is a cache of the palette bricks the reference filter accepts; a brand
 * change drops it, and the next attach or click builds it again.
 */
#include "KIVLib/Tools/MaterialTool.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

namespace {

// Where the tools' pop-ups open, relative to the press.
const Vector2 kMaterialToolChooserOffset(-10.0f, -10.0f);

} // namespace

MaterialTool::MaterialTool(bool extraItem, BrickFilter* filter)
    : PickTool(false), referenceFilter(filter), addExtraItem(extraItem)
{
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
    SetCursor(kCursor);
}

MaterialTool::~MaterialTool() = default;

void MaterialTool::FinalRelease()
{
    KIVApplicationObserver::Disconnect();
    // The chooser stays in the control tree; it must not call back into a dead tool.
    if (control)
    {
        control->ForgetTool();
        control->SetVisible(false);
    }
    control = nullptr;
    matcher = nullptr;
    PickTool::FinalRelease();
}

bool MaterialTool::Initialize(Control* sceneControl, ControlManager* controlManager,
                              BrickConnectSceneManager* manager, BrickFilter* chooserFilter)
{
    sceneManager = manager;
    control = Make<MaterialToolControl>(controlManager, manager, this, chooserFilter, kChooserSpare,
                                        kChooserColumns);
    return control->CreateSkin(sceneControl, nullptr);
}

void MaterialTool::OnConnect(BrickConnectSceneControl* view)
{
    PickTool::OnConnect(view);
    if (GetSceneControl())
        GetSceneControl()->ClearSelection();
    // The matcher outlives a detach, so attaching again does not walk the palette unless the brand
    // has changed.
    if (!matcher)
        BuildMatcher();
}

void MaterialTool::BuildMatcher()
{
    // With no palette the matcher is still set, only without bricks, so later clicks do not try to
    // build it again.
    matcher = Make<BrickMatcher>(sceneManager ? sceneManager->GetBrickDatabase() : nullptr);
    ApplicationServices* application = ApplicationServices::Get();
    BrickPalette* palette = application ? application->GetBrickPalette() : nullptr;
    if (!palette)
        return;
    for (auto it = palette->GetBricksBegin(); it != palette->GetBricksEnd(); ++it)
    {
        if (!referenceFilter || referenceFilter->Accepts(it->Get()))
            matcher->Add(it->Get());
    }
}

void MaterialTool::HideChooser()
{
    if (control)
        control->SetVisible(false);
}

void MaterialTool::OnDisconnect(BrickConnectSceneControl* view)
{
    HideChooser();
    PickTool::OnDisconnect(view);
}

void MaterialTool::OnElementsChanged()
{
    PickTool::OnElementsChanged();
    HideChooser();
}

void MaterialTool::OnMousePressed(Control* sender, const Vector2& point, int button)
{
    // OnElementClicked gets no point, so the press is kept here for placing the chooser.
    pressPosition = point;
    PickTool::OnMousePressed(sender, point, button);
}

void MaterialTool::OnElementClicked()
{
    // PickTool clears the pressed element only after this hook returns, so it can still be read
    // here.
    PrimitiveElement* element = GetPressedElement();
    Part* part = element ? element->GetPart() : nullptr;
    Brick* brick = part ? part->GetBrick() : nullptr;
    if (!brick || !control)
        return;
    // A brand change while the tool is attached leaves no matcher.
    if (!matcher)
        BuildMatcher();
    BasicArray<RefPointer<BrickPalette::Brick>> candidates;
    matcher->FindMatches(BrickMatcher::Subject::Of(*brick), candidates);
    control->SetBricks(element, candidates, addExtraItem);
    // A press at (200, 150) gives the position (190, 140).
    control->SetPosition(pressPosition + kMaterialToolChooserOffset);
    control->MoveInsideParent();
}

void MaterialTool::OnBrandChanged(KIVBrands /*brand*/)
{
    matcher = nullptr;
}

} // namespace VARO
