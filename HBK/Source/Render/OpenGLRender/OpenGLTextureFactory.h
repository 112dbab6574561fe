#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Pair.h"
#include "Base/SpecificObjectFactory.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

class OpenGLRender;
class OpenGLTexture2D;
class OpenGLTexture2DDepthBuffer;

// Makes every texture kind from its argument record, loads image files
// through a cache of path to texture, and keeps the depth buffers that
// render targets of one size share. Neither the cache nor the list counts
// the textures: each takes itself off when it goes.
class OpenGLTextureFactory : public SpecificObjectFactory
{
public:
    // Images larger than this on a side are refused.
    static constexpr u32 kMaximumImageSide = 1024;

    explicit OpenGLTextureFactory(OpenGLRender* render);
    ~OpenGLTextureFactory() override;

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;

    RefPointer<OpenGLTexture2DDepthBuffer> GetSharedDepthBuffer(const Vector2& size);
    void RemoveSharedDepthBuffer(const Vector2& size);
    // Called by a cached texture that goes.
    void RemoveFromCache(const Path& path, OpenGLTexture2D* texture);

    u32 GetCacheSize() const { return cache.GetSize(); }
    u32 GetSharedDepthBufferCount() const { return depthBuffers.GetSize(); }

private:
    // Directory identity first, then the name without regard to case.
    struct PathLess
    {
        bool operator()(const Path& a, const Path& b) const;
    };

    RefPointer<Object> Load(const Texture::LoadArgs2D& args);
    // The decoded image as premultiplied blue-green-red-alpha bytes, or false.
    bool Decode(const Path& path, u32& width, u32& height, BasicArray<u8>& pixels);
    template <class Kind, class Args, class... Extra>
    RefPointer<Kind> Made(const Args& args, Extra&... extra);

    OpenGLRender* render;
    // How many texture makings are under way, one inside another.
    u32 textureWork = 0;
    BasicMap<Path, OpenGLTexture2D*, PathLess> cache;
    BasicArray<Pair<Vector2, OpenGLTexture2DDepthBuffer*>> depthBuffers;
};

} // namespace VARO
