#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "KIVLib/Application/BrickConnectSceneControlTool.h"

namespace VARO {

class PrimitiveElement;

// The tool that carries bricks under the pointer until they are placed. So far it only
// takes what the pick-up tools hand it and remembers where to return; carrying, casting
// and placing come with the tool's own behaviour.
class ClickStickTool : public BrickConnectSceneControlTool
{
public:
    // What the last pick-up handed over.
    struct PickUpRecord
    {
        BasicArray<RefPointer<Part>> parts;
        PrimitiveElement* grabElement = nullptr;
        Vector3 grabPoint;
        bool grabbedElementOnly = false;
        bool copy = false;
    };

    explicit ClickStickTool(bool cursorFlag = false);
    ~ClickStickTool() override;

    // Takes the parts (moved out of the model, or copied when copy is set) to carry them
    // from grabPoint on grabElement; returnTool becomes current once they are placed.
    virtual void PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                        const Vector3& grabPoint, bool grabbedElementOnly, bool copy,
                        BrickConnectSceneControlTool* returnTool);

    BrickConnectSceneControlTool* GetRestoreTool() override;
    // Detaching ends the carrying, and with it the hold on the tool to return to.
    void OnDisconnect(BrickConnectSceneControl* view) override;

    const PickUpRecord& GetPickUp() const { return pickUp; }
    BrickConnectSceneControlTool* GetReturnTool() const { return returnTool.Get(); }

private:
    PickUpRecord pickUp;
    RefPointer<BrickConnectSceneControlTool> returnTool;
};

} // namespace VARO
