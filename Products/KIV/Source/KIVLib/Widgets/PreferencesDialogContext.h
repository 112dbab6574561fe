#pragma once

#include "Base/Types.h"

namespace VARO {

// What the preferences dialog needs to know of the renderer and of the render options that
// the application settled at set-up.
struct PreferencesDialogContext
{
    bool shadersSupported = false;
    // The round-edge shaders were loaded at set-up.
    bool roundEdgeShadersAvailable = false;
    bool useShadersInScene = false;
    bool useShadersInPalette = false;
    bool postProcessingEnabled = false;
    // The number of effects in the post processor's list.
    u32 postProcessingEffectCount = 0;
};

} // namespace VARO
