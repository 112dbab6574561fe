#include "UI/RenderControlManager.h"

#include "Base/Bitmap/PixelFormat.h"
#include "Base/ObjectFactory.h"
#include "Platform/Qt/Font.h"
#include "Platform/Qt/Window.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/ControlRenderContext.h"
#include "UI/MacWindowResizeRootControl.h"
#include "UI/ProxyFactory.h"

namespace VARO {

void RenderControlManager::RenderRoot::BeginBufferRender(ControlRenderContext& context)
{
    context.pixelScale = Vector2(1.0f, 1.0f);
    context.mode = ControlRenderContext::ModeNone;
    Render* renderer = context.render;
    if (!renderer)
        return;
    renderer->SetRenderTarget(nullptr);
    renderer->DisableScissor();
    renderer->SetClearColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    renderer->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
}

RenderControlManager::RenderControlManager(Window* ownerWindow, Render* renderer)
    : ControlManager(ownerWindow), render(renderer)
{
    ownerWindow->SetModalUpdateReciever(this);
}

RenderControlManager::~RenderControlManager()
{
    blankTexture = nullptr;
    lineBuffer = nullptr;
    quadBuffer = nullptr;
    render = nullptr;
}

Render* RenderControlManager::RenderOf(ControlManager* manager)
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(manager);
    return renderManager ? renderManager->GetRender() : nullptr;
}

void RenderControlManager::Shutdown()
{
    // The window may outlive its manager; it must not tick a dead one.
    Window* ownerWindow = GetWindow();
    if (ownerWindow && ownerWindow->GetModalUpdateReciever() == this)
        ownerWindow->SetModalUpdateReciever(nullptr);
    ControlManager::Shutdown();
}

bool RenderControlManager::Initialize()
{
    if (!render || !ControlManager::Initialize())
        return false;
    ObjectFactory* factory = GetObjectFactory();
    ObjectFactory* renderFactory = render->GetObjectFactory();
    factory->RegisterSpecific(typeid(Texture), Make<ProxyFactory<Texture>>(renderFactory));
    factory->RegisterSpecific(typeid(VertexBuffer), Make<ProxyFactory<VertexBuffer>>(renderFactory));
    factory->RegisterSpecific(typeid(Font), Make<ProxyFactory<Font>>(renderFactory));
    factory->RegisterSpecific(typeid(TextLayoutRender), Make<ProxyFactory<TextLayoutRender>>(renderFactory));

    quadBuffer = CreateSharedBuffer(4);
    if (!quadBuffer)
        return false;
    const u32 quadIndices[4] = {0, 1, 2, 3};
    quadBuffer->SetIndices(quadIndices, 0, 4, 0);
    quadBuffer->SetPrimitiveType(VertexBuffer::kTriangleStrip);

    lineBuffer = CreateSharedBuffer(2);
    if (!lineBuffer)
        return false;
    const u32 lineIndices[2] = {0, 1};
    lineBuffer->SetIndices(lineIndices, 0, 2, 0);
    lineBuffer->SetPrimitiveType(VertexBuffer::kLines);
    const float lineCoordinates[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    lineBuffer->SetTextureCoordinates(lineCoordinates, 0);
    // Without it the untextured rectangles and lines are drawn as before, only dearer.
    blankTexture = CreateBlankTexture();
    return true;
}

// Both buffers carry texture coordinates, so that every rectangle and line is drawn alike.
RefPointer<VertexBuffer> RenderControlManager::CreateSharedBuffer(u32 vertexCount)
{
    VertexBuffer::CreateArgs args;
    args.vertexCount = vertexCount;
    args.indexCount = vertexCount;
    args.dynamic = true;
    args.normals = false;
    args.colorFrameCount = 1;
    args.textureCoordinateComponents.Append(2);
    return GetObjectFactory()->Make<VertexBuffer>(&args);
}

// One white texel in the pixel format and with the settings of the interface's images: a
// rectangle or line drawn with it shows its colour unchanged, through the same driver
// program as the images. A software driver builds a program for every combination of
// vertex layout, texturing and blending it meets, at the first frame that meets it.
RefPointer<Texture> RenderControlManager::CreateBlankTexture()
{
    u8 white[4] = {0xff, 0xff, 0xff, 0xff};
    Texture::CreateArgs2D args;
    args.alphaMode = 2;
    args.image.width = 1;
    args.image.height = 1;
    args.image.format = static_cast<u32>(PixelFormats::A8R8G8B8);
    args.image.size = sizeof(white);
    args.image.rowBytes = sizeof(white);
    args.image.pixels = white;
    return GetObjectFactory()->Make<Texture>(&args);
}

Control* RenderControlManager::CreateLayerControl(int index)
{
    if (index == Control::RootLayer)
        return new RenderRoot(this);
    return new MacWindowResizeRootControl(this, index);
}

void RenderControlManager::Update()
{
    ControlManager::Update();
    RequestRedraw();
}

bool RenderControlManager::RootNeedsPaint() const
{
    const Control* root = GetRootLayer();
    return root && root->NeedsRedraw() && root->GetSize().x > 0.0f && root->GetSize().y > 0.0f;
}

void RenderControlManager::RequestRedraw()
{
    if (RootNeedsPaint())
        InvalidateWindow();
}

void RenderControlManager::InvalidateWindow()
{
    if (Window* ownerWindow = GetWindow())
        ownerWindow->Invalidate(nullptr);
}

void RenderControlManager::OnPaint(void* /*paintContext*/)
{
    if (Control* root = GetRootLayer())
        root->Invalidate(true);
    Paint();
}

void RenderControlManager::Paint()
{
    if (!RootNeedsPaint() || !render)
        return;
    ControlRenderContext context;
    context.render = render.Get();
    context.quadBuffer = quadBuffer.Get();
    context.lineBuffer = lineBuffer.Get();
    context.blankTexture = blankTexture.Get();
    render->BeginFrame();
    Draw(context);
    render->EndFrame();
    render->Present();
}

} // namespace VARO
