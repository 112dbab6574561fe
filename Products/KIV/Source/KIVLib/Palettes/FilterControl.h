#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/BrickFilter.h"
#include "UI/ButtonControl.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/KIVPopUpControl.h"
#include "UI/MatrixLayoutControl.h"

namespace VARO {

class FilterControlManager;

// The pop-up list from which the user picks the bag the brick palette shows: one entry per
// bag in a matrix, and below them a button that takes the bag filter off again. It closes
// after a choice, when the mouse leaves it after having been inside, and on a press outside.
class FilterControl : public KIVPopUpControl, public ControlObserver, public ControlManagerObserver
{
public:
    static constexpr float kMargin = 15.0f;
    static constexpr float kButtonWidth = 130.0f;
    static constexpr float kButtonHeight = 55.0f;

    // The manager is not counted; it must outlive the pop-up.
    FilterControl(ControlManager* owner, FilterControlManager* filterManager);
    ~FilterControl() override;

    void FinalRelease() override;
    void OnShown() override;
    void OnHidden() override;

    bool CreateSkin(Control* parentControl, Control* insertAfter) override;
    // A cell width of (nearly) 0 makes every cell as wide as the matrix. Null items are skipped.
    void SetFilterItems(const BasicArray<RefPointer<Control>>& items, const Vector2& cellSize);
    // Applies the item's filter as if the user had chosen it; other controls are ignored.
    void SelectFilterItem(Control* item);

    virtual void OnItemClicked(Control* sender, int button);
    virtual void OnMouseEnteredControl(Control* control);
    virtual void OnManagerMouseDown(const Vector2& point);

    ButtonControl* GetRemoveButton() const { return removeButton.Get(); }
    MatrixLayoutControl* GetMatrix() const { return matrix.Get(); }

    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnManagerMouseEnter(Control* control, const Vector2& localPoint) override;
    void OnManagerMousePressed(const Vector2& rootPosition, u32 button) override;

private:
    bool CreateMatrix();
    bool CreateRemoveButton();
    void SwitchAllItemsOff();
    bool LiesInside(const Control* control) const;
    void StopObservingEverything();

    RefPointer<ButtonControl> removeButton;
    RefPointer<MatrixLayoutControl> matrix;
    RefPointer<BrickFilter> firstItemFilter;
    FilterControlManager* filterManager;
    bool mouseWasInside = false;
};

} // namespace VARO
