#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickConnectSceneManager;
class BricksControl;
class Control;
class ControlManager;
class ControlObserver;
class PrimitiveElementBrick;

// The palette's brick tiles; null on failure. Counted for the caller: a parent does not
// hold its children.
class KIVBrickControls
{
public:
    static RefPointer<BricksControl> CreateBricksControl(BrickPalette::Brick* brick, ControlManager* manager,
                                                         BrickConnectSceneManager* sceneManager,
                                                         ControlObserver* observer, Control* parent,
                                                         bool fullDescription);
    static RefPointer<BricksControl>
    CreateBricksControlForPrimitives(PrimitiveElementBrick* brick, float view1, float view2,
                                     ControlManager* manager, BrickConnectSceneManager* sceneManager,
                                     ControlObserver* observer, Control* parent);
};

} // namespace VARO
