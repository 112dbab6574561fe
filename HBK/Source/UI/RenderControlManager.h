#pragma once

#include "Base/RefPointer.h"
#include "Platform/Qt/ModalUpdateReciever.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

class Render;
class Texture;
class VertexBuffer;

// The control manager of the OpenGL window: it owns the renderer reference,
// the two shared vertex buffers every control draws rectangles and lines
// with and the white texel of the untextured ones, lets controls make render
// resources through its object factory, repaints the window when something
// in the tree is marked, and draws the whole tree on each paint.
class RenderControlManager : public ControlManager, public ModalUpdateReciever
{
public:
    // The root layer: its buffer is the window itself.
    class RenderRoot : public Control
    {
    public:
        explicit RenderRoot(ControlManager* owner) : Control(owner, RootLayer) {}

        void BeginBufferRender(ControlRenderContext& context) override;
    };

    RenderControlManager(Window* ownerWindow, Render* renderer);
    ~RenderControlManager() override;

    void Shutdown() override;

    bool Initialize() override;
    Control* CreateLayerControl(int index) override;
    // The base tick, then a repaint request when needed.
    void Update() override;
    // A paint always redraws the whole window.
    void OnPaint(void* paintContext) override;
    void ModalUpdate() override { RequestRedraw(); }

    Render* GetRender() const { return render.Get(); }
    // The renderer a manager's controls draw with; null for a manager that draws nothing.
    static Render* RenderOf(ControlManager* manager);
    // Asks the window for a repaint when the root is marked and not empty.
    void RequestRedraw();

    VertexBuffer* GetQuadBuffer() const { return quadBuffer.Get(); }
    VertexBuffer* GetLineBuffer() const { return lineBuffer.Get(); }
    Texture* GetBlankTexture() const { return blankTexture.Get(); }

protected:
    // The seam to the window's repaint request.
    virtual void InvalidateWindow();

private:
    bool RootNeedsPaint() const;
    void Paint();
    RefPointer<VertexBuffer> CreateSharedBuffer(u32 vertexCount);
    RefPointer<Texture> CreateBlankTexture();

    RefPointer<Render> render;
    RefPointer<VertexBuffer> quadBuffer;
    RefPointer<VertexBuffer> lineBuffer;
    RefPointer<Texture> blankTexture;
};

} // namespace VARO
