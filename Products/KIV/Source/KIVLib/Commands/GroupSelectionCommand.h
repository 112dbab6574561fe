#pragma once

#include "Base/BasicArray.h"
#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "KIVLib/Application/BrickConnectSceneControlObserver.h"

namespace VARO {

class BrickGroup;
class BrickGroupControl;

// A command of a group-tree row: combines the building view's selection with the row's
// group (always read from the row's picture). Enabled exactly while the selection holds a
// part; it says nothing about the group. The view's operation records the undo step.
class GroupSelectionCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    GroupSelectionCommand(BrickConnectSceneControl* view, BrickGroupControl* picture);
    ~GroupSelectionCommand() override;

    void FinalRelease() override;
    // Nothing without a view or a group.
    void Do() override;
    void UpdateCommandEnable() override;

    BrickGroupControl* GetPicture() const { return picture.Get(); }

protected:
    virtual void Apply(BrickConnectSceneControl& view, BrickGroup& group,
                       const BasicArray<RefPointer<Part>>& selection) = 0;

private:
    // BrickConnectSceneControlObserver.
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnSelectionEmptyChanged(bool empty) override;

    RefPointer<BrickGroupControl> picture;
};

} // namespace VARO
