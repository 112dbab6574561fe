/*
 * Carries out the engine's drawing interface on desktop OpenGL, with fixed-function state and
 * shader objects side by side. The shader, the textures, the vertex buffer and the render target
 * are remembered in members, so setting the same one again makes no driver call, and EndFrame
 * clears the bindings. Many setters wrap their driver calls in a guarded block, while helpers such
 * as SwitchRenderTarget and UploadInstanceRows run inside the block of their caller. Rectangles
 * are measured from the top left and turned over against the height of the current destination, so
 * the target has to be set before the viewport and the scissor.
 */
#include "Render/OpenGLRender/OpenGLRender.h"

#include "Base/Clock.h"
#include "Base/ObjectFactory.h"
#include "Platform/Qt/FontPlatformFactory.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLShader.h"
#include "Render/OpenGLRender/OpenGLShader20.h"
#include "Render/OpenGLRender/OpenGLShaderFactory.h"
#include "Render/OpenGLRender/OpenGLTexture2DMultipleRenderTargetFBO.h"
#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"
#include "Render/OpenGLRender/OpenGLVertexBufferFactory.h"
#include "Render/OpenGLRender/PlatformTextLayout.h"
#include "Render/OpenGLRender/PlatformTextLayoutFactory.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#endif

namespace VARO {

namespace {

// LookUp uses the engine's enumeration value as the index, so the order of the entries must follow
// the enumeration: value 3 is GL_LEQUAL.
constexpr GLenum kCompareFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Source and destination factors share this table, in which value 2 is GL_SRC_ALPHA and value 3 is
// GL_ONE_MINUS_SRC_ALPHA.
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR,
                                    GL_CONSTANT_ALPHA,
                                    GL_ONE_MINUS_CONSTANT_ALPHA};
constexpr GLenum kPolygonModes[] = {GL_POINT, GL_LINE, GL_FILL};
constexpr GLenum kFrontFaces[] = {GL_CW, GL_CCW};

// The OpenGL constant of an enumeration value, or false for a value outside it.
template <std::size_t Size>
bool LookUp(const GLenum (&table)[Size], s32 value, GLenum& constant)
{
    // For a value outside the table the output stays untouched, and the setters that use this skip
    // the driver call, so the previous state remains.
    if (value < 0 || static_cast<std::size_t>(value) >= Size)
        return false;
    constant = table[value];
    return true;
}

GLenum TargetOfKind(s32 kind)
{
    switch (kind)
    {
    case Texture::kThreeDimensional:
        return GL_TEXTURE_3D;
    case Texture::kCube:
        return GL_TEXTURE_CUBE_MAP;
    // Kinds not named above, the two-dimensional one among them, use the plain 2D target.
    default:
        return GL_TEXTURE_2D;
    }
}

// The largest power of two not above the value (which is positive).
s32 FloorPowerOfTwo(s32 value)
{
    s32 power = 1;
    // Comparing with half the value keeps the doubling from overflowing or going too far. For 5000
    // the power 2048 is not above 2500 and doubles to 4096, which is above it and ends the loop.
    while (power <= value / 2)
        power *= 2;
    return power;
}

constexpr Version kOpenGL11{1, 1, 0, 0};
constexpr u32 kSphereSlices = 32;
constexpr u32 kSphereStacks = 32;

} // namespace

// The loader fills gl while dispatchComplete is being initialized, so gl has to be declared before
// it in the class. The result is checked before any driver call is made here or in Initialize.
OpenGLRender::OpenGLRender(u32 level, const OpenGLProcAddressFunction& getProcAddress)
    : compatibilityModeLevel(level), dispatchComplete(LoadOpenGLDispatch(gl, getProcAddress))
{
    DetectExtensions();
}

// Takes a table that is already filled, such as the one of an OpenGLRecorder, and counts it as
// complete without a check.
OpenGLRender::OpenGLRender(u32 level, const OpenGLDispatch& dispatch)
    : compatibilityModeLevel(level), gl(dispatch), dispatchComplete(true)
{
    DetectExtensions();
}

OpenGLRender::~OpenGLRender() = default;

void OpenGLRender::DetectExtensions()
{
    // An empty set is made first, so that the pointer is valid even when the table is incomplete
    // or detection does not finish. Other methods use it without a null check.
    extensions = std::make_unique<OpenGLExtensions>();
    if (!dispatchComplete)
        return;
    VARO_OPENGL_GUARDED({ extensions = std::make_unique<OpenGLExtensions>(compatibilityModeLevel, gl); });
}

bool OpenGLRender::Initialize()
{
    if (!dispatchComplete)
        return false;
    // Stays false unless the block gets as far as the limits and the version test, so a block that
    // ends early counts as a failed start.
    bool succeeded = false;
    VARO_OPENGL_GUARDED({
        objectFactory = Make<ObjectFactory>();
        RegisterCreators();
        SetDefaultState();
        succeeded = ReadLimits() && extensions->glVersion >= kOpenGL11;
        if (succeeded && IsSoftwareRasterizer(reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))))
            flushesDrawingInSlices = true;
    });
    return succeeded;
}

bool OpenGLRender::IsSoftwareRasterizer(const char* rendererName)
{
    // Without a name the renderer is taken for hardware, and drawing is not flushed in slices.
    if (rendererName == nullptr)
        return false;
    std::string name(rendererName);
    // Case is folded first so that "Software Rasterizer" is found too. The unsigned char matters
    // because std::tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer"})
    {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

void OpenGLRender::RegisterCreators()
{
    objectFactory->Register(typeid(OpenGLVertexBuffer), Make<OpenGLVertexBufferFactory>(this),
                            typeid(VertexBuffer));
    objectFactory->Register(typeid(OpenGLTexture), Make<OpenGLTextureFactory>(this), typeid(Texture));
    objectFactory->Register(typeid(FontPlatform), Make<FontPlatformFactory>(), typeid(Font));
    objectFactory->Register(typeid(OpenGLShader), Make<OpenGLShaderFactory>(this), typeid(Shader));
    // One factory object serves both registrations below, so layouts and their renders come from
    // the same place.
    RefPointer<PlatformTextLayoutFactory> textLayouts = Make<PlatformTextLayoutFactory>(this);
    objectFactory->Register(typeid(PlatformTextLayout), textLayouts, typeid(TextLayout));
    objectFactory->Register(typeid(TextLayoutRender), textLayouts, typeid(TextLayout));
}

void OpenGLRender::SetDefaultState()
{
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.DepthFunc(GL_LEQUAL);
    // Only the factors are set here; blending itself is switched on by EnableBlending.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

GLint OpenGLRender::ReadInteger(GLenum name)
{
    // A driver that rejects the name writes nothing, so an unknown limit reads as 0.
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

bool OpenGLRender::ReadLimits()
{
    const GLint maxTextureSize = ReadInteger(GL_MAX_TEXTURE_SIZE);
    // A size of zero or less is no usable answer from the driver, and Initialize then fails.
    if (maxTextureSize <= 0)
        return false;
    limits.maxTextureSize = FloorPowerOfTwo(maxTextureSize);
    // Asking for a limit the driver does not know raises an OpenGL error, so the limits below are
    // read only along with the feature they belong to. A limit that is skipped keeps the value it
    // had.
    if (extensions->framebufferObject)
        limits.maxColorAttachments = ReadInteger(GL_MAX_COLOR_ATTACHMENTS_EXT);
    if (extensions->textureFloat)
        limits.maxVertexTextureUnits = ReadInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    if (extensions->glsl120)
    {
        limits.maxTextureUnits = ReadInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
        limits.maxCombinedTextureUnits = ReadInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
        limits.maxFragmentUniformComponents = ReadInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS);
        limits.maxVertexUniformComponents = ReadInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
        limits.maxVaryingFloats = ReadInteger(GL_MAX_VARYING_FLOATS);
    }
    return true;
}

void OpenGLRender::FinalRelease()
{
    // The queues were made with a pointer to this renderer, so they are cleared before the base
    // class lets go of its own parts.
    renderQueues.Clear();
    Render::FinalRelease();
}

void OpenGLRender::Shutdown()
{
    // Driver objects are freed first, while the textures are still registered and the dispatch
    // table can still be used.
    OnClose();
    FinalRelease();
}

void OpenGLRender::OnResize(const Vector2&, const Vector2& contentSize)
{
    drawingSize = contentSize;
}

void OpenGLRender::OnClose()
{
    // The list is walked while the textures free their driver objects, so ReleaseResources must
    // not register or unregister any. Zeroing the buffer name afterwards lets UploadInstanceRows
    // make a new buffer if drawing goes on.
    VARO_OPENGL_GUARDED({
        for (Texture* texture : registeredTextures)
            texture->ReleaseResources();
        if (instanceBufferName != 0)
            gl.DeleteBuffers(1, &instanceBufferName);
        instanceBufferName = 0;
    });
}

void OpenGLRender::RegisterTexture(Texture* texture)
{
    registeredTextures.Append(texture);
}

void OpenGLRender::UnregisterTexture(Texture* texture)
{
    // The order of the list carries no meaning, since OnClose visits all entries, so the cheaper
    // unordered removal will do.
    registeredTextures.RemoveUnordered(texture);
}

ObjectFactory* OpenGLRender::GetObjectFactory() const
{
    return objectFactory.Get();
}

float OpenGLRender::GetDestinationHeight() const
{
    const float height = renderTarget != nullptr ? renderTarget->GetStorageSize().y : drawingSize.y;
    // Rounds to the nearest pixel, so a height of 599.9998 left by float arithmetic counts as 600;
    // the cast in ToWindowCoordinates alone would cut it to 599.
    return std::floor(height + 0.5f);
}

void OpenGLRender::ToWindowCoordinates(const Rect& rect, GLint (&box)[4]) const
{
    // OpenGL counts rows from the bottom. A rectangle at (10, 20) of 100 by 50 on a destination
    // 600 high gives the box 10, 600 - (20 + 50) = 530, 100, 50. Positions round down and sizes
    // round up.
    const GLint top = static_cast<GLint>(std::floor(rect.min.y));
    const GLint height = static_cast<GLint>(std::ceil(rect.GetHeight()));
    box[0] = static_cast<GLint>(std::floor(rect.min.x));
    box[1] = static_cast<GLint>(GetDestinationHeight()) - (top + height);
    box[2] = static_cast<GLint>(std::ceil(rect.GetWidth()));
    box[3] = height;
}

void OpenGLRender::SetViewport(const Rect& rect)
{
    GLint box[4];
    // The rectangle is remembered only when the block succeeds, so the member does not claim a
    // viewport that the driver never received.
    if (VARO_OPENGL_GUARDED({
            ToWindowCoordinates(rect, box);
            gl.Viewport(box[0], box[1], box[2], box[3]);
        }))
        viewport = rect;
}

// The box is worked out with the height of the destination at this moment, so after a change to a
// target of another height the scissor has to be set again. Setting it also switches the scissor
// test on, until DisableScissor.
void OpenGLRender::SetScissor(const Rect& rect)
{
    GLint box[4];
    if (VARO_OPENGL_GUARDED({
            ToWindowCoordinates(rect, box);
            gl.Scissor(box[0], box[1], box[2], box[3]);
            gl.Enable(GL_SCISSOR_TEST);
        }))
        scissor = rect;
}

void OpenGLRender::DisableScissor()
{
    VARO_OPENGL_GUARDED({ gl.Disable(GL_SCISSOR_TEST); });
}

void OpenGLRender::SetClearColor(const Color& color)
{
    VARO_OPENGL_GUARDED({ gl.ClearColor(color.r, color.g, color.b, color.a); });
}

void OpenGLRender::Clear(u32 flags)
{
    GLbitfield mask = 0;
    if (flags & kClearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return;
    // OpenGL applies the scissor box and the write masks to clearing as well, so the depth buffer
    // keeps its contents while depth writes are off.
    VARO_OPENGL_GUARDED({ gl.Clear(mask); });
}

bool OpenGLRender::MakeContextCurrent()
{
    // Within a frame the context counts as current already, and without an activator the owner is
    // taken to look after it.
    if (inFrame || !contextActivator)
        return true;
    if (!contextActivator())
        return false;
    // Activating binds the window's framebuffer; a target still recorded as current
    // must stay the destination.
    if (renderTarget != nullptr && extensions->framebufferObject)
        return VARO_OPENGL_GUARDED({ gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, GetFramebufferOf(renderTarget)); });
    return true;
}

bool OpenGLRender::BeginFrame()
{
    // This has to come before inFrame is set, because MakeContextCurrent does nothing once a frame
    // is running.
    const bool current = MakeContextCurrent();
    inFrame = true;
    return current;
}

void OpenGLRender::EndFrame()
{
    // This also clears inFrame, so the next MakeContextCurrent activates the context again.
    ResetBindings();
}

void OpenGLRender::Present()
{
    // The platform layer presents the window; what is queued only has to reach it.
    VARO_OPENGL_GUARDED({ gl.Flush(); });
}

void OpenGLRender::SetCapability(GLenum capability, bool enable)
{
    VARO_OPENGL_GUARDED({
        if (enable)
            gl.Enable(capability);
        else
            gl.Disable(capability);
    });
}

void OpenGLRender::SetCullMode(s32 mode)
{
    // Values other than kCullNone and kCullBack cull the front faces.
    VARO_OPENGL_GUARDED({
        if (mode == kCullNone)
        {
            gl.Disable(GL_CULL_FACE);
            return;
        }
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(mode == kCullBack ? GL_BACK : GL_FRONT);
    });
}

void OpenGLRender::SetPolygonMode(s32 mode)
{
    GLenum constant = 0;
    if (LookUp(kPolygonModes, mode, constant))
        VARO_OPENGL_GUARDED({ gl.PolygonMode(GL_FRONT_AND_BACK, constant); });
}

void OpenGLRender::SetFrontFace(s32 face)
{
    GLenum constant = 0;
    if (LookUp(kFrontFaces, face, constant))
        VARO_OPENGL_GUARDED({ gl.FrontFace(constant); });
}

void OpenGLRender::SetLineWidth(u32 width)
{
    VARO_OPENGL_GUARDED({ gl.LineWidth(static_cast<GLfloat>(width)); });
}

void OpenGLRender::SetDepthFunction(s32 function)
{
    GLenum constant = 0;
    if (LookUp(kCompareFunctions, function, constant))
        VARO_OPENGL_GUARDED({ gl.DepthFunc(constant); });
}

void OpenGLRender::SetPolygonOffset(float factor, float units)
{
    VARO_OPENGL_GUARDED({ gl.PolygonOffset(factor, units); });
}

void OpenGLRender::SetAlphaFunction(s32 function, float reference)
{
    GLenum constant = 0;
    // The reference shrinks with the render alpha, so that a faded object keeps its outline: with
    // a reference of 0.5 and an alpha of 0.4 the test compares with 0.2. The alpha is read at this
    // moment, so SetAlpha has to come first.
    if (LookUp(kCompareFunctions, function, constant))
        VARO_OPENGL_GUARDED({ gl.AlphaFunc(constant, reference * renderAlpha); });
}

void OpenGLRender::SetBlendFunction(s32 source, s32 destination)
{
    GLenum sourceFactor = 0;
    GLenum destinationFactor = 0;
    // One bad value rejects the pair, so the driver does not end up with a mix of new and old
    // factors.
    if (!LookUp(kBlendFactors, source, sourceFactor) || !LookUp(kBlendFactors, destination, destinationFactor))
        return;
    // Kept as engine values so that SetAlphaCoverage can send the same pair again.
    blendSource = source;
    blendDestination = destination;
    // Makes the alpha left in the target a true coverage. A half-opaque pixel over an opaque one,
    // with GL_ONE_MINUS_SRC_ALPHA as destination, would leave 0.5 * 0.5 + 0.5 * 1 = 0.75; with a
    // source factor of one for alpha it leaves 0.5 + 0.5 = 1.
    if (alphaCoverage && sourceFactor == GL_SRC_ALPHA && extensions->openGL20)
        VARO_OPENGL_GUARDED({ gl.BlendFuncSeparate(sourceFactor, destinationFactor, GL_ONE, destinationFactor); });
    else
        VARO_OPENGL_GUARDED({ gl.BlendFunc(sourceFactor, destinationFactor); });
}

void OpenGLRender::SetAlphaCoverage(bool enable)
{
    if (enable == alphaCoverage)
        return;
    alphaCoverage = enable;
    // The switch changes which driver call the factors need, so the current pair is sent again at
    // once.
    SetBlendFunction(blendSource, blendDestination);
}

s32 OpenGLRender::GetMaxClipPlanes()
{
    s32 planes = 0;
    VARO_OPENGL_GUARDED({ planes = ReadInteger(GL_MAX_CLIP_PLANES); });
    return planes;
}

void OpenGLRender::SetClipPlane(const Plane& plane, u32 index)
{
    // OpenGL moves a clip plane by the modelview matrix that is loaded when the plane is set. The
    // view matrix alone is therefore loaded for a moment, which puts the plane in world space, and
    // the former matrix and matrix mode are restored afterwards.
    const GLdouble equation[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.d};
    VARO_OPENGL_GUARDED({
        const GLint mode = ReadInteger(GL_MATRIX_MODE);
        const bool otherMode = mode != GL_MODELVIEW;
        if (otherMode)
            gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        gl.LoadMatrixf(viewMatrix.m);
        gl.ClipPlane(GL_CLIP_PLANE0 + index, equation);
        gl.PopMatrix();
        if (otherMode)
            gl.MatrixMode(static_cast<GLenum>(mode));
    });
}

void OpenGLRender::EnableBlending(bool enable)
{
    blending = enable;
    SetCapability(GL_BLEND, enable);
}

void OpenGLRender::EnableLighting(bool enable)
{
    // Remembered because ApplyMaterialColors draws in plain white while lighting is off.
    lighting = enable;
    SetCapability(GL_LIGHTING, enable);
}

void OpenGLRender::EnableLocalViewer(bool enable)
{
    VARO_OPENGL_GUARDED({ gl.LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, enable ? GL_TRUE : GL_FALSE); });
}

void OpenGLRender::ApplyColorMask()
{
    // OpenGL takes the mask for the four channels in one call, so the colour and alpha switches
    // are kept apart in members and sent together here.
    const GLboolean rgb = colorWrite ? GL_TRUE : GL_FALSE;
    VARO_OPENGL_GUARDED({ gl.ColorMask(rgb, rgb, rgb, alphaWrite ? GL_TRUE : GL_FALSE); });
}

void OpenGLRender::SetColorWrite(bool enable)
{
    colorWrite = enable;
    ApplyColorMask();
}

void OpenGLRender::SetAlphaWrite(bool enable)
{
    alphaWrite = enable;
    ApplyColorMask();
}

void OpenGLRender::EnableAlphaTest(bool enable)
{
    SetCapability(GL_ALPHA_TEST, enable);
}

void OpenGLRender::EnableDepthTest(bool enable)
{
    SetCapability(GL_DEPTH_TEST, enable);
}

void OpenGLRender::SetDepthWrite(bool enable)
{
    VARO_OPENGL_GUARDED({ gl.DepthMask(enable ? GL_TRUE : GL_FALSE); });
}

void OpenGLRender::EnablePolygonOffsetFill(bool enable)
{
    SetCapability(GL_POLYGON_OFFSET_FILL, enable);
}

void OpenGLRender::EnableClipPlane(bool enable, u32 index)
{
    SetCapability(GL_CLIP_PLANE0 + index, enable);
}

void OpenGLRender::EnableFog(bool enable)
{
    SetCapability(GL_FOG, enable);
}

RenderQueue* OpenGLRender::GetRenderQueue(u32 id)
{
    // A queue is made the first time its id is asked for. The map holds a reference to it, so the
    // bare pointer handed out remains good until FinalRelease clears the queues.
    if (RefPointer<RenderQueue>* found = renderQueues.Lookup(id))
        return found->Get();
    RefPointer<RenderQueue> queue = Make<RenderQueue>(this, RenderQueue::kDefaultReserve);
    renderQueues[id] = queue;
    return queue.Get();
}

void OpenGLRender::SetProjectionMatrix(const Matrix3D& matrix)
{
    // Leaves GL_PROJECTION as the matrix mode. The view and world setters choose their own mode,
    // so they can follow in any case.
    projectionMatrix = matrix;
    VARO_OPENGL_GUARDED({
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(projectionMatrix.m);
    });
}

void OpenGLRender::SetViewMatrix(const Matrix3D& matrix)
{
    viewMatrix = matrix;
    // A new view drops the world matrix, so the view has to be set before the world.
    worldMatrix.SetIdentity();
    VARO_OPENGL_GUARDED({
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(viewMatrix.m);
    });
}

void OpenGLRender::SetWorldMatrix(const Matrix3D& matrix)
{
    worldMatrix = matrix;
    // OpenGL keeps view and world in one matrix, so their product is loaded and the view matrix
    // stays stored for the next world.
    const Matrix3D modelView = viewMatrix * worldMatrix;
    VARO_OPENGL_GUARDED({
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(modelView.m);
    });
}

void OpenGLRender::SetLight(const Light* light, u32 index)
{
    // OpenGL moves positions and directions by the modelview matrix at the time of the call, so
    // lights given in world space have to be set after SetViewMatrix and before SetWorldMatrix.
    const GLenum name = GL_LIGHT0 + index;
    VARO_OPENGL_GUARDED({
        if (light == nullptr)
        {
            // A null light switches this index off and leaves its other values alone.
            gl.Disable(name);
            return;
        }
        gl.Lightfv(name, GL_DIFFUSE, &light->diffuse.r);
        gl.Lightfv(name, GL_AMBIENT, &light->ambient.r);
        gl.Lightfv(name, GL_SPECULAR, &light->specular.r);
        const GLfloat direction[4] = {light->direction.x, light->direction.y, light->direction.z, 0.0f};
        const GLfloat position[4] = {light->position.x, light->position.y, light->position.z, 1.0f};
        switch (light->type)
        {
        case kDirectional:
            // The fourth component is 0 here, which makes OpenGL treat the vector as a direction
            // to an endlessly distant light; the position used below has 1.
            gl.Lightfv(name, GL_POSITION, direction);
            break;
        case kPointLight:
            gl.Lightf(name, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
            gl.Lightf(name, GL_LINEAR_ATTENUATION, light->linearAttenuation);
            gl.Lightf(name, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
            // A cutoff of 180 degrees turns the cone off, which is needed when the same index was
            // a spot light before.
            gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
            gl.Lightfv(name, GL_POSITION, position);
            break;
        case kSpot:
            gl.Lightf(name, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
            gl.Lightf(name, GL_LINEAR_ATTENUATION, light->linearAttenuation);
            gl.Lightf(name, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
            gl.Lightf(name, GL_SPOT_CUTOFF, light->spotCutoff);
            gl.Lightf(name, GL_SPOT_EXPONENT, light->spotExponent);
            gl.Lightfv(name, GL_SPOT_DIRECTION, direction);
            gl.Lightfv(name, GL_POSITION, position);
            break;
        default:
            break;
        }
        gl.Enable(name);
    });
}

void OpenGLRender::SetAlpha(float alpha)
{
    // The value is only stored. It reaches the driver with the next SetAlphaFunction and, while
    // lighting is on, through ApplyMaterialColors.
    renderAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

Texture* OpenGLRender::GetTexture(u32 unit) const
{
    return unit < kTextureUnitCount ? textureUnits[unit].texture : nullptr;
}

void OpenGLRender::BindTextureOnUnit(TextureUnit& unit, Texture* texture, u32 frame, bool setEnvironment)
{
    // The index comes from the position in the array, so the unit must be an element of
    // textureUnits and not a copy.
    const u32 unitIndex = static_cast<u32>(&unit - textureUnits);
    VARO_OPENGL_GUARDED({
        if (extensions->multitexture)
            gl.ActiveTexture(GL_TEXTURE0 + unitIndex);
        const s32 kind = texture != nullptr ? texture->GetType() : -1;
        if (kind != unit.kind)
        {
            // Fixed-function texturing switches each target on its own, so the old one is disabled
            // before a texture of another kind takes the unit.
            if (unit.target != 0)
                gl.Disable(unit.target);
            if (texture != nullptr)
            {
                const GLenum generation[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
                // Cube maps are looked up with generated coordinates, which would distort textures
                // of the other kinds, so generation goes off when a cube map is replaced and on
                // when one arrives.
                if (unit.kind == Texture::kCube)
                    std::for_each(std::begin(generation), std::end(generation), [&](GLenum g) { gl.Disable(g); });
                if (kind == Texture::kCube)
                    std::for_each(std::begin(generation), std::end(generation), [&](GLenum g) { gl.Enable(g); });
                // An unbinding does not reach this line, so the unit still remembers that it held
                // a cube map, and generation is switched off when a texture of another kind
                // arrives.
                unit.kind = kind;
            }
        }
        if (texture != nullptr)
        {
            unit.target = TargetOfKind(kind);
            if (setEnvironment)
                gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            // Enabled on each bind, because an unbinding disables the target while the kind stays
            // the same: the same kind coming back would otherwise remain off.
            gl.Enable(unit.target);
            gl.BindTexture(unit.target, texture->GetHandle(frame));
        }
        else
        {
            if (unit.target != 0)
                gl.BindTexture(unit.target, 0);
            unit.target = 0;
        }
    });
}

void OpenGLRender::SetTexture(Texture* texture, u32 frame, u32 unitIndex)
{
    if (unitIndex >= kTextureUnitCount)
        return;
    TextureUnit& unit = textureUnits[unitIndex];
    // Another frame of the same texture has to be bound too, since the handle is looked up by
    // frame.
    if (unit.texture == texture && unit.frame == frame)
        return;
    unit.texture = texture;
    unit.frame = frame;
    BindTextureOnUnit(unit, texture, frame, true);
}

void OpenGLRender::SetTexture(Texture* texture, u32 unitIndex)
{
    if (unitIndex >= kTextureUnitCount)
        return;
    TextureUnit& unit = textureUnits[unitIndex];
    if (unit.texture == texture)
        return;
    unit.texture = texture;
    // This overload binds the first frame and leaves the texture environment alone, while the one
    // with a frame sets it to modulate.
    BindTextureOnUnit(unit, texture, 0, false);
}

void OpenGLRender::SetShader(Shader* shader)
{
    if (shader == currentShader)
        return;
    // The old shader lets go before the new one binds, so its clean-up cannot undo the new state.
    // The member already names the new shader when Bind runs.
    VARO_OPENGL_GUARDED({
        if (currentShader != nullptr)
            currentShader->Unbind(this);
        currentShader = shader;
        if (shader != nullptr)
            shader->Bind(this);
    });
}

void OpenGLRender::SetVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == currentVertexBuffer)
        return;
    // A null buffer is only recorded, without a driver call, and makes DrawVertexBuffer do
    // nothing.
    currentVertexBuffer = buffer;
    if (buffer != nullptr)
        VARO_OPENGL_GUARDED({ buffer->Bind(); });
}

void OpenGLRender::BindDataTextures(VertexBuffer* buffer)
{
    if (buffer != nullptr)
        VARO_OPENGL_GUARDED({ buffer->BindDataTextures(); });
}

void OpenGLRender::UnbindDataTextures(VertexBuffer* buffer)
{
    if (buffer != nullptr)
        VARO_OPENGL_GUARDED({ buffer->UnbindDataTextures(); });
}

void OpenGLRender::SetMaterial(Material* material)
{
    // There is no shortcut for the same material: setting it again unapplies and applies it, which
    // sends values that have changed in the meantime.
    VARO_OPENGL_GUARDED({
        if (currentMaterial != nullptr)
            currentMaterial->Unapply(this);
        currentMaterial = material;
        if (material != nullptr)
            material->Apply(this);
    });
}

void OpenGLRender::ApplyOverrideMaterial()
{
    SetMaterial(overrideMaterial);
}

void OpenGLRender::NoteIndicesDrawn(u32 indexCount)
{
    if (!flushesDrawingInSlices)
        return;
    // Counts what has gone to a software rasterizer since the last flush. The count starts again
    // from zero and not from the remainder, so one very large draw causes a single flush.
    indicesSinceFlush += indexCount;
    if (indicesSinceFlush < kIndicesPerFlushedSlice)
        return;
    indicesSinceFlush = 0;
    gl.Flush();
}

void OpenGLRender::ApplyMaterialColors()
{
    // A shader that brings its own colours does not need the fixed-function ones.
    if (currentShader != nullptr && useShaderColors)
        return;
    if (!lighting)
    {
        // White leaves the colours of a texture as they are when the two are multiplied.
        gl.Color4ub(255, 255, 255, 255);
        return;
    }
    // Works on a copy, so that fading by the render alpha does not add up in the stored material
    // from draw to draw.
    Color diffuse = materialColor.diffuse;
    diffuse.a *= renderAlpha;
    gl.Color4f(diffuse.r, diffuse.g, diffuse.b, diffuse.a);
    // The driver reads four floats from this address, so Color must keep r, g, b and a next to
    // each other in this order.
    gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &diffuse.r);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &materialColor.ambient.r);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &materialColor.specular.r);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, &materialColor.emissive.r);
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, materialColor.shininess);
}

void OpenGLRender::DrawSphere(const Vector3& center, float radius, bool wireframe)
{
    Matrix3D translation;
    translation.SetTranslationMatrix(center);
    // The centre is in world space: the world matrix is left out, and the matrix in use before is
    // pushed and popped around the drawing.
    const Matrix3D modelView = viewMatrix * translation;
    // Stacks from the +z pole to the -z pole, slices around z, as a quadric sphere.
    const auto point = [](u32 stack, u32 slice) {
        // Stack 0 gives the +z pole, stack 16 a quarter turn and so the equator, and stack 32 the
        // -z pole.
        const float rho = std::numbers::pi_v<float> * static_cast<float>(stack) / kSphereStacks;
        const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(slice) / kSphereSlices;
        return Vector3(-std::sin(theta) * std::sin(rho), std::cos(theta) * std::sin(rho), std::cos(rho));
    };
    VARO_OPENGL_GUARDED({
        ApplyMaterialColors();
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        gl.LoadMatrixf(modelView.m);
        for (u32 stack = 0; stack < kSphereStacks; ++stack)
        {
            gl.Begin(wireframe ? GL_LINE_LOOP : GL_QUAD_STRIP);
            // A strip needs slice 32 as well, which repeats the place of slice 0 and closes the
            // seam.
            for (u32 slice = 0; slice <= kSphereSlices; ++slice)
            {
                // A line loop closes by itself, so the repeated slice is left out.
                if (wireframe && slice == kSphereSlices)
                    break;
                // A filled strip takes one point from this stack and one from the next for each
                // slice, while a loop stays on its own ring.
                for (u32 row = stack; row <= stack + (wireframe ? 0u : 1u); ++row)
                {
                    // On a unit sphere around the origin a point is its own normal, so one value
                    // serves for both and only the vertex is scaled by the radius.
                    const Vector3 normal = point(row, slice);
                    gl.Normal3f(normal.x, normal.y, normal.z);
                    gl.Vertex3f(normal.x * radius, normal.y * radius, normal.z * radius);
                }
            }
            gl.End();
        }
        gl.PopMatrix();
    });
}

void OpenGLRender::DrawBox(const Vector3& a, const Vector3& b, bool wireframe)
{
    struct Face
    {
        Vector3 normal;
        Vector3 corners[4];
    };
    // With a as the smaller corner on each axis, the corners of a face run counterclockwise seen
    // from outside, which agrees with its normal. Swapping one coordinate would turn the winding
    // around and make culling hide the wrong side.
    const Face faces[6] = {
        {{0, 0, -1}, {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}},
        {{0, 0, 1}, {{b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}}},
        {{1, 0, 0}, {{b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}}},
        {{-1, 0, 0}, {{a.x, b.y, a.z}, {a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}}},
        {{0, 1, 0}, {{b.x, b.y, b.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}}},
        {{0, -1, 0}, {{b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, a.y, a.z}, {b.x, a.y, a.z}}},
    };
    // Unlike the sphere, the box is drawn under the modelview matrix already loaded, so the
    // current world matrix moves it.
    VARO_OPENGL_GUARDED({
        ApplyMaterialColors();
        for (const Face& face : faces)
        {
            gl.Begin(wireframe ? GL_LINE_LOOP : GL_QUADS);
            gl.Normal3f(face.normal.x, face.normal.y, face.normal.z);
            for (const Vector3& corner : face.corners)
                gl.Vertex3f(corner.x, corner.y, corner.z);
            gl.End();
        }
    });
}

void OpenGLRender::DrawVertexBuffer()
{
    if (currentVertexBuffer != nullptr)
        VARO_OPENGL_GUARDED({ currentVertexBuffer->Draw(); });
}

bool OpenGLRender::SupportsInstances() const
{
    return gpuProcessing && extensions && extensions->instancedArrays;
}

void OpenGLRender::DrawVertexBufferInstances(const BasicArray<Matrix3D>& placements)
{
    if (currentVertexBuffer == nullptr || placements.IsEmpty())
        return;
    // One call for many copies needs the driver, the buffer and the shader to take part. If one of
    // them cannot, or no instance buffer can be had, DrawEachCopy draws the copies one after
    // another.
    const bool together = SupportsInstances() && currentVertexBuffer->CanDrawInstances() &&
                          currentShader != nullptr && currentShader->TakesInstancePlacements();
    VARO_OPENGL_GUARDED({
        if (!together || !UploadInstanceRows(placements))
        {
            DrawEachCopy(placements);
            return;
        }
        // A software rasterizer holds every triangle of a call until it is flushed, so the
        // copies go in calls of about one flushed slice each.
        const u32 indices = std::max<u32>(currentVertexBuffer->GetIndexCount(), 1);
        const u32 perCall = flushesDrawingInSlices
                                ? std::max<u32>(1, static_cast<u32>(kIndicesPerFlushedSlice / indices))
                                : placements.GetSize();
        for (u32 first = 0; first < placements.GetSize(); first += perCall)
        {
            // DrawInstances is given only a count, so a later group is reached by moving the start
            // of the arrays. With 20 placements and 8 per call the starts are 0, 8 and 16, and the
            // last call draws 4.
            PointInstanceRowsAt(first);
            currentVertexBuffer->DrawInstances(std::min(perCall, placements.GetSize() - first));
        }
        StopInstanceRows();
    });
}

void OpenGLRender::DrawEachCopy(const BasicArray<Matrix3D>& placements)
{
    // A copy is needed because SetWorldMatrix overwrites the member. Each placement is applied
    // within the caller's world matrix, which is put back at the end.
    const Matrix3D world = worldMatrix;
    for (const Matrix3D& placement : placements)
    {
        SetWorldMatrix(world * placement);
        currentVertexBuffer->Draw();
    }
    SetWorldMatrix(world);
}

bool OpenGLRender::UploadInstanceRows(const BasicArray<Matrix3D>& placements)
{
    // The buffer is made on first use and kept for later draws until OnClose deletes it.
    if (instanceBufferName == 0)
        gl.GenBuffers(1, &instanceBufferName);
    if (instanceBufferName == 0)
        return false;
    // Each copy takes three rows of four floats. The fourth row is not sent, so placements have to
    // be affine, with 0, 0, 0, 1 there.
    instanceRows.resize(static_cast<size_t>(placements.GetSize()) * 12);
    float* row = instanceRows.data();
    for (const Matrix3D& placement : placements)
    {
        for (u32 r = 0; r < 3; ++r, row += 4)
        {
            for (u32 column = 0; column < 4; ++column)
                row[column] = placement.m[column * 4 + r];
        }
    }
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, instanceBufferName);
    // Replacing the whole store lets the driver keep the old one for draws still under way instead
    // of waiting for them.
    gl.BufferData(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptr>(instanceRows.size() * sizeof(float)),
                  instanceRows.data(), GL_STREAM_DRAW_ARB);
    for (GLuint location : OpenGLShader20::kInstanceRowLocations)
    {
        gl.EnableVertexAttribArray(location);
        // A divisor of 1 moves the attribute on once per copy instead of once per vertex. The
        // pointers are still missing here, so PointInstanceRowsAt has to run before the draw.
        gl.VertexAttribDivisor(location, 1);
    }
    return true;
}

void OpenGLRender::PointInstanceRowsAt(u32 firstInstance)
{
    constexpr u64 kRowBytes = 4 * sizeof(float);
    // A copy takes 3 * 16 = 48 bytes, so copy 8 starts at byte 384 and its second row at 400.
    const u64 start = static_cast<u64>(firstInstance) * 3 * kRowBytes;
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, instanceBufferName);
    for (u32 r = 0; r < 3; ++r)
    {
        const u64 offset = start + r * kRowBytes;
        // While a buffer is bound OpenGL reads the last argument as a byte offset into it and not
        // as an address.
        gl.VertexAttribPointer(OpenGLShader20::kInstanceRowLocations[r], 4, GL_FLOAT, GL_FALSE,
                               static_cast<GLsizei>(3 * kRowBytes), reinterpret_cast<const void*>(offset));
    }
    // The attributes took note of the buffer when their pointers were set, so the draw still finds
    // it. Unbinding keeps later pointers into client memory from being read as offsets.
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
}

void OpenGLRender::StopInstanceRows()
{
    for (GLuint location : OpenGLShader20::kInstanceRowLocations)
    {
        // The divisor belongs to the location and not to the shader, so leaving it at 1 would
        // spoil later per-vertex data at the same place.
        gl.VertexAttribDivisor(location, 0);
        gl.DisableVertexAttribArray(location);
    }
    // An array leaves its attribute's constant value undefined; every other draw needs the identity.
    OpenGLShader20::ResetInstanceRows(gl);
}

void OpenGLRender::SetColor(const Color& color)
{
    // Callers make this call outside any stretch of their own, so it carries one.
    VARO_OPENGL_GUARDED({ gl.Color4fv(&color.r); });
}

bool OpenGLRender::SupportsShaders() const
{
    // Either OpenGL 2.0 or the older shader objects will do, as long as gpuProcessing allows
    // shaders.
    return gpuProcessing && (extensions->openGL20 || extensions->shaderObjects);
}

void OpenGLRender::ResetBindings()
{
    SetShader(nullptr);
    SetMaterial(nullptr);
    // SetTexture returns early for a unit that is already empty, so this loop costs driver calls
    // only for units in use.
    for (u32 unit = 0; unit < kTextureUnitCount; ++unit)
        SetTexture(nullptr, unit);
    // Dropping the record makes the next SetVertexBuffer bind even the same buffer again.
    currentVertexBuffer = nullptr;
    inFrame = false;
}

void OpenGLRender::BeginTextureWork()
{
    // Choosing unit 0 confines the bindings made during texture work to the one unit that
    // EndTextureWork repairs.
    VARO_OPENGL_GUARDED({
        if (extensions->multitexture)
            gl.ActiveTexture(GL_TEXTURE0);
    });
}

void OpenGLRender::EndTextureWork()
{
    // Texture work may leave another texture bound while the unit's record still names the old
    // one, and SetTexture would then skip a bind that is needed. The recorded texture is therefore
    // bound again.
    VARO_OPENGL_GUARDED({
        if (extensions->multitexture)
            gl.ActiveTexture(GL_TEXTURE0);
        const TextureUnit& unit = textureUnits[0];
        if (unit.texture != nullptr)
            gl.BindTexture(unit.target, unit.texture->GetHandle(unit.frame));
    });
}

void OpenGLRender::UpdateTextureImage(GLenum target, GLenum faceTarget, u32 name, s32 level, GLenum pixelFormat,
                                      GLenum pixelType, const BitmapData& bitmap, u32 storageWidth)
{
    if (extensions->multitexture)
        gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(target, name);
    // Rows are rounded up to four pixels; a texture narrower than that takes
    // only the columns it has, reading the rows at their real distance.
    const u32 roundedWidth = (bitmap.width + 3) / 4 * 4;
    // A bitmap 2 wide has rows of 4 pixels; storage 2 wide gets 2 columns, with a row length of 4
    // to skip the rest. A bitmap 5 wide has rows of 8, and storage 8 wide takes them whole.
    const u32 uploadWidth = std::min(roundedWidth, storageWidth);
    if (uploadWidth != roundedWidth)
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(roundedWidth));
    // The rounded width gives the whole distance between rows, so no further padding may be
    // assumed.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(faceTarget, level, 0, 0, static_cast<GLsizei>(uploadWidth), static_cast<GLsizei>(bitmap.height),
                     pixelFormat, pixelType, bitmap.pixels);
    // The row length stays in force for later uploads, so it is set back to 0, where the width
    // counts again.
    if (uploadWidth != roundedWidth)
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The upload took over unit 0, so its recorded texture is bound again, or the target is left
    // empty when there is none.
    const TextureUnit& unit = textureUnits[0];
    if (unit.texture != nullptr)
        gl.BindTexture(unit.target, unit.texture->GetHandle(unit.frame));
    else
        gl.BindTexture(target, 0);
}

GLuint OpenGLRender::GetFramebufferOf(Texture* target) const
{
    // A cast of null gives null, so no target at all falls through to the framebuffer of the
    // window, as does a texture that is no framebuffer target.
    if (auto* single = dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target))
        return single->GetFramebuffer();
    if (auto* multiple = dynamic_cast<OpenGLTexture2DMultipleRenderTargetFBO*>(target))
        return multiple->GetFramebuffer();
    return GetWindowFramebuffer();
}

namespace {

// The depth buffer attached to a render target, or null for any other texture.
Texture* AttachedDepthBuffer(Texture* target)
{
    if (auto* single = dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target))
        return single->GetDepthBuffer();
    if (auto* multiple = dynamic_cast<OpenGLTexture2DMultipleRenderTargetFBO*>(target))
        return multiple->GetDepthBuffer();
    return nullptr;
}

bool IsRenderTarget(Texture* target)
{
    return dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target) != nullptr ||
           dynamic_cast<OpenGLTexture2DMultipleRenderTargetFBO*>(target) != nullptr;
}

} // namespace

void OpenGLRender::SetRenderTarget(Texture* target)
{
    if (target == renderTarget)
        return;
    VARO_OPENGL_GUARDED({ SwitchRenderTarget(target); });
}

void OpenGLRender::SwitchRenderTarget(Texture* target)
{
    // ResetBindings releases the textures, so that the new target is not sampled while it is drawn
    // into. It also ends the frame, which is why the flag is saved here and restored on the way
    // out.
    const bool wasInFrame = inFrame;
    if (wasInFrame)
        ResetBindings();
    Texture* previous = renderTarget;
    if (!extensions->framebufferObject)
    {
        // Drawing for the old target is sent off before that target is told to update, and
        // renderTarget already names the new one when its Update runs.
        if (previous != nullptr)
            gl.Flush();
        renderTarget = target;
        if (previous != nullptr)
            previous->Update(0);
        inFrame = wasInFrame;
        return;
    }
    auto* multiple = dynamic_cast<OpenGLTexture2DMultipleRenderTargetFBO*>(target);
    auto* single = dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target);
    gl.BindFramebuffer(GL_FRAMEBUFFER_EXT, GetFramebufferOf(target));
    renderTarget = target;
    if (multiple != nullptr)
    {
        // Only the attachments the target has; selecting a missing one leaves
        // the framebuffer incomplete.
        const GLenum buffers[4] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_COLOR_ATTACHMENT2_EXT,
                                   GL_COLOR_ATTACHMENT3_EXT};
        // The array holds four attachments, so the target's count must not go above 4.
        gl.DrawBuffers(static_cast<GLsizei>(multiple->GetCount()), buffers);
    }
    // Those who sample the target we leave hear that it holds new pixels.
    if ((multiple != nullptr || single != nullptr) && previous != nullptr)
    {
        previous->Update(0);
        if (Texture* depthBuffer = AttachedDepthBuffer(previous))
            depthBuffer->Update(0);
    }
    inFrame = wasInFrame;
}

Texture* OpenGLRender::GetDepthBuffer(Texture* target)
{
    if (IsRenderTarget(target))
        return AttachedDepthBuffer(target);
    // A texture that is no render target, null included, stands for the current one.
    return AttachedDepthBuffer(renderTarget);
}

void OpenGLRender::SetDepthBuffer(Texture* target, Texture* depthBuffer)
{
    auto* single = dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target);
    // Falls back to the current target when the given one is not a single render target. With no
    // such target either, the call does nothing.
    if (single == nullptr)
        single = dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(renderTarget);
    if (single != nullptr)
        single->SetDepthBuffer(depthBuffer);
}

bool OpenGLRender::CopyWindowToTexture(const Rect& area, Texture* texture)
{
    // Copies come from the window only, so a current render target refuses the call, as does a
    // texture that is not two-dimensional.
    if (texture == nullptr || texture->GetType() != Texture::kTwoDimensional || renderTarget != nullptr ||
        !area.IsValid())
        return false;
    const Vector2 storage = texture->GetStorageSize();
    // The area may be smaller than the storage; the copy then fills it from texel (0, 0) on and
    // leaves the remainder alone.
    if (area.GetWidth() > storage.x || area.GetHeight() > storage.y)
        return false;
    // Bound anew on unit 0, so that the copy goes into this texture whatever unit was active.
    SetTexture(nullptr, 0);
    // After the null above the unit's record differs from this texture, so SetTexture cannot
    // return early without making unit 0 active.
    SetTexture(texture, 0);
    GLint box[4];
    return VARO_OPENGL_GUARDED({
        ToWindowCoordinates(area, box);
        // A window that stands on a framebuffer object (in tests) is read from its attachment.
        gl.ReadBuffer(extensions->framebufferObject && GetWindowFramebuffer() != 0 ? GL_COLOR_ATTACHMENT0_EXT
                                                                                   : GL_BACK);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, box[0], box[1], box[2], box[3]);
    });
}

void OpenGLRender::ReadPixels(void* destination, u32 width, u32 height, u32, u32, bool fromBackBuffer,
                              bool withAlpha)
{
    if (destination == nullptr || width == 0 || height == 0)
        return;
    // An odd width is rounded up for the read: width 5 reads 6 pixels a row, and the copy keeps
    // the first 5. OpenGL returns the bottom row first, so the rows are written in reverse to put
    // the top row first. The destination must hold width * height pixels of 4 bytes in BGRA order
    // with alpha, or 3 in RGB order without.
    VARO_OPENGL_GUARDED({
        gl.Flush();
        gl.Finish();
        const std::size_t bytesPerPixel = withAlpha ? 4 : 3;
        const std::size_t readWidth = (static_cast<std::size_t>(width) + 1) / 2 * 2;
        std::vector<u8> buffer(readWidth * bytesPerPixel * height);
        const bool fromFramebuffer = extensions->framebufferObject &&
                                     (renderTarget != nullptr || GetWindowFramebuffer() != 0);
        if (fromFramebuffer)
            gl.ReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        else
            gl.ReadBuffer(fromBackBuffer ? GL_BACK : GL_FRONT);
        const GLint destinationHeight = static_cast<GLint>(GetDestinationHeight());
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, destinationHeight - static_cast<GLint>(height), static_cast<GLsizei>(readWidth),
                      static_cast<GLsizei>(height), withAlpha ? GL_BGRA : GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
        const std::size_t rowLength = width * bytesPerPixel;
        auto* rows = static_cast<u8*>(destination);
        for (u32 row = 0; row < height; ++row)
            std::copy_n(buffer.data() + readWidth * bytesPerPixel * (height - 1 - row), rowLength,
                        rows + rowLength * row);
    });
}

bool OpenGLRender::IsOcclusionQuerySupported() const
{
    if (!extensions->occlusionQuery)
        return extensions->occlusionQueryNV || extensions->occlusionTestHP;
    GLint bits = 0;
    VARO_OPENGL_GUARDED({ gl.GetQueryiv(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &bits); });
    // A driver may accept queries and still have a counter of zero bits, which cannot count
    // samples.
    return bits > 0;
}

// Returns the target that was current, to be handed to EndOcclusionQueries. Null can mean the
// window as well as missing support, so the two cannot be told apart by the result.
Texture* OpenGLRender::BeginOcclusionQueries(Texture* target)
{
    if (!IsOcclusionQuerySupported())
        return nullptr;
    BeginFrame();
    Texture* previous = GetRenderTarget();
    SetRenderTarget(target);
    const Vector2 targetSize = target != nullptr ? target->GetSize() : drawingSize;
    // The viewport follows the change of target, because its box is turned over against the height
    // of the new destination.
    SetViewport(Rect(0.0f, 0.0f, targetSize.x, targetSize.y));
    DisableScissor();
    // Only the colour is chosen; nothing is cleared here, so that step is left to the caller.
    SetClearColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    SetMaterial(nullptr);
    SetTexture(nullptr, 0);
    SetDepthWrite(true);
    EnableDepthTest(true);
    EnableLighting(false);
    SetCullMode(kCullBack);
    return previous;
}

u32 OpenGLRender::CountVisibleSamples(Mesh* mesh, const Matrix3D& world)
{
    // Waits for the answer at once. Starting several counts first and reading them later lets the
    // graphics card work in the meantime.
    return ReadCountedVisibleSamples(StartCountingVisibleSamples(mesh, world));
}

u32 OpenGLRender::StartCountingVisibleSamples(Mesh* mesh, const Matrix3D& world)
{
    // The answer serves as a ticket for ReadCountedVisibleSamples, and 0 stands for no query.
    if (!extensions->occlusionQuery)
        return 0;
    GLuint query = 0;
    // Colour and depth writes are masked, so the mesh is tested against the depth buffer without
    // changing it. Queue 0 is drawn before the query ends so that its samples are counted, and it
    // should be empty beforehand, since anything left in it would count too.
    VARO_OPENGL_GUARDED({
        gl.GenQueries(1, &query);
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl.DepthMask(GL_FALSE);
        gl.BeginQuery(GL_SAMPLES_PASSED_ARB, query);
        RenderQueue* queue = GetRenderQueue(0);
        queue->Add(mesh, world, 0.0f, 0, 1.0f);
        queue->Draw(0.1f, true, true);
        queue->Clear();
        gl.EndQuery(GL_SAMPLES_PASSED_ARB);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.DepthMask(GL_TRUE);
    });
    return query;
}

u32 OpenGLRender::ReadCountedVisibleSamples(u32 ticket)
{
    if (ticket == 0 || !extensions->occlusionQuery)
        return 0;
    // The query is deleted after the wait, answered or not, so a ticket can be read only once.
    const GLuint query = ticket;
    // Stays 0 when the wait runs out, so an unanswered query looks the same as a hidden mesh.
    GLuint count = 0;
    VARO_OPENGL_GUARDED({
        GLuint available = 0;
        gl.GetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE_ARB, &available);
        // Finishing the drawing first lets the first poll answer; after that only the clock ends
        // the wait (a driver that never answers must not hang the program), so however busy the
        // machine is, the count stays the same.
        if (available == 0)
            gl.Finish();
        const u64 deadline = Clock::NowMilliseconds() + kOcclusionWaitMilliseconds;
        for (;;)
        {
            gl.GetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE_ARB, &available);
            // The clock is checked after the poll, so at least one poll follows the finish, and an
            // answer that comes with the last poll still counts.
            if (available != 0 || Clock::NowMilliseconds() > deadline)
                break;
            std::this_thread::yield();
        }
        if (available != 0)
            gl.GetQueryObjectuiv(query, GL_QUERY_RESULT_ARB, &count);
        gl.DeleteQueries(1, &query);
    });
    return count;
}

void OpenGLRender::EndOcclusionQueries(Texture* previousTarget)
{
    // A null target brings drawing back to the window. The viewport, clear colour, depth and
    // culling settings made for the queries are not restored, so the caller sets its own again.
    SetRenderTarget(previousTarget);
    EndFrame();
}

} // namespace VARO
