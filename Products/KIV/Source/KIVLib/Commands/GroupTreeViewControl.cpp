/*
 * Keeps a row object for each brick group of the followed scene and turns the scene's group
 * hierarchy into positioned controls and connecting lines. A group change drops the rows of
 * removed groups, rebuilds the nested row lists from the scene and then lays everything out again.
 * The map from group to row holds a second reference to each row, which is what lets rows and
 * their folding state survive the clearing of those lists. Layout passes one running y through the
 * whole recursion. Drawing derives the lines from the button positions that layout left behind, so
 * layout has to come first. Clicks on pictures go to the current tool, and cursor changes go to
 * the pictures of all rows.
 */
#include "KIVLib/Commands/GroupTreeViewControl.h"

#include "Connectivity/BrickGroup.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/GroupCommandButtonControl.h"
#include "KIVLib/Commands/UnGroupButtonControl.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlRenderContext.h"
#include "UI/SliderControl.h"

#include <cmath>

namespace VARO {

namespace {

constexpr const char* kDisclosureExpanded = "KIVgraphics01.disclosurebutton.closed";
constexpr const char* kDisclosureCollapsed = "KIVgraphics01.disclosurebutton.open";
constexpr u32 kOrdinaryPointer = 1;

// The result is in the coordinates of the control's parent, so it suits the tree lines only for
// direct children of the panel. Both coordinates are rounded down: a control at x 4 with width 15
// gives 11, not 11.5.
Vector2 CentreOf(const Control& control)
{
    return Vector2(std::floor(control.GetPosition().x + control.GetSize().x * 0.5f),
                   std::floor(control.GetPosition().y + control.GetSize().y * 0.5f));
}

// Compares pointers, not contents, in a linear scan.
bool Contains(const BasicArray<RefPointer<BrickGroup>>& groups, const BrickGroup* group)
{
    for (const RefPointer<BrickGroup>& entry : groups)
        if (entry.Get() == group)
            return true;
    return false;
}

} // namespace

// ---- Rows ----------------------------------------------------------------------------------

GroupTreeViewControl::MyBrickGroupControl::MyBrickGroupControl(ControlManager* owner,
                                                               BrickConnectSceneManager* scenes, Branch* row)
    : BrickGroupControl(owner, scenes), branch(row)
{
}

void GroupTreeViewControl::MyBrickGroupControl::Rebuild()
{
    // Counts refreshes of an existing picture; the first showing of a group is not one of them.
    ++rebuilds;
    RebuildMeshes();
}

GroupTreeViewControl::CollapseGroupButtonControl::CollapseGroupButtonControl(ControlManager* owner,
                                                                             GroupTreeViewControl* tree,
                                                                             Branch* row)
    : ButtonControl(owner), treeView(tree), branch(row)
{
}

void GroupTreeViewControl::CollapseGroupButtonControl::OnMouseClicked(const Vector2& /*point*/, int /*button*/)
{
    if (treeView && branch)
        treeView->ToggleBranch(*branch);
}

GroupTreeViewControl::Branch::~Branch()
{
    // Child rows go first, so those that nothing else holds leave the panel before this row does.
    // A child still held by the panel's map lives on and can be put under another parent.
    children.Clear();
    // Only these two controls hang directly on the panel; the picture and the other buttons are
    // children of the frame and leave with it. Either pointer can be null when creating the row
    // stopped halfway.
    for (Control* control : {static_cast<Control*>(frame.Get()), static_cast<Control*>(disclosureButton.Get())})
        if (control)
            control->SetParent(nullptr, nullptr);
    disclosureButton = nullptr;
    movePartsButton = nullptr;
    addPartsButton = nullptr;
    addSubGroupButton = nullptr;
    ungroupButton = nullptr;
    picture = nullptr;
    frame = nullptr;
}

// ---- The panel -----------------------------------------------------------------------------

GroupTreeViewControl::GroupTreeViewControl(ControlManager* controlManager, BrickConnectSceneManager* scenes)
    : RenderControl(controlManager), sceneManager(scenes)
{
    // Without a scene manager or a view the panel is still made, but it observes nothing.
    BrickConnectSceneControl* view = sceneManager ? sceneManager->GetSceneControl() : nullptr;
    if (view && view->GetScene())
        SceneObserver::Connect(view->GetScene());
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    SetEnable(true);
    SetVisible(true);
    SetActive(true);
}

GroupTreeViewControl::~GroupTreeViewControl()
{
    // Once the map is empty, the tree holds this object's last references, so clearing it takes
    // the rows down from the roots, each row letting go of its children first.
    branchMap.Clear();
    branches.Clear();
}

bool GroupTreeViewControl::OnCreate()
{
    if (!RenderControl::OnCreate())
        return false;
    // A render control without an image would fill its rectangle.
    SetTransparent(true);
    Invalidate(false);
    return true;
}

void GroupTreeViewControl::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    // Each Disconnect is expected to shorten the subject list, so the loop takes the last entry
    // until none is left instead of iterating over a list that changes under it.
    while (!SliderControlObserver::GetSubjects().IsEmpty())
        SliderControlObserver::Disconnect(SliderControlObserver::GetSubjects().GetLast());
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    BricksControlItemPressedNotifier::FinalRelease();
    SceneObserver::Disconnect();
    RenderControl::FinalRelease();
}

void GroupTreeViewControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // Layout ends by fitting the panel to its children, which can change the rectangle and lead
    // back here. The flag stops that from starting a second layout inside the first.
    if (!layoutRunning)
        LayoutAll();
    RenderControl::OnRectangleChanged(oldPosition, oldSize);
}

void GroupTreeViewControl::Draw(ControlRenderContext& context)
{
    RenderControl::Draw(context);
    // The lines are worked out afresh on each draw from the current button positions, so nothing
    // has to be updated when rows move or fold.
    BasicArray<Line> lines;
    CollectBranchLines(lines);
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    for (const Line& line : lines)
        context.DrawLine(line.first, line.second, black, false);
}

void GroupTreeViewControl::ConnectSlider(SliderControl* slider)
{
    if (!slider)
        return;
    SliderControlObserver::Connect(slider);
    // Takes over the slider's present value at once; otherwise the zoom would not match until the
    // slider first moved.
    ApplyZoom(slider->GetValue());
}

void GroupTreeViewControl::OnValueChanged(SliderControl* /*slider*/, float value, float /*oldValue*/)
{
    ApplyZoom(value);
}

void GroupTreeViewControl::ApplyZoom(float value)
{
    // A slider value of 150 gives a scale of 1.5 in both directions.
    SetScale(Vector2(value / 100.0f, value / 100.0f));
}

GroupTreeViewControl::Branch* GroupTreeViewControl::FindBranch(BrickGroup* group) const
{
    const RefPointer<Branch>* found = branchMap.Lookup(group);
    return found ? found->Get() : nullptr;
}

// ---- Rebuilding ----------------------------------------------------------------------------

void GroupTreeViewControl::OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& /*added*/,
                                                const BasicArray<RefPointer<BrickGroup>>& changed,
                                                const BasicArray<RefPointer<BrickGroup>>& /*topLevelChanged*/,
                                                const BasicArray<RefPointer<BrickGroup>>& removed)
{
    // Must precede the rebuild: while the map holds a row, clearing the lists does not destroy it.
    // Added groups need no handling of their own, because a group without a map entry gets a new
    // row.
    for (const RefPointer<BrickGroup>& group : removed)
        branchMap.Erase(group.Get());
    Scene* scene = SceneObserver::GetSubject();
    if (scene)
        BuildBranches(branches, nullptr, scene->GetGroups(), changed);
    else
        branches.Clear();
    LayoutAll();
}

// Refills one level of rows in the order of the scene's groups and recurses for the sub-groups.
// The result tells the caller whether a reused row on this level refreshed its picture, so that
// the parent's picture can follow. With A holding B and B holding C, all with existing rows, a
// change listed for C alone refreshes C, then B, then A.
bool GroupTreeViewControl::BuildBranches(BasicArray<RefPointer<Branch>>& rows, Branch* parentRow,
                                         const BasicArray<RefPointer<BrickGroup>>& groups,
                                         const BasicArray<RefPointer<BrickGroup>>& changed)
{
    // Reused rows survive this because the map still refers to them; their folding state stays
    // with them.
    rows.Clear();
    bool rebuilt = false;
    for (const RefPointer<BrickGroup>& group : groups)
    {
        if (!group)
            continue;
        RefPointer<Branch> row(FindBranch(group.Get()));
        const bool existing = row != nullptr;
        if (!existing)
            row = CreateBranch(group.Get());
        // A row that could not be made whole is left out, with the groups below it.
        if (!row)
            continue;
        // Set on reused rows too, since a group may have moved to another parent since the last
        // build.
        row->parent = parentRow;
        rows.Append(row);
        const bool childRebuilt = BuildBranches(row->children, row.Get(), group->GetGroups(), changed);
        // A picture shows its sub-groups' bricks too.
        if (existing && (childRebuilt || Contains(changed, group.Get())))
        {
            row->picture->Rebuild();
            rebuilt = true;
        }
    }
    return rebuilt;
}

// Builds the frame first, then the picture inside it, then the buttons, which need both. A failure
// at any step returns null, and the row's destructor detaches what was already made.
RefPointer<GroupTreeViewControl::Branch> GroupTreeViewControl::CreateBranch(BrickGroup* group)
{
    constexpr u32 kShown = StyleVisible | StyleEnabled | StyleActive;
    const RefPointer<Branch> row = Make<Branch>();
    row->frame = Make<RenderControl>(GetManager());
    if (!row->frame->OnCreate() || !row->frame->Create(this, nullptr, kShown, Rect(), 0, false))
        return nullptr;
    row->frame->SetImageByName(String("KIVgraphics01.groupbox"));

    row->picture = Make<MyBrickGroupControl>(GetManager(), sceneManager, row.Get());
    row->picture->SetBrickGroup(group, -0.800467f, 0.765663f);
    if (!row->picture->Create(row->frame.Get(), nullptr, kShown, Rect(Vector2(58.0f, 12.0f), Vector2(99.0f, 98.0f)), 0, false))
        return nullptr;
    row->picture->SetInteractionFlags(row->picture->GetInteractionFlags() & ~InteractionResizeToImage);
    row->picture->SetBufferClearColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    row->picture->SetBufferFormat(2, 1, Vector2(1.0f, 1.0f));
    row->picture->SetBuffered(true);
    // Clicks on the picture reach the panel's OnMouseClicked with the picture as sender.
    ControlObserver::Connect(row->picture.Get());

    if (!CreateRowButtons(*row))
        return nullptr;
    // Entered only once the row is complete, so FindBranch cannot return a partial row and the
    // next group change tries a failed one again.
    branchMap[group] = row;
    return row;
}

namespace {

// Creates the button on its base image at the position.
bool PlaceRowButton(ButtonControl& button, Control* parent, const char* image, const Vector2& position)
{
    constexpr u32 kShown = Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
    if (!button.Create(parent, nullptr, kShown, Rect(position, Vector2()), Control::InteractionMouse, true))
        return false;
    button.SetStateImages(String(image));
    button.SetPosition(position);
    return true;
}

void AddTooltip(Control& button, const LocalizedString& shortText, const LocalizedString& extendedText)
{
    KIVControlMaking::CreateExtendedTextTooltip(&button, shortText.GetText(), extendedText.GetText());
}

} // namespace

// The picture must exist already, because the four command buttons are handed it rather than the
// group. The disclosure button is placed on the panel instead of the frame, since it sits outside
// the box; its position stays zero until layout sets it. Its starting image matches a new row,
// which is open.
bool GroupTreeViewControl::CreateRowButtons(Branch& row)
{
    ControlManager* controls = GetManager();
    Control* frame = row.frame.Get();
    BrickGroupControl* picture = row.picture.Get();
    row.ungroupButton = Make<UnGroupButtonControl>(sceneManager, controls, picture);
    row.addSubGroupButton = Make<AddSubGroupButtonControl>(sceneManager, controls, picture);
    row.addPartsButton = Make<AddPartsToGroupButtonControl>(sceneManager, controls, picture);
    row.movePartsButton = Make<MovePartsToParentGroupButtonControl>(sceneManager, controls, picture);
    row.disclosureButton = Make<CollapseGroupButtonControl>(controls, this, &row);
    if (!PlaceRowButton(*row.ungroupButton, frame, "KIVgraphics01.deletebutton", Vector2(153.0f, 5.0f)) ||
        !PlaceRowButton(*row.addSubGroupButton, frame, "IconGeneral.createsubgroupbutton", Vector2(12.0f, 85.0f)) ||
        !PlaceRowButton(*row.addPartsButton, frame, "IconGeneral.addbricksbutton", Vector2(7.0f, 3.0f)) ||
        !PlaceRowButton(*row.movePartsButton, frame, "IconGeneral.removebricksbutton", Vector2(7.0f, 44.0f)) ||
        !PlaceRowButton(*row.disclosureButton, this, kDisclosureExpanded, Vector2()))
        return false;
    AddTooltip(*row.addSubGroupButton, LocalizedString(String("CREATESUBGROUPTOOLTIP")),
               LocalizedString(String("CREATESUBGROUPTOOLTIPEXTENDED")));
    AddTooltip(*row.addPartsButton, LocalizedString(String("ADDTOGROUPTOOLTIP")),
               LocalizedString(String("ADDTOGROUPTOOLTIPEXTENDED")));
    AddTooltip(*row.movePartsButton, LocalizedString(String("REMOVEFROMGROUPTOOLTIP")),
               LocalizedString(String("REMOVEFROMGROUPTOOLTIPEXTENDED")));
    return true;
}

// ---- Layout and lines ----------------------------------------------------------------------

void GroupTreeViewControl::ToggleBranch(Branch& branch)
{
    branch.collapsed = !branch.collapsed;
    // The ".closed" picture belongs to the open row.
    branch.disclosureButton->SetStateImages(String(branch.collapsed ? kDisclosureCollapsed : kDisclosureExpanded));
    LayoutAll();
}

void GroupTreeViewControl::LayoutAll()
{
    layoutRunning = true;
    float y = 0.0f;
    // The y value is passed by reference through all levels, so each row starts below the last
    // visible row before it, however deep that one was.
    LayoutBranches(branches, 0.0f, y, false);
    layoutRunning = false;
}

// Places rows depth first, each parent directly above its children. Suppose the frames are 100
// high and the disclosure buttons 20 by 20. The first root has its button at (0, 40) and its frame
// at (20, 0), and y moves on to 102. Its first child, indented by 40, has its button at (40, 142)
// and its frame at (60, 102).
void GroupTreeViewControl::LayoutBranches(const BasicArray<RefPointer<Branch>>& rows, float x, float& y,
                                          bool hidden)
{
    for (const RefPointer<Branch>& row : rows)
    {
        Control& frame = *row->frame;
        Control& disclosure = *row->disclosureButton;
        if (hidden)
        {
            // Hidden rows are also detached from the panel, so they are no longer among the
            // children it is fitted to. The row's own references keep the controls alive until it
            // is shown again.
            for (Control* control : {&frame, &disclosure})
            {
                control->SetVisible(false);
                control->SetParent(nullptr, nullptr);
            }
            // Passes true whatever the row's own folding state is, and leaves y alone so that
            // hidden rows take no space. The collapsed flags below stay untouched, so reopening an
            // ancestor brings back the earlier folding.
            LayoutBranches(row->children, x + kIndent, y, true);
            continue;
        }
        frame.SetVisible(true);
        frame.SetParent(this, this);
        // A leaf's button is invisible but is still positioned below, because the line to the leaf
        // is computed from it.
        disclosure.SetVisible(!row->children.IsEmpty());
        disclosure.SetParent(this, this);
        frame.SetPosition(Vector2(x + disclosure.GetSize().x, y));
        disclosure.SetPosition(
            Vector2(x, y + frame.GetSize().y * 0.5f - disclosure.GetSize().y * 0.5f));
        // Above the boxes.
        disclosure.MoveAfterSibling(nullptr);
        y += frame.GetSize().y + kRowGap;
        // Children of a folded row are still visited, so that they get hidden.
        LayoutBranches(row->children, x + kIndent, y, row->collapsed);
    }
    FitToChildren(true, true, true, true);
}

void GroupTreeViewControl::CollectBranchLines(BasicArray<Line>& lines) const
{
    // Rows under a folded one are detached and have no current position, so they must not
    // contribute lines.
    for (const RefPointer<Branch>& row : branches)
        if (!row->collapsed)
            CollectChildLines(*row, lines);
}

// Adds two lines per child and continues each vertical where the previous one ended, so the pieces
// join into one trunk. With a parent button centred at (10, 50) and an only child that is a leaf,
// its button 20 wide and centred at (50, 152), the lines run from (10, 50) to (10, 152) and from
// there to (60, 152).
void GroupTreeViewControl::CollectChildLines(const Branch& parentRow, BasicArray<Line>& lines) const
{
    const Vector2 start = CentreOf(*parentRow.disclosureButton);
    float startY = start.y;
    for (const RefPointer<Branch>& child : parentRow.children)
    {
        Vector2 end = CentreOf(*child->disclosureButton);
        // A leaf shows no disclosure button: the line reaches on to its box.
        if (child->children.IsEmpty())
            end.x += child->disclosureButton->GetSize().x * 0.5f;
        lines.Append(Line{Vector2(start.x, startY), Vector2(start.x, end.y)});
        lines.Append(Line{Vector2(start.x, end.y), end});
        startY = end.y;
        if (!child->collapsed)
            CollectChildLines(*child, lines);
    }
}

// ---- Events --------------------------------------------------------------------------------

void GroupTreeViewControl::OnMouseClicked(Control* sender, const Vector2& /*point*/, int button)
{
    if (button != 0)
        return;
    // Other kinds of sender fail the cast and are ignored, as is a picture without a group.
    auto* picture = dynamic_cast<MyBrickGroupControl*>(sender);
    if (!picture || !picture->GetBrickGroup() || !sceneManager || !sceneManager->GetSceneControl())
        return;
    BasicArray<RefPointer<Part>> parts;
    picture->GetBrickGroup()->CollectParts(parts);
    if (BrickConnectSceneControlTool* tool = sceneManager->GetCurrentTool())
        tool->ApplyToParts(parts);
}

void GroupTreeViewControl::OnCursorChanged(u32 cursor, bool flag)
{
    // A false flag puts the ordinary pointer back, whatever cursor value came with it.
    SetCursorOfPictures(branches, flag ? cursor : kOrdinaryPointer);
}

// Folded rows are included, so their pictures already have the right pointer when they are opened
// again.
void GroupTreeViewControl::SetCursorOfPictures(const BasicArray<RefPointer<Branch>>& rows, u32 shape)
{
    for (const RefPointer<Branch>& row : rows)
    {
        row->picture->SetCursorShape(shape, true);
        SetCursorOfPictures(row->children, shape);
    }
}

} // namespace VARO
