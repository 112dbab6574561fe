/*
 * Builds a two-dimensional GL texture from pixels given at creation and ties it to the factory
 * cache that lists it. SetCacheEntry records the path and factory, which LeaveCache later uses to
 * strike the entry.
 */
#include "Render/OpenGLRender/OpenGLTexture2D.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

namespace VARO {

OpenGLTexture2D::OpenGLTexture2D(OpenGLRender* owner) : OpenGLTexture(owner) {}

bool OpenGLTexture2D::Create(const CreateArgs2D& args)
{
    const Format* format = FindFormat(args.image.format);
    if (format == nullptr)
        return false;
    KeepAlphaMode(*format, args.alphaMode);
    const GLint internalFormat = ChooseInternalFormat(*format, args.mipMode);
    target = GL_TEXTURE_2D;
    // A bare return leaves just the guarded block, so a failed upload ends with created still
    // false.
    bool created = false;
    VARO_OPENGL_GUARDED({
        SetupTextureObject(args.priority, args.wrap, args.mipMode, args.filter);
        SetSizes(args.image.width, args.image.height);
        if (!UploadImage2D(args.image, GL_TEXTURE_2D, args.mipMode, internalFormat, *format))
            return;
        GL().BindTexture(GL_TEXTURE_2D, 0);
        created = true;
    });
    return created;
}

void OpenGLTexture2D::SetCacheEntry(const Path& path, OpenGLTextureFactory* factory)
{
    cachePath = path;
    cacheFactory = factory;
}

void OpenGLTexture2D::LeaveCache()
{
    if (cacheFactory == nullptr)
        return;
    cacheFactory->RemoveFromCache(cachePath, this);
    // Forgetting the factory makes a second call do nothing.
    cacheFactory = nullptr;
}

} // namespace VARO
