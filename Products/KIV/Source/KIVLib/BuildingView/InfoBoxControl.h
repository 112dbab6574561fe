#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "UI/RenderControl.h"

#include <functional>

namespace VARO {

class Brick;
class BrickConnectSceneControl;
class BrickDatabase;

// The building screen's one-line information: the number of bricks in the
// model when nothing is selected, the design, name and colours of a single
// selected brick, else the number of selected bricks. It follows the
// building view's selection and every change of its elements.
class InfoBoxControl : public RenderControl, public BrickConnectSceneControlObserver
{
public:
    // The localised text of a key.
    using Localize = std::function<String(const String& key)>;

    InfoBoxControl(ControlManager* owner, BrickDatabase* database);
    ~InfoBoxControl() override;

    void FinalRelease() override;

    // Follows the view (leaving one followed before); the owner places the
    // control in the tree afterwards.
    bool Create(BrickConnectSceneControl* sceneControl);

    void UpdateInfo(const BasicArray<RefPointer<Part>>& selection);
    void Refresh();
    // The text shown.
    const String& GetInfoText() const { return info; }

    // The text for the distinct bricks of a selection and the number of
    // bricks in the scene.
    static String Describe(const BasicArray<RefPointer<Brick>>& selectedBricks, u32 sceneBrickCount,
                           const BrickDatabase* database, const Localize& localize);

    void OnSelectionChanged(const BasicArray<RefPointer<Part>>& selection) override;
    void OnElementsChanged() override;

private:
    RefPointer<BrickDatabase> brickDatabase;
    String info;
};

} // namespace VARO
