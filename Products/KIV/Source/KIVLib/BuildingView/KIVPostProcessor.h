#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Render/OpenGLRender/PostProcessingEffect.h"
#include "UI/Control.h"
#include "UI/DropDownControl.h"
#include "UI/DropDownControlObserver.h"
#include "UI/KIVWindowControl.h"

namespace VARO {

class BrickConnectSceneControl;
class ControlManager;

// The developer's chooser of post-processing techniques: a small window in the building
// view with a drop-down of every effect, which installs the chosen one in the view
// without touching the preference.
class KIVPostProcessor : public DropDownControlObserver
{
public:
    static constexpr const char* kCaption = "Post Processing Techniques";

    // Neither is counted; the view owns the chooser.
    KIVPostProcessor(BrickConnectSceneControl* parent, ControlManager* manager);
    ~KIVPostProcessor() override;
    KIVPostProcessor(const KIVPostProcessor&) = delete;
    KIVPostProcessor& operator=(const KIVPostProcessor&) = delete;

    void FinalRelease() override;
    void OnDropDownItemSelected(Control* item, int index) override;
    // Builds the hidden window and its drop-down; false when the drop-down cannot be
    // made.
    virtual bool Create();

    // Shows text in the drop-down's field, then shows or hides the window.
    void SetVisible(bool visible, const String& text);
    bool IsVisible() const;

    KIVWindowControl* GetWindow() const { return window.Get(); }
    DropDownControl* GetDropDown() const { return dropDown.Get(); }
    const BasicArray<RefPointer<PostProcessingEffect>>& GetItems() const { return items; }
    // Null for a name no item has.
    Control* GetItemButton(const String& name) const;

private:
    BrickConnectSceneControl* parent = nullptr;
    ControlManager* manager = nullptr;
    RefPointer<KIVWindowControl> window;
    RefPointer<DropDownControl> dropDown;
    BasicArray<RefPointer<PostProcessingEffect>> items;
    BasicMap<String, RefPointer<Control>> itemButtons;
};

} // namespace VARO
