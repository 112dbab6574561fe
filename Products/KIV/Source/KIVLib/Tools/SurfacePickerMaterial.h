#pragma once

#include "Base/Color.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/MaterialColor.h"

namespace VARO {

// Draws a surface-pick tool's highlight over the surface it covers: lit, in one colour,
// pulled towards the eye so that it wins the depth test against that surface.
class SurfacePickerMaterial : public Material
{
public:
    static constexpr float kAlpha = 0.6f;

    // inner (a shaded material) may be null.
    explicit SurfacePickerMaterial(Material* inner);
    ~SurfacePickerMaterial() override;

    // Dark colours are brightened so that the highlight shows on them; the drawn colour
    // starts as the base colour.
    static Color BaseColourFor(const Color& surfaceColour);
    // The pulse at t milliseconds into the highlight, between 0.2 and 1.0.
    static float PulseFactor(u64 elapsedMilliseconds);

    void SetBaseColour(const Color& colour, u64 startMilliseconds);
    const Color& GetBaseColour() const { return baseColour; }
    u64 GetStartTime() const { return startTime; }
    // The drawn colour becomes the base colour times the pulse at that time; alpha stays.
    void Pulse(u64 nowMilliseconds);
    // Replaces the drawn colour, alpha included.
    void SetColour(const Color& colour) { description.diffuse = colour; }
    const MaterialColor& GetDescription() const { return description; }
    Material* GetInner() const { return inner.Get(); }

    bool IsOpaque() const override { return false; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    static MaterialColor DefaultDescription();

private:
    Color baseColour{1.0f, 1.0f, 1.0f, 1.0f};
    u64 startTime = 0;
    MaterialColor description;
    RefPointer<Material> inner;
};

} // namespace VARO
