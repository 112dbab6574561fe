#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneManager;
class Matrix3D;
class Render;
class RenderQueue;
class SingleMesh;

// What the tools that carry bricks out of the model (click-and-stick, move) share: the green
// boxes around the model parts the bricks would join, their footprint on the ground grid,
// and the way back to where they were taken from.
class CarriedContent
{
public:
    // The green unit wire cube of the target boxes; null without a render.
    static RefPointer<SingleMesh> CreateTargetBoxMesh(Render* render, BrickConnectSceneManager* sceneManager);
    static void QueueTargetBoxes(RenderQueue* queue, SingleMesh* boxMesh,
                                 const BasicArray<RefPointer<Part>>& parts);
    // Refits the view's ground grid around the content's box as placed, flat on the ground.
    static void ShowFootprint(BrickConnectSceneControl* view, Scene* content, const Matrix3D& placement);
    // Where bricks taken out of target go back: joined where they fit at their old place,
    // else simply there, unjoined. Asked while their cast runs.
    static Scene::ConnectionResult PlacementWhereTaken(Scene* target);
};

} // namespace VARO
