#include "KIVLib/Tools/ClickStickTool.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

ClickStickTool::ClickStickTool(bool flag) : BrickConnectSceneControlTool(flag) {}

ClickStickTool::~ClickStickTool() = default;

void ClickStickTool::PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                            const Vector3& grabPoint, bool grabbedElementOnly, bool copy,
                            BrickConnectSceneControlTool* tool)
{
    pickUp.parts = parts;
    pickUp.grabElement = grabElement;
    pickUp.grabPoint = grabPoint;
    pickUp.grabbedElementOnly = grabbedElementOnly;
    pickUp.copy = copy;
    // The tool it returns to is held by its mode as well; itself is stored as none.
    returnTool = tool == this ? nullptr : tool;
}

BrickConnectSceneControlTool* ClickStickTool::GetRestoreTool()
{
    return returnTool ? returnTool.Get() : this;
}

void ClickStickTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // The pick-up tool holds this one: keeping it here would hold both forever.
    returnTool = nullptr;
    BrickConnectSceneControlTool::OnDisconnect(view);
}

} // namespace VARO
