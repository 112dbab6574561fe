#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// Deletes bricks: a click removes the clicked brick, a rubber band the bricks inside it when
// the button comes up, each as one undo step. Made current while parts are selected, it
// deletes their bricks at once.
class DeleteTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 110;

    explicit DeleteTool(ClickStickTool* clickStickTool);
    ~DeleteTool() override;

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;

    void OnElementDragged() override;
    void OnElementClicked() override;
    void OnPickEnded() override;
};

} // namespace VARO
