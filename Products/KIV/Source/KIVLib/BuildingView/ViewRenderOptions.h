#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// What the building view may draw with, settled once by the application from the
// preferences and the renderer: without it the view draws without post-processing.
struct ViewRenderOptions
{
    bool postProcessing = false;
    // The effects the preference selects from, and those only the developer chooser offers.
    BasicArray<RefPointer<PostProcessingEffect>> occlusionEffects;
    BasicArray<RefPointer<PostProcessingEffect>> auxiliaryEffects;
};

} // namespace VARO
