#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "KIVLib/Tools/PickTool.h"

namespace VARO {

// The base of the selection tools: dragging a part hands it (or the whole selection it
// belongs to) to the click-and-stick tool, which becomes current and carries the parts.
class ClickStickPickupTool : public PickTool
{
public:
    ClickStickPickupTool(ClickStickTool* clickStickTool, bool clearSelectionOnPickUp,
                         bool cursorFlag = false);
    ~ClickStickPickupTool() override;

    void OnElementDragged() override;

    ClickStickTool* GetClickStickTool() const { return clickStickTool.Get(); }

private:
    RefPointer<ClickStickTool> clickStickTool;
    bool clearSelectionOnPickUp;
};

} // namespace VARO
