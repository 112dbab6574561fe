/*
 * Builds the post processor for a render context, decides whether effects are in use and hands the
 * effect lists to the views. SettlePostProcessing sets postProcessor and postProcessingEnabled;
 * the getters and GetViewRenderOptions only read them, and give empty lists while there is no post
 * processor.
 */
#include "KIVLib/Application/KIVApplication.h"

#include "Base/Preferences.h"
#include "Base/String.h"
#include "KIVLib/BuildingView/PostProcessingChoice.h"
#include "Render/OpenGLRender/Render.h"

namespace VARO {

namespace {

// A function-local static, so the getters can return a reference that stays valid when no post
// processor exists to own a list.
const BasicArray<RefPointer<PostProcessingEffect>>& NoEffects()
{
    static const BasicArray<RefPointer<PostProcessingEffect>> none;
    return none;
}

} // namespace

bool KIVApplication::SettlePostProcessing(Render* render)
{
    // Cleared first, so every early return below leaves effects off, even when an earlier call had
    // enabled them.
    postProcessingEnabled = false;
    postProcessor = Make<PostProcessor>(render);
    // Without shaders the post processor stays empty and nothing can be chosen.
    if (!shadersSupported || !render)
        return true;
    // The only failure reported to the caller; missing shaders or an empty effect list count as
    // success with effects off.
    if (!postProcessor->Initialize(useRoundEdges))
        return false;
    if (postProcessor->GetEffects().IsEmpty())
        return true;
    postProcessingEnabled = useShadersInScene;
    if (postProcessingEnabled)
    {
        // The stored value is the one in use; a missing one stays no effect.
        String number;
        number.Append(PostProcessingChoice::ReadSelectedNumber());
        if (const RefPointer<Preferences> preferences = Preferences::Get())
            preferences->SetPreference(String(PostProcessingChoice::kPreference), number);
    }
    return true;
}

const BasicArray<RefPointer<PostProcessingEffect>>& KIVApplication::GetPostProcessingEffects() const
{
    return postProcessor ? postProcessor->GetEffects() : NoEffects();
}

const BasicArray<RefPointer<PostProcessingEffect>>& KIVApplication::GetAuxiliaryPostProcessingEffects() const
{
    return postProcessor ? postProcessor->GetSelectableEffects() : NoEffects();
}

ViewRenderOptions KIVApplication::GetViewRenderOptions() const
{
    ViewRenderOptions options;
    options.postProcessing = postProcessingEnabled;
    options.occlusionEffects = GetPostProcessingEffects();
    options.auxiliaryEffects = GetAuxiliaryPostProcessingEffects();
    return options;
}

} // namespace VARO
