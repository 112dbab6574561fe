/*
 * Keeps one line of text in step with the building view's selection. Selection and element changes
 * both end in UpdateInfo, which reduces the selected parts to their bricks, has Describe word the
 * text for none, one or several, then sets it and fits the control to it. Create connects to the
 * view but writes no text; that comes with the first change or a call to Refresh.
 */
#include "KIVLib/BuildingView/InfoBoxControl.h"

#include "Base/BasicSet.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

// Each %s takes the value; a text without one comes back unchanged.
String Fill(const String& text, const String& value)
{
    String filled(text);
    filled.ReplaceAll(String("%s"), value);
    return filled;
}

String Number(u32 value)
{
    String text;
    text.Append(value);
    return text;
}

String LocalizedText(const String& key)
{
    return LocalizedString(key).GetText();
}

} // namespace

InfoBoxControl::InfoBoxControl(ControlManager* owner, BrickDatabase* database)
    : RenderControl(owner), brickDatabase(database)
{
}

InfoBoxControl::~InfoBoxControl() = default;

void InfoBoxControl::FinalRelease()
{
    // Leaves the view before the base class releases, so that no change is reported to a control
    // on its way out.
    BrickConnectSceneControlObserver::Disconnect();
    RenderControl::FinalRelease();
}

bool InfoBoxControl::Create(BrickConnectSceneControl* sceneControl)
{
    BrickConnectSceneControlObserver::Connect(sceneControl);
    SetTransparent(true);
    return true;
}

String InfoBoxControl::Describe(const BasicArray<RefPointer<Brick>>& selectedBricks, u32 sceneBrickCount,
                                const BrickDatabase* database, const Localize& localize)
{
    const u32 count = selectedBricks.GetSize();
    if (count == 0)
        return Fill(localize(String("TOTAL BRICKS INFO")), Number(sceneBrickCount));
    if (count > 1)
        return Fill(localize(String("SELECTED BRICKS INFO")), Number(count));

    Brick& brick = *selectedBricks[0];
    const u32 designID = brick.GetDesignID();
    const String name = database ? database->GetDesignName(designID) : String();
    // The set lists a colour once however many parts or surfaces use it: materials 5, 5 and 12
    // give two entries, each the number, a dash and the text of its key, such as Material12.
    BasicSet<u32> colours;
    for (const RefPointer<Part>& part : brick.GetParts())
    {
        // A surface's 0 stands for the part's main material, which is the colour shown.
        for (u32 i = 0; i < part->GetNumberOfMaterials(); ++i)
            colours.Insert(part->GetMaterial(i));
    }
    String list;
    for (u32 colour : colours)
    {
        if (!list.IsEmpty())
            list += ", ";
        list.Append(colour);
        list += " - ";
        String key("Material");
        key.Append(colour);
        list += localize(key);
    }
    String text = Fill(localize(String("SELECTED BRICK ID INFO")), Number(designID));
    text += " ";
    text += Fill(localize(String("SELECTED BRICK NAME INFO")), name);
    text += " ";
    text += Fill(localize(String("SELECTED BRICK COLOR INFO")), list);
    return text;
}

void InfoBoxControl::UpdateInfo(const BasicArray<RefPointer<Part>>& selection)
{
    auto* view = BrickConnectSceneControlObserver::GetSubject();
    BasicArray<Part*> parts;
    for (const RefPointer<Part>& part : selection)
        parts.Append(part.Get());
    BasicArray<RefPointer<Brick>> bricks;
    // The text counts bricks, not parts, so two selected parts of the same brick read as a single
    // brick.
    Scene::CollectBricksOfParts(parts, bricks);
    Scene* scene = view ? view->GetScene() : nullptr;
    const u32 total = scene ? scene->GetBricks().GetSize() : 0;
    info = Describe(bricks, total, brickDatabase.Get(), &LocalizedText);
    SetText(info);
    ResizeToFitText(0);
}

void InfoBoxControl::Refresh()
{
    if (auto* view = BrickConnectSceneControlObserver::GetSubject())
        UpdateInfo(view->GetSelection());
}

void InfoBoxControl::OnSelectionChanged(const BasicArray<RefPointer<Part>>& selection)
{
    UpdateInfo(selection);
}

void InfoBoxControl::OnElementsChanged()
{
    Refresh();
}

} // namespace VARO
