/*
 * Opens the shader folders, then constructs the effects and sorts them into two lists through
 * Keep, which initialises each one and drops those that fail with a trace line. A missing folder
 * ends Initialize early, whereas a failing effect costs only itself. Initialize is meant to run
 * once, since it appends to the lists without clearing them.
 */
#include "Render/OpenGLRender/PostProcessor.h"

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/PostProcessingEffectBlur.h"
#include "Render/OpenGLRender/PostProcessingEffectEdgeDetection.h"
#include "Render/OpenGLRender/PostProcessingEffectNone.h"
#include "Render/OpenGLRender/PostProcessingEffectSSAO.h"
#include "Render/OpenGLRender/PostProcessingEffectSSDO.h"
#include "Render/OpenGLRender/PostProcessingEffectSceneNormals.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

constexpr u32 kAssetFolder = 9;

} // namespace

PostProcessor::PostProcessor(Render* renderer) : render(renderer) {}

PostProcessor::~PostProcessor() = default;

bool PostProcessor::Initialize(bool roundEdges)
{
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetFolder, true);
    if (!assets)
        return false;
    shaderDirectory = assets->OpenDirectory(String("Shaders"), false);
    if (!shaderDirectory)
        return false;
    // Stays null without roundEdges, and the effects are then handed a null round-edge folder.
    RefPointer<Directory> roundEdgeDirectory;
    if (roundEdges)
    {
        roundEdgeDirectory = shaderDirectory->OpenDirectory(String("RoundEdge"), false);
        if (!roundEdgeDirectory)
            return false;
    }
    Directory* shaders = shaderDirectory.Get();
    Directory* roundEdgeShaders = roundEdgeDirectory.Get();
    // The order of these calls is the order in the lists. An effect that fails leaves no gap, so
    // later ones move up: without SSAO, SSDO is at index 0. Look effects up by something other
    // than a fixed index.
    Keep(Make<PostProcessingEffectSSAO>(render, shaders, roundEdges, roundEdgeShaders), effects);
    Keep(Make<PostProcessingEffectSSDO>(render, shaders, roundEdges, roundEdgeShaders), effects);
    Keep(Make<PostProcessingEffectNone>(render, shaders, roundEdges, roundEdgeShaders), selectableEffects);
    Keep(Make<PostProcessingEffectSceneNormals>(render, shaders, roundEdges, roundEdgeShaders),
         selectableEffects);
    Keep(Make<PostProcessingEffectBlur>(render, shaders, roundEdges, roundEdgeShaders), selectableEffects);
    Keep(Make<PostProcessingEffectEdgeDetection>(render, shaders, roundEdges, roundEdgeShaders),
         selectableEffects);
    return true;
}

void PostProcessor::Keep(const RefPointer<PostProcessingEffect>& effect,
                         BasicArray<RefPointer<PostProcessingEffect>>& list)
{
    if (effect->Initialize())
    {
        list.Append(effect);
        return;
    }
    // The shader factory has said why a shader failed; this says what is missing.
    String line("PostProcessor: ");
    line.Append(effect->GetName());
    line.Append(" could not be made and is left out");
    Trace(line);
}

} // namespace VARO
