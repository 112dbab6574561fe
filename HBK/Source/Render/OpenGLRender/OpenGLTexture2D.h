#pragma once

#include "Render/OpenGLRender/OpenGLTexture.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

class OpenGLTextureFactory;

// A two-dimensional texture whose pixels are given once at creation. One
// loaded from an image file remembers its path and the factory whose cache
// holds it, and leaves that cache when it goes.
class OpenGLTexture2D : public OpenGLTexture
{
public:
    explicit OpenGLTexture2D(OpenGLRender* render);

    // False when the format is refused, the image does not hold its rows, or
    // the driver reports an error.
    bool Create(const CreateArgs2D& args);

    s32 GetType() const override { return kTwoDimensional; }

    void SetCacheEntry(const Path& path, OpenGLTextureFactory* factory);
    const Path& GetCachePath() const { return cachePath; }

protected:
    void LeaveCache() override;

private:
    Path cachePath;
    OpenGLTextureFactory* cacheFactory = nullptr;
};

} // namespace VARO
