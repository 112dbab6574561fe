/*
 * Pairs a GL texture with a CPU bitmap of the same requested size. Create makes the bitmap and
 * then allocates storage without pixels; Update sends the bitmap to the GPU and notifies the
 * observers.
 */
#include "Render/OpenGLRender/OpenGLTexture2DMutable.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLTexture2DMutable::OpenGLTexture2DMutable(OpenGLRender* owner) : OpenGLTexture2D(owner) {}

bool OpenGLTexture2DMutable::Create(const MutableCreateArgs2D& args)
{
    const Format* format = FindFormat(args.format);
    if (format == nullptr)
        return false;
    pixelFormat = format->pixelFormat;
    pixelType = format->pixelType;
    KeepAlphaMode(*format, args.alphaMode);
    target = GL_TEXTURE_2D;
    // Made before the GL work, so that a refused bitmap costs no texture object.
    bitmap = OpenGLBitmapObject::Create(args.width, args.height, args.format, this, 0);
    if (!bitmap)
        return false;
    bool created = false;
    VARO_OPENGL_GUARDED({
        SetupTextureObject(args.priority, args.wrap, 0, 1);
        SetSizes(args.width, args.height);
        if (!AllocateImage2D(GL_TEXTURE_2D, format->internalFormat, pixelFormat, pixelType))
            return;
        GL().BindTexture(GL_TEXTURE_2D, 0);
        created = true;
    });
    return created;
}

RefPointer<BitmapObject> OpenGLTexture2DMutable::GetBitmap(u32 face)
{
    return face == 0 ? RefPointer<BitmapObject>(bitmap.Get()) : RefPointer<BitmapObject>();
}

void OpenGLTexture2DMutable::Update(u32 face)
{
    if (face != 0 || !bitmap)
        return;
    // Without a GL name the upload is skipped, but the observers are still told.
    if (name != kNoName)
        render->UpdateTextureImage(target, GL_TEXTURE_2D, name, 0, pixelFormat, pixelType, bitmap->data,
                                   static_cast<u32>(storageSize.x));
    NotifyChanged(face);
}

void OpenGLTexture2DMutable::ReleaseResources()
{
    // The bitmap was given a pointer to this texture, and references from GetBitmap can outlive
    // it, so the tie is cut before the texture goes.
    if (bitmap)
        bitmap->Detach();
    OpenGLTexture2D::ReleaseResources();
}

} // namespace VARO
