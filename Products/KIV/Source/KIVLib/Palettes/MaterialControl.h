#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Core/BrickFilter.h"
#include "KIVLib/Core/BrickPalette.h"
#include "UI/ButtonControl.h"
#include "UI/ControlManager.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/StretchableControl.h"

namespace VARO {

class BrickConnectSceneManager;
class BricksControl;

// A small framed pop-up with a row-wise grid of brick pictures, one per palette brick that
// its filter accepts; a click picks one. It closes by itself as soon as the mouse leaves it.
// Subclasses decide what a chosen item, and the optional extra button, mean.
class MaterialControl : public StretchableControl,
                        public ControlObserver,
                        public ControlManagerObserver,
                        public PreferencesObserver,
                        public BrickConnectSceneControlObserver
{
public:
    static constexpr float kItemSide = 64.0f;
    static constexpr float kExtraWidth = 9.0f;
    static constexpr float kExtraHeight = 14.0f;

    ~MaterialControl() override;

    void FinalRelease() override;

    // Builds the hidden frame; false without the skin picture or its pieces.
    virtual bool CreateSkin(Control* parentControl, Control* afterSibling);
    // The same filter again changes nothing.
    void SetBrickFilter(BrickFilter* filter);
    BrickFilter* GetBrickFilter() const { return brickFilter.Get(); }
    // Empties the panel, fills it with the accepted bricks in order and shows it; false when
    // it would be empty (the panel is then not shown).
    bool SetBricks(const BasicArray<RefPointer<BrickPalette::Brick>>& bricks, const Vector2* rotation,
                   bool withExtraItem);

    virtual void OnItemMouseMoved(Control* sender);
    virtual void OnItemClicked(Control* sender, const Vector2& position, int button);
    virtual void OnManagerMouseMovedInWindow(const Vector2& rootPosition);
    virtual void OnManagerMouseOverChangedInWindow();
    virtual void Close();
    virtual void ReadPreferences();
    virtual void UpdateBrickCounts();
    void HideBrickCounts();
    virtual void OnItemChosen(BricksControl* item) = 0;
    virtual void OnExtraItemChosen() {}

    MatrixLayoutControl* GetMatrix() const { return matrix.Get(); }
    ButtonControl* GetExtraItem() const { return extraItem.Get(); }
    u32 GetColumns() const { return columns; }

    // The notifications of the bases, routed to the operations above.
    void OnMouseMoved(Control* sender, const Vector2& point) override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnManagerMouseMoved(const Vector2& rootPosition) override;
    void OnManagerMouseOverChanged(Control* oldControl, Control* newControl) override;
    void OnManagerModalControl(bool modal, Control* control) override;
    void OnConnect(Preferences* preferences) override;
    void OnPreferenceChanged(const String& key) override;
    void OnUsedBricksChanged() override;

protected:
    // Columns must not be 0: the panel would divide by it.
    MaterialControl(ControlManager* owner, BrickConnectSceneManager* sceneManager, u32 spareCount,
                    u32 columns);

    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }

private:
    void Rebuild();
    bool CreateExtraItem();
    bool CountingApplies() const;
    void RebuildAndHide();
    void FollowCountingSwitch();

    RefPointer<MatrixLayoutControl> matrix;
    u32 spareCount;
    u32 columns;
    Vector2 itemSize{kItemSide, kItemSide};
    RefPointer<ButtonControl> extraItem;
    RefPointer<BrickFilter> brickFilter;
    BrickConnectSceneManager* sceneManager;
    bool showExtendedTooltip = false;
    bool showBrickCounts = false;
};

} // namespace VARO
