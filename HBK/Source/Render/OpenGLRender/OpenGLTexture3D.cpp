/*
 * Uploads a stack of slices once as a three-dimensional GL texture, keeping both the requested and
 * the stored depth.
 */
#include "Render/OpenGLRender/OpenGLTexture3D.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLTexture3D::OpenGLTexture3D(OpenGLRender* owner) : OpenGLTexture(owner) {}

bool OpenGLTexture3D::Create(const CreateArgs3D& args)
{
    const Format* format = FindFormat(args.image.format);
    if (format == nullptr)
        return false;
    KeepAlphaMode(*format, args.alphaMode);
    // The mip mode counts here for the internal format alone; the texture object below is set up
    // with mode 0.
    const GLint internalFormat = ChooseInternalFormat(*format, args.mipMode);
    target = GL_TEXTURE_3D;
    // The record's size is the one that counts; the image must hold it.
    BitmapData image = args.image;
    image.width = args.width;
    image.height = args.height;
    // Storage depth is rounded up to a power of two: 5 slices get room for 8, while 8 stay 8.
    const u32 depthStorage = StorageSide(args.depth);
    bool created = false;
    VARO_OPENGL_GUARDED({
        SetupTextureObject(args.priority, args.wrap, 0, 1);
        SetSizes(args.width, args.height);
        depth = static_cast<float>(args.depth);
        storageDepth = static_cast<float>(depthStorage);
        if (!UploadImage3D(image, args.depth, depthStorage, internalFormat, *format))
            return;
        GL().BindTexture(GL_TEXTURE_3D, 0);
        created = true;
    });
    return created;
}

} // namespace VARO
