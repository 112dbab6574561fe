#pragma once

#include "Base/Color.h"
#include "Base/Geometry/IntVector2.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/Control.h"

namespace VARO {

// A control with a blend colour and alpha that can render itself and its
// children into a texture of its own, and then shows that texture instead of
// redrawing the subtree on every repaint. Colours are kept premultiplied by
// their alpha, to match the control blend function.
class BufferedAbleRenderControl : public Control
{
public:
    // The render-target format of a buffer: 8-bit RGBA.
    static constexpr u32 BufferPixelFormat = 0x40000420u;
    // Above this alpha (a little over 1/65536) the control takes the mouse.
    static constexpr float HittableAlpha = 1.5259022e-5f;

    explicit BufferedAbleRenderControl(ControlManager* owner);
    ~BufferedAbleRenderControl() override;

    void SetAlpha(float alpha);
    float GetAlpha() const { return blendColor.a; }
    // Takes a colour with straight alpha; keeps it premultiplied.
    void SetBlendColor(const Color& color);
    const Color& GetBlendColor() const { return blendColor; }
    void SetBufferClearColor(const Color& color);
    const Color& GetBufferClearColor() const { return bufferClearColor; }
    void SetBufferFormat(u32 transparency, u32 wrapMode, const Vector2& scale);

    Texture* GetBufferTexture() const { return bufferTexture.Get(); }
    const IntVector2& GetBufferSize() const { return bufferSize; }
    const Vector2& GetBufferScale() const { return bufferScale; }
    u32 GetBufferTransparency() const { return bufferTransparency; }
    u32 GetBufferWrapMode() const { return bufferWrapMode; }

    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    bool OnBufferingEnabled() override;
    void OnBufferingDisabled() override;
    void DrawBuffer(ControlRenderContext& context) override;
    void BeginBufferRender(ControlRenderContext& context) override;

    virtual RefPointer<Texture> CreateBufferTexture(const IntVector2& pixels);
    // Whether the next render into the buffer draws over what it holds instead of clearing it
    // first: for a picture drawn a slice per frame.
    virtual bool KeepsBufferContent() const { return false; }
    // Called when the blend colour or alpha changed.
    virtual void OnAppearanceChanged() {}

    // The smallest power of two not below the side (0 stays 0).
    static s32 PowerOfTwoAtLeast(s32 side);

protected:
    bool IsBufferingRequested() const { return (GetInteractionFlags() & InteractionBuffered) != 0; }
    void InvalidateUnlessDrawing();

private:
    void ApplyColorChange();
    bool MakeBufferTexture();
    void TurnBufferingOff();

    Color blendColor;
    // The blend colour with straight alpha, so that alpha changes never lose its hue.
    Color straightColor;
    Color bufferClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    RefPointer<Texture> bufferTexture;
    IntVector2 bufferSize;
    Vector2 bufferScale{1.0f, 1.0f};
    u32 bufferTransparency = 0;
    u32 bufferWrapMode = 1;
};

} // namespace VARO
