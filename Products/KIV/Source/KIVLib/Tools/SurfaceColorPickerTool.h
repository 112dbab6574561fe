#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "KIVLib/Tools/SurfacePickTool.h"

namespace VARO {

// A click copies the clicked surface's material into the toolbox colour swatch.
class SurfaceColorPickerTool : public SurfacePickTool
{
public:
    static constexpr u32 kCursor = 111;

    SurfaceColorPickerTool();
    ~SurfaceColorPickerTool() override;

    void SetSwatch(MaterialItemControl* control) { swatch = control; }
    MaterialItemControl* GetSwatch() const { return swatch.Get(); }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnSurfaceClicked() override;

private:
    RefPointer<MaterialItemControl> swatch;
};

} // namespace VARO
