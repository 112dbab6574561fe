/*
 * Turns creation records into OpenGL textures: MakeObject picks the class from the record's
 * dynamic type, and Made builds it between the renderer's begin and end of texture work. Load
 * decodes image files and caches the textures by path, while depth buffers are shared through a
 * list searched by size. Cache and list hold plain pointers that keep nothing alive, so a texture
 * must be taken out through RemoveFromCache or RemoveSharedDepthBuffer before it dies.
 */
#include "Render/OpenGLRender/OpenGLTextureFactory.h"

#include "Base/Platform.h"
#include "Base/SharedMutex.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/ImageDecoder.h"
#include "Render/OpenGLRender/ImageFilePrefetch.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTexture2D.h"
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"
#include "Render/OpenGLRender/OpenGLTexture2DMultipleRenderTargetFBO.h"
#include "Render/OpenGLRender/OpenGLTexture2DMutable.h"
#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"
#include "Render/OpenGLRender/OpenGLTextureCube.h"
#include "Render/OpenGLRender/OpenGLTextureCubeMutable.h"
#include "Render/OpenGLRender/OpenGLTexture3D.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace VARO {

namespace {

// The low byte is 0x20, or 32 bits, which BytesPerPixel turns into the 4 bytes that Load uses for
// its rows.
constexpr u32 kFormatBGRA = 0x40000220u;

bool SameSize(const Vector2& a, const Vector2& b)
{
    return std::fabs(a.x - b.x) <= 1e-5f && std::fabs(a.y - b.y) <= 1e-5f;
}

// Halves round up: 2.4 gives 2 and 2.5 gives 3. The negated test also sends NaN to 0, along with
// zero and negative sides.
u32 RoundedSide(float side)
{
    if (!(side > 0.0f))
        return 0;
    const float lower = std::floor(side);
    return static_cast<u32>(side - lower < 0.5f ? lower : lower + 1.0f);
}

// Holds the factory's lock when it has one (it gets it at registration).
class OptionalLock
{
public:
    explicit OptionalLock(SharedMutex* mutex)
    {
        if (mutex != nullptr)
            lock.emplace(mutex);
    }

private:
    std::optional<SharedMutex::Lock> lock;
};

} // namespace

// Directories are ordered by object identity and names without regard to case, so two spellings of
// a name in one directory share a cache entry. std::less is used because a plain < on unrelated
// pointers guarantees no consistent order.
bool OpenGLTextureFactory::PathLess::operator()(const Path& a, const Path& b) const
{
    const Directory* first = a.GetDirectory().Get();
    const Directory* second = b.GetDirectory().Get();
    if (first != second)
        return std::less<const Directory*>()(first, second);
    return a.GetName().CompareNoCase(b.GetName()) < 0;
}

OpenGLTextureFactory::OpenGLTextureFactory(OpenGLRender* owner) : render(owner) {}

OpenGLTextureFactory::~OpenGLTextureFactory() = default;

template <class Kind, class Args, class... Extra>
RefPointer<Kind> OpenGLTextureFactory::Made(const Args& args, Extra&... extra)
{
    // Making a texture binds it; on whatever unit happened to be active that would
    // silently replace a texture bound there for the next draw (a render target makes
    // its depth buffer inside, so only the outermost making switches units).
    if (textureWork++ == 0)
        render->BeginTextureWork();
    RefPointer<Kind> texture = Make<Kind>(render);
    const bool created = texture->Create(args, extra...);
    // A render target raises the count to 1 and its depth buffer to 2 and back, so the renderer's
    // end call comes once, when the outer texture is done. The count drops after a refused Create
    // too.
    if (--textureWork == 0)
        render->EndTextureWork();
    // A refused texture goes with its only reference, and with it whatever it made.
    return created ? texture : nullptr;
}

// The casts are tried in order and the first match decides. Without framebuffer objects the target
// and depth kinds are not tried; a null or unmatched record gives null.
RefPointer<Object> OpenGLTextureFactory::MakeObject(ObjectFactoryArgs* args)
{
    if (const auto* load = dynamic_cast<Texture::LoadArgs2D*>(args))
        return Load(*load);
    if (const auto* create = dynamic_cast<Texture::CreateArgs2D*>(args))
        return Made<OpenGLTexture2D>(*create);
    if (const auto* create = dynamic_cast<Texture::MutableCreateArgs2D*>(args))
        return Made<OpenGLTexture2DMutable>(*create);
    const OpenGLExtensions& extensions = render->GetExtensions();
    if (extensions.framebufferObject)
    {
        // The multiple kind derives from the single one's record, so it is asked first.
        if (const auto* create = dynamic_cast<Texture::MultipleRenderTargetCreateArgs2D*>(args))
            return extensions.multipleRenderTargets
                       ? Made<OpenGLTexture2DMultipleRenderTargetFBO>(*create, *this)
                       : nullptr;
        if (const auto* create = dynamic_cast<Texture::RenderTargetCreateArgs2D*>(args))
            return Made<OpenGLTexture2DRenderTargetFBO>(*create, *this);
        if (const auto* create = dynamic_cast<Texture::DepthBufferCreateArgs2D*>(args))
            return Made<OpenGLTexture2DDepthBuffer>(*create);
    }
    if (const auto* create = dynamic_cast<Texture::CreateArgsCube*>(args))
        return Made<OpenGLTextureCube>(*create);
    if (const auto* create = dynamic_cast<Texture::MutableCreateArgsCube*>(args))
        return Made<OpenGLTextureCubeMutable>(*create);
    if (const auto* create = dynamic_cast<Texture::CreateArgs3D*>(args))
        return Made<OpenGLTexture3D>(*create);
    return nullptr;
}

bool OpenGLTextureFactory::Decode(const Path& path, u32& width, u32& height, BasicArray<u8>& pixels)
{
    ImageFilePrefetch::Decoded decoded;
    // A prefetched result is taken when there is one; otherwise the file is decoded here and now.
    if (!ImageFilePrefetch::Get().Take(path, decoded))
        decoded = ImageFilePrefetch::DecodeFile(path, kMaximumImageSide);
    if (decoded.result == ImageDecoder::kTooLarge)
    {
        String line("Images should not be larger than 1024 pixels: ");
        line += Platform::PathToNativePath(path.GetString(true));
        Trace(line, true);
    }
    // The outputs are written even after a failure, so callers must go by the returned flag.
    width = decoded.width;
    height = decoded.height;
    pixels = std::move(decoded.pixels);
    return decoded.result == ImageDecoder::kDecoded;
}

RefPointer<Object> OpenGLTextureFactory::Load(const Texture::LoadArgs2D& args)
{
    // A hit returns the existing texture whatever args.create asks for; its wrap or filter
    // settings count just for the first load.
    if (OpenGLTexture2D** cached = cache.Lookup(args.path))
        return *cached;
    Texture::CreateArgs2D create = args.create;
    BasicArray<u8> pixels;
    u32 width = 0;
    u32 height = 0;
    if (!Decode(args.path, width, height, pixels))
        return nullptr;
    create.image.width = width;
    create.image.height = height;
    create.image.format = kFormatBGRA;
    create.image.size = pixels.GetSize();
    // Rows are tightly packed: a width of 100 gives 400 bytes.
    create.image.rowBytes = width * 4;
    // Borrowed from the local array, which outlives the upload inside Made.
    create.image.pixels = pixels.GetData();
    create.alphaMode = 2;
    RefPointer<OpenGLTexture2D> texture = Made<OpenGLTexture2D>(create);
    if (!texture)
        return nullptr;
    cache[args.path] = texture.Get();
    // Needed with the cache entry above: without it LeaveCache would do nothing and the cache
    // would keep a dangling pointer.
    texture->SetCacheEntry(args.path, this);
    return texture;
}

void OpenGLTextureFactory::RemoveFromCache(const Path& path, OpenGLTexture2D* texture)
{
    OptionalLock lock(GetMutex());
    OpenGLTexture2D** cached = cache.Lookup(path);
    // The entry is erased only while it still points to this texture, so another texture filed
    // under the same path keeps its place.
    if (cached != nullptr && *cached == texture)
        cache.Erase(path);
}

// The returned reference is what keeps the buffer alive. The entry is filed under the size asked
// for, but removal looks for the buffer's own size, so callers should pass storage sizes: 512 by
// 256 matches itself, whereas 300 would be filed as 300 and made as 512.
RefPointer<OpenGLTexture2DDepthBuffer> OpenGLTextureFactory::GetSharedDepthBuffer(const Vector2& size)
{
    OptionalLock lock(GetMutex());
    for (const Pair<Vector2, OpenGLTexture2DDepthBuffer*>& entry : depthBuffers)
        if (SameSize(entry.first, size))
            return entry.second;
    Texture::DepthBufferCreateArgs2D args;
    args.wrap = 1;
    // Selects the 32-bit depth format.
    args.depthPrecision = 2;
    args.width = OpenGLTexture::StorageSide(RoundedSide(size.x));
    args.height = OpenGLTexture::StorageSide(RoundedSide(size.y));
    RefPointer<OpenGLTexture2DDepthBuffer> depthBuffer = Made<OpenGLTexture2DDepthBuffer>(args);
    if (!depthBuffer)
        return nullptr;
    depthBuffer->SetSharingFactory(this);
    depthBuffers.Append(MakePair(size, depthBuffer.Get()));
    return depthBuffer;
}

void OpenGLTextureFactory::RemoveSharedDepthBuffer(const Vector2& size)
{
    OptionalLock lock(GetMutex());
    for (u32 index = 0; index < depthBuffers.GetSize(); ++index)
    {
        if (SameSize(depthBuffers[index].first, size))
        {
            // Erasing shifts the later entries, so the loop ends here; one match is enough, as a
            // buffer is added only when no entry has its size.
            depthBuffers.Erase(index);
            return;
        }
    }
}

} // namespace VARO
