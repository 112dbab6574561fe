#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "KIVLib/Palettes/MaterialItemControlObserver.h"
#include "KIVLib/Tools/SurfacePickTool.h"

namespace VARO {

// Paints one surface at a time in the toolbox swatch's colour. The surface under the mouse
// shows the colour beforehand, drawn over the part rather than written into it, so that
// nothing saved, copied or exported while hovering ever carries the preview.
class SurfacePaintBucketTool : public SurfacePickTool, public MaterialItemControlObserver
{
public:
    static constexpr u32 kCursor = 109;

    SurfacePaintBucketTool();
    ~SurfacePaintBucketTool() override;

    void FinalRelease() override;

    void SetSwatch(MaterialItemControl* control) { swatch = control; }
    MaterialItemControl* GetSwatch() const { return swatch.Get(); }
    PrimitiveElement* GetPreviewElement() const { return previewElement; }
    int GetPreviewSurface() const { return previewSurface; }
    // Whether a preview is drawn now.
    bool IsPreviewShown() const { return !GetHighlight().IsEmpty(); }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override;
    void OnPressed() override;
    void OnSurfaceClicked() override;

protected:
    void UpdateHighlight() override;

private:
    Color GetSwatchColour() const;
    void ClearPreview();

    RefPointer<MaterialItemControl> swatch;
    PrimitiveElement* previewElement = nullptr;
    int previewSurface = -1;
    RefPointer<SurfacePickerMaterial> previewMaterial;
};

} // namespace VARO
