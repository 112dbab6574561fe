#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Core/MaterialGrid.h"
#include "KIVLib/Palettes/MaterialGridControl.h"
#include "KIVLib/Palettes/MaterialGridControlObserver.h"
#include "KIVLib/Palettes/MaterialItemControl.h"

namespace VARO {

class BrickConnectSceneControl;

// The paint colour swatch of the editing toolbox: a click opens its own colour grid, and a
// colour chosen there becomes the paint colour and is given to every selected part at once.
class ToolboxMaterialItemControl : public MaterialItemControl, public MaterialGridControlObserver
{
public:
    // The database and the building view must outlive the swatch.
    ToolboxMaterialItemControl(ControlManager* owner, BrickDatabase* brickDatabase,
                               BrickConnectSceneControl* sceneControl);
    ~ToolboxMaterialItemControl() override;

    void FinalRelease() override;

    // Builds the swatch under parent and its pop-up under popUpParent; false without the
    // icon sheet or the pop-up's frame.
    virtual bool Create(Control* popUpParent, Control* parentControl, Control* afterSibling);
    // Fills the pop-up and starts with the first colour of the first section that has one.
    void SetMaterialGrid(const MaterialGrid& grid);
    void SetMaterialID(u32 id) override;
    MaterialGridControl* GetGridPopUp() const { return gridPopUp.Get(); }

    void OnMouseClicked(const Vector2& point, int button) override;
    void OnMaterialSelected(u32 id) override;

private:
    // Where the grid opens, in its parent's coordinates.
    Vector2 GridPlace() const;

    BrickConnectSceneControl* sceneControl;
    RefPointer<MaterialGridControl> gridPopUp;
};

} // namespace VARO
