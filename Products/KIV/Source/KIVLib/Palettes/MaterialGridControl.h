#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/Core/MaterialGrid.h"
#include "KIVLib/Palettes/MaterialGridControlObserver.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "UI/ArrayLayoutControl.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/KIVPopUpControl.h"

namespace VARO {

class BrickDatabase;

// The colour chooser pop-up: the colours of a material grid as swatches in up to four
// titled groups (solid, transparent, metallic, legacy). A left click on a swatch picks it
// and closes the pop-up; a press anywhere outside closes it without a choice.
class MaterialGridControl : public KIVPopUpControl,
                            public ControlObserver,
                            public ControlManagerObserver,
                            public NotifierT<MaterialGridControl, MaterialGridControlObserver>
{
public:
    static constexpr float kBorder = 20.0f;
    static constexpr float kGroupSpacing = 30.0f;
    static constexpr u32 kHeaderFont = 14;
    static constexpr float kHeaderHeight = 20.0f;
    static constexpr float kCellSpacing = 10.0f;
    static constexpr float kCellPitch = 44.0f;

    // The database must outlive the pop-up.
    MaterialGridControl(ControlManager* owner, BrickDatabase* brickDatabase);
    ~MaterialGridControl() override;

    void FinalRelease() override;

    bool CreateSkin(Control* parent, Control* afterSibling) override;
    // Rebuilds every group from the grid and adds a spacer of that height at the bottom
    // (none when 0). The selection mark is lost.
    void SetMaterialGrid(const MaterialGrid& grid, unsigned bottomSpacing);
    // Marks that material's swatch and unmarks the previous one; observers are not told.
    void SetSelectedMaterial(u32 materialID);

    ArrayLayoutControl* GetArrayLayout() const { return arrayLayout.Get(); }
    MaterialItemControl* GetSwatch(u32 materialID) const;
    MaterialItemControl* GetSelectedItem() const { return selectedItem; }
    // The group containers in the order shown.
    const BasicArray<RefPointer<Control>>& GetGroupControls() const { return groupControls; }
    // The width of a group matrix for a number of columns.
    static float MatrixWidthFor(u32 columns);

    virtual void OnChildRectangleChanged(Control* control);
    virtual void OnItemClicked(Control* sender, const Vector2& position, int button);
    virtual void OnManagerMousePressedAt(const Vector2& point);

    // The notifications of the bases, routed to the operations above.
    void OnShown() override;
    void OnHidden() override;
    void OnRectangleChanged(Control* control, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnMouseClicked(Control* control, const Vector2& point, int button) override;
    void OnManagerMousePressed(const Vector2& rootPosition, u32 button) override;

    using Grids = NotifierT<MaterialGridControl, MaterialGridControlObserver>;
    using Control::AddObserver;
    using Control::RemoveObserver;
    using Grids::AddObserver;
    using Grids::RemoveObserver;

private:
    void AddGroup(const MaterialGrid::Rows& rows, const char* headerKey);
    RefPointer<Control> CreateCell(u32 materialID, Control* matrix);

    RefPointer<ArrayLayoutControl> arrayLayout;
    BasicMap<u32, MaterialItemControl*> itemsByMaterial;
    Vector2 itemSize{MaterialItemControl::kSide, MaterialItemControl::kSide};
    MaterialItemControl* selectedItem = nullptr;
    BasicArray<RefPointer<Control>> groupControls;
    BrickDatabase* brickDatabase;
};

} // namespace VARO
