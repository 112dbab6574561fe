#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// Which occlusion effect the preference "SelectedPostProcessingEffect" names: 0 none,
// n the n-th counted from 1, a number past the end the last one.
class PostProcessingChoice
{
public:
    static constexpr const char* kPreference = "SelectedPostProcessingEffect";

    // The stored number; 0 when the preference is missing or is not a number, so that
    // no effect is switched on that the user did not choose.
    static u32 ReadSelectedNumber();
    // Null for 0 or an empty list.
    static PostProcessingEffect* Select(u32 number,
                                        const BasicArray<RefPointer<PostProcessingEffect>>& effects);
};

} // namespace VARO
