#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/BitmapData.h"
#include "Render/OpenGLRender/BitmapObject.h"
#include "Render/OpenGLRender/TextureObserver.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

// An image the renderer can draw with or into. Made by the renderer's object
// factory from one of the argument records below.
class Texture : public Notifier<TextureObserver>
{
public:
    enum Type
    {
        kTwoDimensional = 1,
        kThreeDimensional = 2,
        kCube = 3,
    };

    static constexpr u32 kWrapClampToEdge = 1;

    // Wrap 1 clamps to the edge, 2 mirrors, anything else repeats. Mip mode 1
    // builds mipmaps, 2 builds them compressed, 3 only compresses. Filter 1 is
    // linear, anything else nearest. Alpha mode 0 means opaque.
    struct CreateArgs2D : public ObjectFactoryArgs
    {
        float priority = 0.0f;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 mipMode = 0;
        BitmapData image;
        u32 filter = 1;
    };
    struct MutableCreateArgs2D : public ObjectFactoryArgs
    {
        float priority = 0.0f;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 width = 0;
        u32 height = 0;
        u32 format = 0;
    };
    // Faces in the order +X, -X, +Y, -Y, +Z, -Z; format and size from the first.
    struct CreateArgsCube : public ObjectFactoryArgs
    {
        float priority = 0.0f;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 mipMode = 0;
        BitmapData faces[6];
    };
    struct MutableCreateArgsCube : public ObjectFactoryArgs
    {
        float priority = 0.0f;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 width = 0;
        u32 height = 0;
        u32 format = 0;
    };
    // The image's slices follow each other, `height` rows apart.
    struct CreateArgs3D : public ObjectFactoryArgs
    {
        float priority = 0.0f;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 width = 0;
        u32 height = 0;
        u32 depth = 0;
        u32 mipMode = 0;
        BitmapData image;
    };
    // An image file, decoded and shared through the factory's cache.
    struct LoadArgs2D : public ObjectFactoryArgs
    {
        CreateArgs2D create;
        Path path;
        Color color = Color::White();
        u32 reserved = 0;
    };
    struct RenderTargetCreateArgs2D : public ObjectFactoryArgs
    {
        u32 format = 0;
        bool depthBuffer = false;
        u32 wrap = 0;
        u32 alphaMode = 0;
        u32 width = 0;
        u32 height = 0;
    };
    struct MultipleRenderTargetCreateArgs2D : public RenderTargetCreateArgs2D
    {
        u32 count = 1;
    };
    // Precision 0 is 16 bits, 1 is 24 bits, 2 is 32 bits.
    struct DepthBufferCreateArgs2D : public ObjectFactoryArgs
    {
        u32 wrap = 0;
        u32 reserved = 0;
        u32 width = 0;
        u32 height = 0;
        u32 depthPrecision = 0;
    };

    virtual s32 GetType() const = 0;
    virtual bool IsMutable() const = 0;
    virtual u32 GetAlphaMode() const = 0;
    // The CPU copy of a face of a mutable texture; null for the other kinds.
    virtual RefPointer<BitmapObject> GetBitmap(u32 face) = 0;
    // The size asked for.
    virtual Vector2 GetSize() const = 0;
    // The size as stored: each side a power of two.
    virtual Vector2 GetStorageSize() const = 0;
    // The pixels of a face changed: mutable kinds upload them, and observers hear of it.
    virtual void Update(u32 face) = 0;
    // The OpenGL name; the index picks a colour texture of a multiple render target.
    virtual u32 GetHandle(u32 index) const = 0;
    // Drops the OpenGL objects while the context still exists.
    virtual void ReleaseResources() = 0;

protected:
    void NotifyChanged(u32 face) { Notify(&TextureObserver::OnTextureChanged, face); }
};

} // namespace VARO
