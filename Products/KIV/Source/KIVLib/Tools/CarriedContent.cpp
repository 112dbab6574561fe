/*
 * Stateless helpers for showing and returning bricks that are being carried: they make one box
 * mesh, queue it around each target part, fit the grid under the content and work out the way
 * back. Those that draw do nothing when a pointer they check is null.
 */
#include "KIVLib/Tools/CarriedContent.h"

#include "Base/Color.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

namespace VARO {

RefPointer<SingleMesh> CarriedContent::CreateTargetBoxMesh(Render* render,
                                                           BrickConnectSceneManager* sceneManager)
{
    if (!render)
        return nullptr;
    Material* silhouette = sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr;
    return RefPointer<SingleMesh>(CreateWireCubeMesh(render, Color::Green(), silhouette, false));
}

void CarriedContent::QueueTargetBoxes(RenderQueue* queue, SingleMesh* boxMesh,
                                      const BasicArray<RefPointer<Part>>& parts)
{
    if (!queue || !boxMesh)
        return;
    for (const RefPointer<Part>& part : parts)
    {
        Matrix3D box;
        KIVSceneGeometry::GetPartBoundingBoxMatrix(part.Get(), box, false);
        // The one shared mesh is queued once per part, sized and placed by that part's own matrix.
        queue->Add(boxMesh, box, 0.0f, 0, 1.0f);
    }
}

void CarriedContent::ShowFootprint(BrickConnectSceneControl* view, Scene* content, const Matrix3D& placement)
{
    if (!view || !content)
        return;
    BoundingBox box;
    content->GetBoundingBox(box, true);
    BoundingBox shown = box * placement;
    // Flattened only after the placement is applied, since placing can lift or turn the box:
    // heights 3 to 5 become 0 to 0, while x and z stay.
    shown.min.y = 0.0f;
    shown.max.y = 0.0f;
    view->UpdateGridWithContent(&shown);
}

Scene::ConnectionResult CarriedContent::PlacementWhereTaken(Scene* target)
{
    Scene::ConnectionResult back;
    if (!target || !target->CanConnectToTarget(Matrix3D(), back))
    {
        // Overwrites whatever a refused call left in back, so the caller gets an identity
        // placement without connections; a null target ends here too.
        back.transformation.SetIdentity();
        back.connections.Clear();
    }
    return back;
}

} // namespace VARO
