/*
 * Builds a cube map whose six faces each have a CPU bitmap. Create makes the bitmaps and then
 * allocates GL storage without pixels; Update sends one face to the GPU and notifies the
 * observers.
 */
#include "Render/OpenGLRender/OpenGLTextureCubeMutable.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLTextureCubeMutable::OpenGLTextureCubeMutable(OpenGLRender* owner) : OpenGLTextureCube(owner) {}

bool OpenGLTextureCubeMutable::Create(const MutableCreateArgsCube& args)
{
    if (!render->GetExtensions().textureCubeMap)
        return false;
    const Format* format = FindFormat(args.format);
    if (format == nullptr)
        return false;
    pixelFormat = format->pixelFormat;
    pixelType = format->pixelType;
    KeepAlphaMode(*format, args.alphaMode);
    target = GL_TEXTURE_CUBE_MAP;
    // Each bitmap learns its own face number. A failure stops here before any GL object exists,
    // leaving the later entries null.
    for (u32 face = 0; face < kFaceCount; ++face)
    {
        bitmaps[face] = OpenGLBitmapObject::Create(args.width, args.height, args.format, this, face);
        if (!bitmaps[face])
            return false;
    }
    bool created = false;
    VARO_OPENGL_GUARDED({
        SetupTextureObject(args.priority, args.wrap, 0, 1);
        GenerateReflectionCoordinates();
        SetSizes(args.width, args.height);
        for (u32 face = 0; face < kFaceCount; ++face)
            if (!AllocateImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format->internalFormat, pixelFormat, pixelType))
                return;
        GL().BindTexture(GL_TEXTURE_CUBE_MAP, 0);
        created = true;
    });
    return created;
}

RefPointer<BitmapObject> OpenGLTextureCubeMutable::GetBitmap(u32 face)
{
    return face < kFaceCount ? RefPointer<BitmapObject>(bitmaps[face].Get()) : RefPointer<BitmapObject>();
}

void OpenGLTextureCubeMutable::Update(u32 face)
{
    // Valid faces are 0 to 5; a face without a bitmap has nothing to send.
    if (face >= kFaceCount || !bitmaps[face])
        return;
    // The cube target serves for binding, while the image goes to the one face's own target.
    if (name != kNoName)
        render->UpdateTextureImage(target, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, name, 0, pixelFormat, pixelType,
                                   bitmaps[face]->data, static_cast<u32>(storageSize.x));
    NotifyChanged(face);
}

void OpenGLTextureCubeMutable::ReleaseResources()
{
    // Create may have stopped partway, so each entry is tested. References from GetBitmap can
    // outlive the texture, so the bitmaps are detached first.
    for (RefPointer<OpenGLBitmapObject>& bitmap : bitmaps)
        if (bitmap)
            bitmap->Detach();
    OpenGLTextureCube::ReleaseResources();
}

} // namespace VARO
