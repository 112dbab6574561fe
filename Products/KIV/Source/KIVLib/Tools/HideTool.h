#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Tools/HideToolControl.h"
#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// The selection tool that hides bricks instead of selecting them: a click hides the
// clicked brick, a rubber band the bricks inside it, and making the tool current hides the
// selection; each hiding is one undo step. Hidden bricks stay in the model. Its first
// attach puts the unhide button on the view, which stays there whichever tool is current.
class HideTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 115;

    explicit HideTool(ClickStickTool* clickStickTool);
    ~HideTool() override;

    // Hides the bricks owning the parts as one undo step; nothing for no parts.
    void HideParts(const BasicArray<RefPointer<Part>>& parts);

    HideToolControl* GetUnhideButton() const { return unhideButton.Get(); }

    void OnConnect(BrickConnectSceneControl* view) override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;

    void OnElementDragged() override;
    void OnElementClicked() override;
    void OnPickEnded() override;

private:
    void CreateUnhideButton(BrickConnectSceneControl* view);

    RefPointer<HideToolControl> unhideButton;
};

} // namespace VARO
