/*
 * Asks the renderer whether it supports occlusion queries and, if it does and its context can be
 * made current, creates the render target and the white material for the tests. The base update
 * runs last, when the results are in place.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinderInitializeRIM.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr u32 kOcclusionTargetFormat = 0x40000420u;
constexpr float kOcclusionShininess = 5.0f;

} // namespace

BICameraChangeFinderInitializeRIM::BICameraChangeFinderInitializeRIM(Render* renderer, float targetWidth,
                                                                     float targetHeight)
    : render(renderer), width(targetWidth), height(targetHeight)
{
}

void BICameraChangeFinderInitializeRIM::Update()
{
    occlusionSupported = render && render->IsOcclusionQuerySupported();
    // With support but no current context, target and material stay unset while the support flag
    // is true, so the flag alone does not prove that there is a target.
    if (occlusionSupported && render->MakeContextCurrent())
    {
        Texture::RenderTargetCreateArgs2D args;
        args.format = kOcclusionTargetFormat;
        args.depthBuffer = true;
        args.wrap = 1;
        args.alphaMode = 0;
        args.width = static_cast<u32>(width);
        args.height = static_cast<u32>(height);
        renderTarget = render->GetObjectFactory()->Make<Texture>(&args);

        MaterialColor white;
        white.diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
        white.ambient = white.diffuse;
        white.specular = white.diffuse;
        white.emissive = white.diffuse;
        white.shininess = kOcclusionShininess;
        material = Make<ColoredMaterial>(white);
    }
    RunInMainThreadObserver::Update();
}

} // namespace VARO
