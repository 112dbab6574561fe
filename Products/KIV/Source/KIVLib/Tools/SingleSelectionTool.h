#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// The edit mode's default tool: a click selects the clicked part alone. While Command is
// held it selects like the multiple-selection tool instead: a click adds the part or takes
// it out, a press on empty space keeps the selection, and the cursor says so.
class SingleSelectionTool : public SelectionTool
{
public:
    static constexpr u32 PointerCursor = 1;

    explicit SingleSelectionTool(ClickStickTool* clickStickTool);
    ~SingleSelectionTool() override;

    bool IsMultiSelectHeld() const { return multiSelectHeld; }

    void OnConnect(BrickConnectSceneControl* view) override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;

    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;
    void OnKeyReleased(Control* control, KeyCode key, u32 modifiers) override;
    void OnKeyboardFocusGained(Control* control, bool byMouse, Control* previousFocus,
                               u32 modifiers) override;
    void OnKeyboardFocusLost(Control* control, Control* newFocus) override;

    void OnPickStarted() override;
    void OnElementClicked() override;
    void OnPickEnded() override;

private:
    void TakeModifiers(u32 modifiers);

    bool multiSelectHeld = false;
};

} // namespace VARO
