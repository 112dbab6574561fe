#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Connectivity/SceneObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Commands/GroupSelectionCommand.h"
#include "KIVLib/Palettes/BrickGroupControl.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"
#include "UI/ButtonControl.h"
#include "UI/ControlObserver.h"
#include "UI/RenderControl.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

class BrickConnectSceneManager;
class BrickGroup;
class UnGroupButtonControl;
template <class CommandType> class GroupCommandButtonControl;

// The edit mode's panel of the model's brick groups as a tree: one row per group (a box with
// the group's 3D picture and four buttons, and a disclosure button left of it that folds the
// sub-group rows away), sub-group rows indented under their parent's and joined to it by
// tree lines. It follows the scene it was handed at construction, reusing the rows of groups
// that still exist, so folding survives. A left click on a row's picture hands every part of
// the group, sub-groups included, to the current tool.
class GroupTreeViewControl : public RenderControl,
                             public SceneObserver,
                             public BricksControlItemPressedNotifier,
                             public ControlObserver,
                             public SliderControlObserver,
                             public BrickConnectSceneControlObserver
{
public:
    static constexpr float kIndent = 40.0f;
    static constexpr float kRowGap = 2.0f;

    class Branch;

    // A row's picture, pointing back to its row.
    class MyBrickGroupControl : public BrickGroupControl
    {
    public:
        MyBrickGroupControl(ControlManager* owner, BrickConnectSceneManager* sceneManager, Branch* row);

        Branch* GetBranch() const { return branch; }
        // Drops the meshes so the picture shows the group as it is now.
        void Rebuild();
        u32 GetRebuildCount() const { return rebuilds; }

    private:
        Branch* branch;
        u32 rebuilds = 0;
    };

    // The button left of a row that folds its sub-rows in or out.
    class CollapseGroupButtonControl : public ButtonControl
    {
    public:
        CollapseGroupButtonControl(ControlManager* owner, GroupTreeViewControl* tree, Branch* row);
        // Any mouse button folds.
        void OnMouseClicked(const Vector2& point, int button) override;

    private:
        GroupTreeViewControl* treeView;
        Branch* branch;
    };

    // One row. Holds its controls; a discarded row leaves the panel.
    class Branch : public virtual Object
    {
    public:
        ~Branch() override;

        RefPointer<RenderControl> frame;
        RefPointer<MyBrickGroupControl> picture;
        RefPointer<UnGroupButtonControl> ungroupButton;
        RefPointer<GroupCommandButtonControl<AddSubGroupCommand>> addSubGroupButton;
        RefPointer<GroupCommandButtonControl<AddPartsToGroupCommand>> addPartsButton;
        RefPointer<GroupCommandButtonControl<MovePartsToParentGroupCommand>> movePartsButton;
        RefPointer<CollapseGroupButtonControl> disclosureButton;
        Branch* parent = nullptr;
        BasicArray<RefPointer<Branch>> children;
        bool collapsed = false;
    };

    // A line of the tree, in the panel's coordinates.
    using Line = Pair<Vector2, Vector2>;

    // The scene manager must serve a building view now: its scene is the one followed.
    GroupTreeViewControl(ControlManager* controlManager, BrickConnectSceneManager* sceneManager);
    ~GroupTreeViewControl() override;

    bool OnCreate() override;
    void FinalRelease() override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void Draw(ControlRenderContext& context) override;

    // Zooms with the slider: a value of 100 is the natural size.
    void ConnectSlider(SliderControl* slider);

    const BasicArray<RefPointer<Branch>>& GetBranches() const { return branches; }
    // Null when the group has no row.
    Branch* FindBranch(BrickGroup* group) const;
    // The tree lines as Draw draws them: for each child of an open row, a vertical line from
    // the parent's disclosure centre down to the child's level, then a horizontal one to it.
    void CollectBranchLines(BasicArray<Line>& lines) const;
    // Folds the row in or out and lays the rows out again.
    void ToggleBranch(Branch& branch);

    // The observers' events.
    using Control::AddObserver;
    using Control::RemoveObserver;
    using BricksControlItemPressedNotifier::AddObserver;
    using BricksControlItemPressedNotifier::RemoveObserver;
    using Control::OnMouseClicked;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& added,
                              const BasicArray<RefPointer<BrickGroup>>& changed,
                              const BasicArray<RefPointer<BrickGroup>>& topLevelChanged,
                              const BasicArray<RefPointer<BrickGroup>>& removed) override;
    void OnValueChanged(SliderControl* slider, float value, float oldValue) override;
    void OnCursorChanged(u32 cursor, bool flag) override;

private:
    bool BuildBranches(BasicArray<RefPointer<Branch>>& rows, Branch* parentRow,
                       const BasicArray<RefPointer<BrickGroup>>& groups,
                       const BasicArray<RefPointer<BrickGroup>>& changed);
    RefPointer<Branch> CreateBranch(BrickGroup* group);
    bool CreateRowButtons(Branch& row);
    void LayoutAll();
    void LayoutBranches(const BasicArray<RefPointer<Branch>>& rows, float x, float& y, bool hidden);
    void CollectChildLines(const Branch& parentRow, BasicArray<Line>& lines) const;
    void SetCursorOfPictures(const BasicArray<RefPointer<Branch>>& rows, u32 shape);
    void ApplyZoom(float value);

    BrickConnectSceneManager* sceneManager;
    BasicArray<RefPointer<Branch>> branches;
    BasicMap<BrickGroup*, RefPointer<Branch>> branchMap;
    bool layoutRunning = false;
};

} // namespace VARO
