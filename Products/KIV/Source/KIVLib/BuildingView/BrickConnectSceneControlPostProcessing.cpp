/*
 * Picks one full-screen effect for the view, prepares it and hands it the data it draws with.
 * InstallPostProcessing applies the stored choice and then creates the chooser panel. Changes of
 * effect go through SetPostProcessor, which compiles shaders, frees the old effect's render
 * targets and turns buffering on or off. Drawing depends on two things that arrive separately, the
 * effect and the view's buffer texture, so the effect is resized again whenever buffering has been
 * enabled.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/ObjectFactory.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingView/PostProcessingChoice.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Texture.h"

#include <typeinfo>

namespace VARO {

bool BrickConnectSceneControl::IsPostProcessingAllowed() const
{
    return renderOptions.postProcessing;
}

const BasicArray<RefPointer<PostProcessingEffect>>& BrickConnectSceneControl::GetOcclusionEffects() const
{
    return renderOptions.occlusionEffects;
}

const BasicArray<RefPointer<PostProcessingEffect>>& BrickConnectSceneControl::GetAuxiliaryEffects() const
{
    return renderOptions.auxiliaryEffects;
}

void BrickConnectSceneControl::InstallPostProcessing()
{
    ApplySelectedPostProcessor();
    postProcessingChooser = Make<KIVPostProcessor>(this, GetManager());
    // A chooser that cannot be created is dropped, and TogglePostProcessingChooser then does
    // nothing.
    if (!postProcessingChooser->Create())
        postProcessingChooser = nullptr;
}

void BrickConnectSceneControl::ApplySelectedPostProcessor()
{
    PostProcessingEffect* chosen =
        PostProcessingChoice::Select(PostProcessingChoice::ReadSelectedNumber(), GetOcclusionEffects());
    // When post-processing is not allowed this returns without change, so a null postProcessor
    // afterwards proves a shader failure only together with the permission test below. Without
    // that test the stored choice would be overwritten with "0".
    SetPostProcessor(chosen);
    // An effect whose shaders failed is switched off in the preference as well, so that
    // the stored choice stays the one in use.
    if (chosen && !postProcessor && IsPostProcessingAllowed())
    {
        if (const RefPointer<Preferences> preferences = Preferences::Get())
            preferences->SetPreference(String(PostProcessingChoice::kPreference), String("0"));
    }
}

void BrickConnectSceneControl::SetPostProcessor(PostProcessingEffect* effect)
{
    if (!IsPostProcessingAllowed())
        return;
    // The shaders are compiled when an effect is first chosen, not at start.
    if (effect && !effect->PrepareShaders())
    {
        String line("BrickConnectSceneControl: ");
        line.Append(effect->GetName());
        line.Append(" has no shaders and is switched off");
        Trace(line);
        // From here a failed effect is treated like a request for none: the previous effect is
        // released too and buffering goes off.
        effect = nullptr;
    }
    // The effects draw into the view's own buffer texture; none is made only to be dropped
    // again when no effect comes.
    if (postProcessor)
        postProcessor->ReleaseRenderTargets();
    else if (effect)
        SetBuffered(true);
    // Set before the resize, because ResizePostProcessor works on the member. When one effect
    // replaces another, buffering simply stays on.
    postProcessor = effect;
    ResizePostProcessor();
    InvalidateView();
    if (!postProcessor)
    {
        SetBuffered(false);
        // Clears this one flag and leaves the other interaction flags as they were.
        SetInteractionFlags(GetInteractionFlags() & ~InteractionBuffered);
    }
}

void BrickConnectSceneControl::ResizePostProcessor()
{
    // Does nothing until both the effect and the texture exist, which is why OnBufferingEnabled
    // calls it again after the base class has run.
    if (postProcessor && GetBufferTexture())
        postProcessor->Resize(GetSize(), GetBufferTexture()->GetStorageSize());
}

bool BrickConnectSceneControl::OnBufferingEnabled()
{
    const bool enabled = BufferedAbleRenderControl::OnBufferingEnabled();
    ResizePostProcessor();
    return enabled;
}

void BrickConnectSceneControl::TogglePostProcessingChooser()
{
    if (!postProcessingChooser)
        return;
    const String name = postProcessor ? postProcessor->GetName() : String();
    postProcessingChooser->SetVisible(!postProcessingChooser->IsVisible(), name);
}

void BrickConnectSceneControl::ReloadPostProcessor()
{
    if (postProcessor)
        postProcessor->LoadShaders();
    InvalidateView();
}

void BrickConnectSceneControl::ReleasePostProcessing()
{
    // An effect chosen from renderOptions is still referenced there, so dropping this pointer
    // would not free its render targets; they are released explicitly.
    if (postProcessor)
        postProcessor->ReleaseRenderTargets();
    postProcessor = nullptr;
    postProcessingChooser = nullptr;
}

PostProcessingEffect* BrickConnectSceneControl::RedirectingPostProcessor() const
{
    return postProcessor && postProcessor->RedirectsScene() && GetBufferTexture() ? postProcessor.Get()
                                                                                  : nullptr;
}

void BrickConnectSceneControl::RunPostProcessor(PostProcessingEffect& effect, RenderQueue* sceneQueue)
{
    const Vector2& viewSize = GetSize();
    // A view of zero height would divide by zero, so it counts as square; 800 by 400 gives 2.
    const float aspect = viewSize.y != 0.0f ? viewSize.x / viewSize.y : 1.0f;
    effect.Render(viewSize, sceneQueue, GetBufferTexture(), &lights[0].light, &lights[1].light,
                  &lights[2].light, camera->GetProjectionMatrix(), camera->GetFieldOfView(), aspect,
                  camera->GetNear(), camera->GetFar());
}

RefPointer<Texture> BrickConnectSceneControl::MakePictureTarget(u32 width, u32 height) const
{
    Render* render = GetRender();
    if (!render || !render->GetObjectFactory())
        return RefPointer<Texture>();
    Texture::RenderTargetCreateArgs2D args;
    args.format = BufferPixelFormat;
    args.depthBuffer = true;
    args.wrap = 1;
    args.alphaMode = 1;
    // Each side is rounded up to a power of two, so a request for 800 by 600 makes a 1024 by 1024
    // texture, and callers must expect one larger than they asked for.
    args.width = static_cast<u32>(PowerOfTwoAtLeast(static_cast<s32>(width)));
    args.height = static_cast<u32>(PowerOfTwoAtLeast(static_cast<s32>(height)));
    return render->GetObjectFactory()->Make<Texture>(&args);
}

} // namespace VARO
