#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/BasicArray.h"
#include "Base/Types.h"
#include "KIVLib/Core/KIVResources.h"


namespace VARO {

class BrickConnectSceneControl;
class Path;
class RenderQueue;

// Pictures of the building view saved as PNG files.
class KIVThumbnails
{
public:
    // Renders the view into a PNG file; a zero size takes the view's own and reports it
    // back. The file is replaced only when the whole picture was written. With a queue the
    // picture is drawn from that queue instead of the view's scene.
    static bool RenderThumbnailPNG(BrickConnectSceneControl* view, const Path& file, Vector2& size,
                                   bool fitCamera, bool noPostProcessing, RenderQueue* queue = nullptr);
    // Renders the view into `pixels` (width x height, straight alpha over no background) and
    // describes them in `surface`; false when nothing could be drawn.
    static bool RenderPicture(BrickConnectSceneControl* view, u32 width, u32 height, bool fitCamera,
                              bool noPostProcessing, RenderQueue* queue, BasicArray<u8>& pixels,
                              KIVResources::Surface& surface);
};

} // namespace VARO
