#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Script/LuaObject.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/StretchableControl.h"

namespace VARO {

class BrickConnectSceneManager;
class LuaScriptManager;
class BricksControl;
class Part;
class PrimitiveElement;
class PrimitiveElementBrick;

// The decoration chooser: one preview of a brick for every decoration its surface may
// carry, plus one with the surface plain. What a chosen preview does is the subclass's.
class DecorationControl : public StretchableControl, public ControlObserver, public ControlManagerObserver
{
public:
    static constexpr float kCellSide = 64.0f;
    static constexpr u32 kMaxRows = 6;

    ~DecorationControl() override;

    void FinalRelease() override;

    // Builds the hidden frame; false without the skin picture or its pieces.
    virtual bool CreateSkin(Control* parentControl, Control* afterSibling);
    // Fills and shows the chooser; false, showing nothing new, when the surface takes no
    // decoration.
    bool ShowDecorations(PrimitiveElement* element, u32 surface);
    virtual bool HasDecorations(PrimitiveElement* element, u32 surface);
    virtual void OnItemMouseMoved(Control* sender);
    virtual void OnItemClicked(Control* sender, const Vector2& position, int button);
    virtual void OnManagerMouseMovedInWindow(const Vector2& rootPosition);
    virtual void OnManagerMouseOverChangedInWindow();
    // Empties and hides the chooser when it is shown.
    virtual void Close();
    virtual void OnDecorationChosen(BricksControl* preview) = 0;

    MatrixLayoutControl* GetMatrix() const { return matrix.Get(); }
    Control* GetScrollContainer() const { return scrollContainer.Get(); }
    u32 GetMaxColumns() const { return maxColumns; }
    // The chooser's size for a number of previews.
    Vector2 SizeFor(u32 count) const;

    // The notifications of the bases, routed to the operations above.
    void OnMouseMoved(Control* sender, const Vector2& point) override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnManagerMouseMoved(const Vector2& rootPosition) override;
    void OnManagerMouseOverChanged(Control* oldControl, Control* newControl) override;
    void OnManagerModalControl(bool modal, Control* control) override;

protected:
    DecorationControl(ControlManager* owner, BrickConnectSceneManager* scenes, u32 columns);

    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }
    // The index in the element's brick of the element's part; the brick's part count when
    // it has none.
    static u32 PartIndexOf(PrimitiveElement* element);

private:
    void Rebuild();
    void RebuildAndHide();
    void InjectScrollContainer();
    RefPointer<PrimitiveElementBrick> RecordOf(PrimitiveElement* element) const;
    bool AddPreview(PrimitiveElementBrick* record, float pitch, float yaw);

    void DropScrollContainer();

    RefPointer<MatrixLayoutControl> matrix;
    // The scroller is the script's: its script object must live as long as we use it, since
    // collecting that object unbinds it and its content area lets the previews go. The
    // manager is held first so the script state outlives the handle.
    RefPointer<LuaScriptManager> scrollContainerScripts;
    LuaPlus::LuaObject scrollContainerObject;
    RefPointer<Control> scrollContainer;
    u32 maxColumns;
    Vector2 cellSize{kCellSide, kCellSide};
    BrickConnectSceneManager* sceneManager;
};

} // namespace VARO
