/*
 * Allocates a depth texture without initial pixels and takes it off the sharing factory's list on
 * release. Nothing is made when framebuffer objects are unsupported.
 */
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

namespace {

GLint DepthInternalFormat(u32 precision)
{
    switch (precision)
    {
    case 0:
        return GL_DEPTH_COMPONENT16;
    case 1:
        return GL_DEPTH_COMPONENT24;
    // Any code from 2 up means 32 bits; the factory's shared buffers pass 2.
    default:
        return GL_DEPTH_COMPONENT32;
    }
}

} // namespace

OpenGLTexture2DDepthBuffer::OpenGLTexture2DDepthBuffer(OpenGLRender* owner) : OpenGLTexture2D(owner) {}

bool OpenGLTexture2DDepthBuffer::Create(const DepthBufferCreateArgs2D& args)
{
    if (!render->GetExtensions().framebufferObject)
        return false;
    target = GL_TEXTURE_2D;
    SetSizes(args.width, args.height);
    bool created = false;
    // Older errors are drained first, so that CheckGLError judges the TexImage2D allocation.
    VARO_OPENGL_GUARDED({
        SetupTextureObject(1.0f, args.wrap, 0, 0);
        GL().TexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        DrainGLErrors();
        GL().TexImage2D(GL_TEXTURE_2D, 0, DepthInternalFormat(args.depthPrecision),
                        static_cast<GLsizei>(storageSize.x), static_cast<GLsizei>(storageSize.y), 0,
                        GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
        created = CheckGLError();
        GL().BindTexture(GL_TEXTURE_2D, 0);
    });
    return created;
}

void OpenGLTexture2DDepthBuffer::ReleaseResources()
{
    if (sharingFactory != nullptr)
    {
        // The list is searched by size, so GetSize must match the size the entry was filed under.
        // It goes before the deletion, so the factory cannot hand out a dead buffer.
        sharingFactory->RemoveSharedDepthBuffer(GetSize());
        sharingFactory = nullptr;
    }
    OpenGLTexture2D::ReleaseResources();
}

} // namespace VARO
