#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// Copies bricks: a click on a part, or a rubber band, puts copies of their bricks into the
// hand of the click-and-stick tool, which places them once and hands back to this tool.
// Made current while parts are selected, it copies the selection at once.
class CloneTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 108;

    explicit CloneTool(ClickStickTool* clickStickTool);
    ~CloneTool() override;

    // Copies the bricks owning the parts into the click-and-stick tool, which becomes current.
    void CloneParts(const BasicArray<RefPointer<Part>>& parts);

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;

    void OnElementDragged() override;
    void OnElementClicked() override;
    void OnPickEnded() override;
};

} // namespace VARO
