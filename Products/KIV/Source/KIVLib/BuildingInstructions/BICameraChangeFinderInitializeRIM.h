#pragma once

#include "Base/RefPointer.h"
#include "Base/RunInMainThreadObserver.h"
#include "Base/Updater.h"

namespace VARO {

class Material;
class Render;
class Texture;

// On the main thread: whether the renderer can count occluded samples, and the render
// target and plain white material the occlusion tests draw with.
class BICameraChangeFinderInitializeRIM : public RunInMainThreadObserver
{
public:
    BICameraChangeFinderInitializeRIM(Render* renderer, float targetWidth, float targetHeight);

    void Update() override;

    bool IsOcclusionSupported() const { return occlusionSupported; }
    const RefPointer<Texture>& GetRenderTarget() const { return renderTarget; }
    const RefPointer<Material>& GetMaterial() const { return material; }

private:
    Render* render;
    float width;
    float height;
    bool occlusionSupported = false;
    RefPointer<Texture> renderTarget;
    RefPointer<Material> material;
};

} // namespace VARO
