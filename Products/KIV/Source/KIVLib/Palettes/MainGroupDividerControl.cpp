/*
 * Draws the toggle that heads a main group, using a picture looked up by the group's name and two
 * small marks of which one is shown at a time. Create builds the control, loads the picture, makes
 * both marks and last fills the state descriptions, which need the loaded picture. After that the
 * toggle notifications only swap the visibility of the marks.
 */
#include "KIVLib/Palettes/MainGroupDividerControl.h"

#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

constexpr const char* kDefaultPicture = "Graphics/EditScreen/DefaultDivider.png";
constexpr const char* kMarkPicture = "Graphics/EditScreen/EditMode_Final.png";
const Vector2 kOnMark(405.0f, 205.0f);
const Vector2 kOffMark(405.0f, 223.0f);
// Bottom-right corner on both axes, in the packed codes of SetPositionAnchors.
constexpr u32 kBottomRight = 0x33;

} // namespace

MainGroupDividerControl::MainGroupDividerControl(ControlManager* owner) : ToggleControl(owner) {}

MainGroupDividerControl::~MainGroupDividerControl()
{
    onIcon = nullptr;
    offIcon = nullptr;
    picture = nullptr;
}

void MainGroupDividerControl::NotifyToggledOn()
{
    // The base class handles the change first. The marks are tested because they are null until
    // Create has made them.
    ToggleControl::NotifyToggledOn();
    if (offIcon)
        offIcon->SetVisible(false);
    if (onIcon)
        onIcon->SetVisible(true);
}

void MainGroupDividerControl::NotifyToggledOff()
{
    ToggleControl::NotifyToggledOff();
    if (offIcon)
        offIcon->SetVisible(true);
    if (onIcon)
        onIcon->SetVisible(false);
}

bool MainGroupDividerControl::Create(Control* parentControl, u32 mainGroupId, BrickDatabase* database)
{
    // The number becomes the name in decimal, so group 12 looks for MainGroupDividers/12.png.
    String name;
    name.Append(mainGroupId);
    return Create(parentControl, name, database);
}

bool MainGroupDividerControl::Create(Control* parentControl, const String& mainGroupName,
                                     BrickDatabase* database)
{
    if (!ToggleControl::OnCreate())
        return false;
    if (!Control::Create(parentControl, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(),
                         InteractionMouse, false))
        return false;
    // Pictures never resize the divider: its size is the palette's cell.
    SetInteractionFlags(GetInteractionFlags() & ~InteractionResizeToImage);
    SetBufferClearColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    LoadPicture(mainGroupName, database);
    // LoadPicture has already tried the default picture, so null here means that neither could be
    // loaded.
    if (!picture)
        return false;
    const RefPointer<Texture> marks = LoadSkinPicture(kMarkPicture, GetManager());
    if (!marks)
        return false;
    // The off mark starts visible and the on mark hidden, to match a divider that has not been
    // toggled yet.
    if (!MakeIcon(onIcon, marks.Get(), kOnMark, false) || !MakeIcon(offIcon, marks.Get(), kOffMark, true))
        return false;
    FillStateDescriptions();
    return true;
}

void MainGroupDividerControl::LoadPicture(const String& mainGroupName, BrickDatabase* database)
{
    String path("MainGroupDividers/");
    path.Append(mainGroupName);
    path.Append(".png");
    // Without a database or its directory the group's own picture is not tried; the message is
    // traced and the default is used.
    Directory* folder = database ? database->GetDirectory() : nullptr;
    if (folder)
        picture = KIVResources::LoadTextureFromDirectory(folder, path,
                                                         RenderControlManager::RenderOf(GetManager()));
    if (picture)
        return;
    String diagnostic("Maingroup divider graphics missing for maingroup: ");
    diagnostic.Append(mainGroupName);
    TraceVerbose(diagnostic);
    picture = LoadSkinPicture(kDefaultPicture, GetManager());
}

bool MainGroupDividerControl::MakeIcon(RefPointer<RenderControl>& icon, Texture* marks,
                                       const Vector2& markTopLeft, bool visible)
{
    // The member is set before creation is known to work, so after a failure it may hold an
    // unfinished icon, which goes when the divider is released.
    icon = Make<RenderControl>(GetManager());
    if (!icon->OnCreate())
        return false;
    const u32 style = (visible ? StyleVisible : 0) | StyleEnabled | StyleActive;
    if (!icon->Create(this, nullptr, style, Rect(), 0, true))
        return false;
    // Both marks come from one shared sheet. The off mark lies 18 pixels below the on mark, which
    // clears the 14 pixel height of the region cut out here.
    const Rect region(markTopLeft, kMarkSize, kMarkSize);
    icon->SetImage(marks, &region);
    icon->SetSize(Vector2(kMarkSize, kMarkSize));
    icon->SetPositionAnchors(kBottomRight, kBottomRight, kMarkInset, kMarkInset, nullptr);
    return true;
}

void MainGroupDividerControl::FillStateDescriptions()
{
    // The toggled half repeats the untoggled half: only the mark tells the position.
    const Vector2 cells[StateCount] = {Vector2(0.0f, 0.0f), Vector2(kCellSize, 0.0f),
                                       Vector2(0.0f, kCellSize), Vector2(kCellSize, kCellSize)};
    for (u32 index = 0; index < ToggleDescriptionCount; ++index)
    {
        StateDescription description;
        description.texture = picture;
        // The remainder folds the toggled descriptions onto the four cells: index 5 gives 5 % 4 =
        // 1 and so the cell at (64, 0), the same as index 1.
        description.imageRect = Rect(cells[index % StateCount], kCellSize, kCellSize);
        description.transparent = false;
        SetStateDescription(static_cast<int>(index), description);
    }
}

} // namespace VARO
