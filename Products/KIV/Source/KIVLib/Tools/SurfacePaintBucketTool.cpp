/*
 * Paints the clicked surface with the swatch's material and previews that colour on the hovered
 * one. The base class tracks hover and press and calls UpdateHighlight, OnPressed and
 * OnSurfaceClicked here. previewElement and previewSurface record the pair that was last handled,
 * drawn or not, so that repeated calls for the same surface return early.
 */
#include "KIVLib/Tools/SurfacePaintBucketTool.h"

#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

SurfacePaintBucketTool::SurfacePaintBucketTool() : SurfacePickTool(true, true)
{
    SetCursor(kCursor);
}

SurfacePaintBucketTool::~SurfacePaintBucketTool() = default;

void SurfacePaintBucketTool::FinalRelease()
{
    MaterialItemControlObserver::Disconnect();
    SurfacePickTool::FinalRelease();
}

void SurfacePaintBucketTool::OnConnect(BrickConnectSceneControl* view)
{
    SurfacePickTool::OnConnect(view);
    if (swatch)
        MaterialItemControlObserver::Connect(swatch.Get());
}

void SurfacePaintBucketTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // Must run before the base class detaches. The base drops the hover without calling
    // UpdateHighlight, so a pair left here would make the next hover over the same surface return
    // early with no preview drawn.
    ClearPreview();
    MaterialItemControlObserver::Disconnect();
    SurfacePickTool::OnDisconnect(view);
}

void SurfacePaintBucketTool::ClearPreview()
{
    // Asked before ClearHighlight, since an emptied highlight would report no preview and skip the
    // redraw.
    if (IsPreviewShown())
        RedrawView();
    ClearHighlight();
    previewElement = nullptr;
    previewSurface = -1;
}

void SurfacePaintBucketTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    if (swatch && GetSceneControl())
        GetSceneControl()->SetPartsMaterial(swatch->GetMaterialID(), parts);
}

void SurfacePaintBucketTool::OnPressed()
{
    // A press on empty space clears the selection; a press on a part leaves it.
    if (!GetPressedElement() && GetSceneControl())
        GetSceneControl()->ClearSelection();
}

Color SurfacePaintBucketTool::GetSwatchColour() const
{
    BrickConnectSceneManager* manager = GetSceneManager();
    BrickDatabase* database = manager ? manager->GetBrickDatabase() : nullptr;
    MaterialManual::Properties properties;
    if (swatch && database && database->GetMaterialProperties(swatch->GetMaterialID(), properties))
        return properties.color;
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// Replaces the base version without calling it, so no per-frame updates are started and the
// preview keeps a steady colour.
void SurfacePaintBucketTool::UpdateHighlight()
{
    PrimitiveElement* element = GetHoverElement();
    const int surface = GetHoverSurface();
    if (element == previewElement && surface == previewSurface)
        return;
    ClearPreview();
    previewElement = element;
    previewSurface = surface;
    Part* part = element ? element->GetPart() : nullptr;
    if (!part || !swatch || surface < 0 || static_cast<u32>(surface) >= part->GetNumberOfMaterials())
        return;
    // A surface that already shows the colour needs no preview.
    if (part->GetMaterial(static_cast<u32>(surface)) == swatch->GetMaterialID())
        return;
    // Made on first use and kept; the colour is set again for each new preview, so later swatch
    // colours show too.
    if (!previewMaterial)
        previewMaterial =
            Make<SurfacePickerMaterial>(GetPickerMaterial() ? GetPickerMaterial()->GetInner() : nullptr);
    const Color colour = GetSwatchColour();
    previewMaterial->SetBaseColour(colour, 0);
    previewMaterial->SetColour(colour);
    BasicArray<HighlightPiece> pieces;
    CollectPieces(element, surface, previewMaterial.Get(), pieces);
    SetHighlight(pieces);
    RedrawView();
}

void SurfacePaintBucketTool::OnSurfaceClicked()
{
    PrimitiveElement* element = GetPressedElement();
    Part* part = element ? element->GetPart() : nullptr;
    BrickConnectSceneControl* view = GetSceneControl();
    const int surface = GetPressedSurface();
    if (!IsAttached() || !swatch || !part || !view || surface < 0)
        return;
    view->PaintSurface(part, swatch->GetMaterialID(), static_cast<u32>(surface));
    // The surface holds the colour for real now: nothing to preview on it.
    ClearPreview();
    // Recording the pair keeps UpdateHighlight from doing the work again while the mouse stays on
    // this surface.
    previewElement = element;
    previewSurface = surface;
}

} // namespace VARO
