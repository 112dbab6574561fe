/*
 * Keeps the list of selected parts, hides and shows bricks, and builds the line mesh that outlines
 * the selection. The selection methods change the list, bring the outline up to date and then send
 * OnSelectionChanged, so observers of that call find both settled. Hiding a brick also takes its
 * parts out of the selection. Scene changes are wrapped in an update scope that closes before
 * observers are told.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

namespace {

// The eight corners of the unit cube, and its twelve edges as pairs of corners.
constexpr float kCubeCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The first four pairs go round the face at z = 0, the next four round the face at z = 1, and the
// last four join corner i to corner i + 4.
constexpr u32 kCubeEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
constexpr u32 kCornersPerBox = 8;
constexpr u32 kIndicesPerBox = 24;
constexpr float kOutlineColour[4] = {0.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void BrickConnectSceneControl::SetSelection(const BasicArray<RefPointer<Part>>& parts)
{
    // Must be read before the assignment, which destroys the old state it is compared with.
    const bool wasEmpty = selection.IsEmpty();
    // A caller may pass the view's own list; the copy is then skipped, but the outline is still
    // rebuilt and observers are still told.
    if (&parts != &selection)
        selection = parts;
    UpdateSelectionOutline();
    if (wasEmpty != selection.IsEmpty())
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, selection.IsEmpty());
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
}

void BrickConnectSceneControl::ToggleSelection(Part* part)
{
    // A null entry would be drawn and picked as a part.
    if (!part)
        return;
    const u32 index = selection.Find(RefPointer<Part>(part));
    const bool removed = index != BasicArray<RefPointer<Part>>::npos;
    if (removed)
        selection.Erase(index);
    else
        selection.Append(RefPointer<Part>(part));
    // Only a crossing between empty and not empty is reported here: removing the last part sends
    // true, adding the first sends false, and going from two parts to three sends nothing.
    if (removed && selection.IsEmpty())
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, true);
    else if (!removed && selection.GetSize() == 1)
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, false);
    UpdateSelectionOutline();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
}

void BrickConnectSceneControl::SelectAll()
{
    // Cleared up front, so without a scene the selection ends up empty rather than unchanged.
    selection.Clear();
    if (scene)
        scene->GetParts(selection);
    UpdateSelectionOutline();
    if (!selection.IsEmpty())
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, false);
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
}

void BrickConnectSceneControl::ClearSelection()
{
    if (!selection.IsEmpty())
    {
        selection.Clear();
        UpdateSelectionOutline();
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, true);
    }
    // Sent even if the selection was already empty, unlike the empty-state notification above.
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
}

void BrickConnectSceneControl::HideBricks(const BasicArray<RefPointer<Brick>>& bricks)
{
    if (bricks.IsEmpty())
        return;
    // Parts are only ever removed below, so comparing sizes is enough to tell whether the
    // selection changed.
    const u32 selectedBefore = selection.GetSize();
    {
        // The inner block ends the update before observers are notified.
        Scene::UpdateScope update(scene.Get());
        for (const RefPointer<Brick>& brick : bricks)
        {
            if (!brick)
                continue;
            brick->SetHidden(true);
            // A part selected more than once must not stay selected while hidden.
            for (const RefPointer<Part>& part : brick->GetParts())
            {
                while (selection.RemoveUnordered(part))
                {
                }
            }
        }
    }
    if (selection.GetSize() != selectedBefore)
    {
        UpdateSelectionOutline();
        if (selection.IsEmpty())
            ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, true);
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
    }
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnHiddenChanged, true);
}

// Shows the bricks again but does not reselect the parts that HideBricks removed from the
// selection. Null entries are skipped.
void BrickConnectSceneControl::UnhideBricks(const BasicArray<RefPointer<Brick>>& bricks)
{
    if (bricks.IsEmpty())
        return;
    {
        Scene::UpdateScope update(scene.Get());
        for (const RefPointer<Brick>& brick : bricks)
        {
            if (brick)
                brick->SetHidden(false);
        }
    }
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnHiddenChanged, false);
}

void BrickConnectSceneControl::UnhideAll()
{
    if (scene)
    {
        Scene::UpdateScope update(scene.Get());
        for (const RefPointer<Brick>& brick : scene->GetBricks())
            brick->SetHidden(false);
    }
    // Sent even without a scene or when no brick was hidden.
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnHiddenChanged, false);
}

// Appends to out without clearing it, so entries the caller already has are kept.
void BrickConnectSceneControl::GetHiddenBricks(BasicArray<RefPointer<Brick>>& out) const
{
    if (!scene)
        return;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        if (brick->IsHidden())
            out.Append(brick);
    }
}

void BrickConnectSceneControl::UpdateSelectionOutline()
{
    InvalidateView();
    // While outlines are off the last ones are kept as they are.
    if (!showSelectionOutline)
        return;
    // Dropped before the early returns, so an empty selection or a failed buffer does not leave
    // the outline of an earlier selection behind.
    selectionOutlineMesh = nullptr;
    selectionOutlineBuffer = nullptr;
    if (selection.IsEmpty())
        return;

    const u32 boxCount = selection.GetSize();
    VertexBuffer::CreateArgs args;
    // Boxes share no vertices: three selected parts need 24 vertices and 72 indices, two per line.
    args.vertexCount = boxCount * kCornersPerBox;
    args.indexCount = boxCount * kIndicesPerBox;
    args.frameCount = 1;
    args.colorFrameCount = 1;
    RefPointer<VertexBuffer> buffer = CreateMergedVertexBuffer(args);
    // Without a buffer the drawing pass outlines the selection box by box.
    if (!buffer)
        return;
    buffer->SetPrimitiveType(VertexBuffer::kLines);

    BasicArray<float> positions;
    BasicArray<float> colours;
    BasicArray<u32> indices;
    positions.Reserve(args.vertexCount * 3);
    colours.Reserve(args.vertexCount * 4);
    indices.Reserve(args.indexCount);
    for (u32 box = 0; box < boxCount; ++box)
    {
        Matrix3D unitToBox;
        // The matrix carries the unit cube onto the part's box, so transforming the eight fixed
        // corners gives the box's corners.
        KIVSceneGeometry::GetPartBoundingBoxMatrix(selection[box].Get(), unitToBox, false);
        for (const auto& corner : kCubeCorners)
        {
            const Vector3 placed = Vector3(corner[0], corner[1], corner[2]) * unitToBox;
            positions.Append(placed.x);
            positions.Append(placed.y);
            positions.Append(placed.z);
            for (float component : kOutlineColour)
                colours.Append(component);
        }
        for (u32 corner : kCubeEdges)
            indices.Append(box * kCornersPerBox + corner);
    }
    buffer->SetPositions(positions.GetData(), 0, args.vertexCount, 0);
    buffer->SetColors(colours.GetData(), 0, args.vertexCount, 0);
    buffer->SetIndices(indices.GetData(), 0, args.indexCount, 0);
    buffer->SetIndexCount(args.indexCount);

    // The members are set only once the buffer is filled, so a half-built outline is never visible
    // through them.
    selectionOutlineBuffer = buffer;
    selectionOutlineMesh = Make<SingleMesh>(selectionOutlineMaterial.Get(), buffer.Get());
}

} // namespace VARO
