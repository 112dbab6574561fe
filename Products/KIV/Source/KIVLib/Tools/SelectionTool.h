#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "KIVLib/Tools/ClickStickPickupTool.h"
#include "KIVLib/Tools/SelectionToolFilter.h"
#include "KIVLib/Tools/SelectionToolTooltipAugmentation.h"

namespace VARO {

class BrickConnectSceneManager;
class Render;
class SingleMesh;

// Edits the building view's selection: a click selects the clicked part (or what the
// filters derive from it), a rubber band selects the parts inside it, a press on empty
// space clears the selection, and a drag picks the parts up. The part under the resting
// mouse is marked with a magenta box and offered to the brick tooltip.
class SelectionTool : public ClickStickPickupTool
{
public:
    // The cursor shape of the multiple-selection tool.
    static constexpr u32 SelectMultipleCursor = 102;

    SelectionTool(ClickStickTool* clickStickTool, bool toggleWithoutFilters, bool clearSelectionOnPickUp);
    ~SelectionTool() override;

    // False when the hover box cannot be made.
    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    // Filters run in the order they were added.
    void AddFilter(SelectionToolFilter* filter);
    const BasicArray<RefPointer<SelectionToolFilter>>& GetFilters() const { return filters; }

    PrimitiveElement* GetHoverElement() const { return hoverElement; }
    const Matrix3D& GetHoverBox() const { return hoverBox; }
    SelectionToolTooltipAugmentation* GetBrickTooltip() const { return brickTooltip.Get(); }
    bool IsClearedOnPress() const { return clearedOnPress; }

    virtual void ClearHover();

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* overlayQueue,
                  RenderQueue* sceneQueue) override;
    void OnElementsMoved() override;
    void OnElementsChanged() override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;

    void OnPickStarted() override;
    void OnElementClicked() override;
    void OnRectangleStarted() override;
    void OnRectangleChanged() override;
    void OnRectangleEnded() override;
    void OnPickEnded() override;

    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMouseLeave(Control* control, const Vector2& point) override;

private:
    void UpdateHover(const Vector2& point);
    void UpdateHoverAtMouse();
    bool IsMouseOverView() const;
    void TellTooltip(PrimitiveElement* element);

    BasicArray<RefPointer<SelectionToolFilter>> filters;
    PrimitiveElement* hoverElement = nullptr;
    Matrix3D hoverBox;
    RefPointer<SingleMesh> hoverMesh;
    RefPointer<SelectionToolTooltipAugmentation> brickTooltip;
    bool clearedOnPress = false;
    BasicArray<RefPointer<Part>> selectionAtRectangleStart;
    bool toggleWithoutFilters;
    bool hoverDirty = false;
};

} // namespace VARO
