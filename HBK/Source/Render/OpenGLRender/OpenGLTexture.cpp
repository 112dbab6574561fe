/*
 * Creates OpenGL texture objects and fills them from bitmaps, or allocates them empty. SetSizes
 * comes first, because the upload and allocation methods take their dimensions from storageSize,
 * which it rounds up to powers of two. SetupTextureObject then creates and binds the name, and the
 * uploads act on whatever texture is bound. Smaller images are padded with zeros to the storage
 * size. Each image call is bracketed by DrainGLErrors and CheckGLError, so that its result
 * reflects that call alone.
 */
#include "Render/OpenGLRender/OpenGLTexture.h"

#include "Render/OpenGLRender/MipmapChain.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace VARO {

namespace {

// The two half-float codes hold 16-bit components, so they upload as half
// floats; GL_FLOAT would read twice the bytes the pixels have.
constexpr OpenGLTexture::Format kFormats[] = {
    {0x00000008u, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8, true},
    {0x80000108u, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_RGBA8, true},
    {0x00000118u, GL_BGR, GL_UNSIGNED_BYTE, GL_RGB8, false},
    {0x00000218u, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8, false},
    {0x00000230u, GL_RGB, GL_HALF_FLOAT_ARB, GL_RGB16F_ARB, true},
    {0x00000260u, GL_RGB, GL_FLOAT, GL_RGB32F_ARB, true},
    {0x40000220u, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8, true},
    {0x40000620u, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA8, true},
    {0x40000820u, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, true},
    {0x40000840u, GL_RGBA, GL_HALF_FLOAT_ARB, GL_RGBA16F_ARB, true},
    {0x40000880u, GL_RGBA, GL_FLOAT, GL_RGBA32F_ARB, true},
};

// Not interchangeable with kFormats: code 0x00000118 is GL_BGR there and GL_RGB here, and
// 0x00000130 is listed only here.
constexpr OpenGLTexture::Format kRenderTargetFormats[] = {
    {0x00000008u, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8, true},
    {0x80000108u, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_RGBA8, true},
    {0x00000118u, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8, false},
    {0x00000218u, GL_BGR, GL_UNSIGNED_BYTE, GL_RGB8, false},
    {0x00000130u, GL_RGB, GL_FLOAT, GL_RGB16F_ARB, true},
    {0x00000160u, GL_RGB, GL_FLOAT, GL_RGB32F_ARB, true},
    {0x40000220u, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA8, true},
    {0x40000420u, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, true},
    {0x40000440u, GL_RGBA, GL_FLOAT, GL_RGBA16F_ARB, true},
    {0x40000480u, GL_RGBA, GL_FLOAT, GL_RGBA32F_ARB, true},
    {0x40000620u, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8, true},
};

template <std::size_t Size>
const OpenGLTexture::Format* Find(const OpenGLTexture::Format (&table)[Size], u32 code)
{
    for (const OpenGLTexture::Format& format : table)
        if (format.code == code)
            return &format;
    return nullptr;
}

// Values other than 1 and 2 repeat, so an unknown mode still gives a valid setting.
GLint WrapMode(u32 wrap)
{
    switch (wrap)
    {
    case 1:
        return GL_CLAMP_TO_EDGE;
    case 2:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

// Modes 1 and 2 build a chain, while ChooseInternalFormat compresses for modes 2 and 3. Mode 2
// therefore does both, and mode 3 compresses a single level.
bool BuildsMipmaps(u32 mipMode)
{
    return mipMode == 1 || mipMode == 2;
}

MipmapChain::Component ComponentOf(const OpenGLTexture::Format& format)
{
    switch (format.pixelType)
    {
    case GL_HALF_FLOAT_ARB:
        return MipmapChain::Component::kHalfFloat;
    case GL_FLOAT:
        return MipmapChain::Component::kFloat;
    // Also covers GL_UNSIGNED_INT_8_8_8_8_REV, whose packed 32 bits are still four components of
    // one byte.
    default:
        return MipmapChain::Component::kByte;
    }
}

// More errors than this in a row means glGetError itself keeps failing.
constexpr int kMaximumErrorReads = 32;

} // namespace

// Tells whether the buffer covers all the rows of all the slices. An empty image passes even with
// null pixels, since nothing is read from it.
bool HoldsImage(const BitmapData& image, u32 bytesPerPixel, u32 slices)
{
    const u64 rows = static_cast<u64>(image.height) * slices;
    if (image.width == 0 || rows == 0)
        return true;
    const u64 rowLength = static_cast<u64>(image.width) * bytesPerPixel;
    if (image.pixels == nullptr || image.rowBytes < rowLength)
        return false;
    // The last row needs only its pixels, not the full stride. For 3 by 2 pixels of 4 bytes with
    // rowBytes 16, that is 16 * 1 + 12 = 28 bytes, not 32.
    return static_cast<u64>(image.rowBytes) * (rows - 1) + rowLength <= image.size;
}

const OpenGLTexture::Format* OpenGLTexture::FindFormat(u32 code)
{
    return Find(kFormats, code);
}

const OpenGLTexture::Format* OpenGLTexture::FindRenderTargetFormat(u32 code)
{
    return Find(kRenderTargetFormats, code);
}

// Rounds up to a power of two: 0 and 1 give 1, 5 gives 8, and 64 stays 64. The second loop
// condition stops at the highest bit, because doubling once more would wrap to 0 and the loop
// would not end.
u32 OpenGLTexture::StorageSide(u32 side)
{
    u32 power = 1;
    while (power < side && power < 0x80000000u)
        power *= 2;
    return power;
}

OpenGLTexture::OpenGLTexture(OpenGLRender* owner) : render(owner)
{
    render->RegisterTexture(this);
}

OpenGLTexture::~OpenGLTexture()
{
    render->UnregisterTexture(this);
}

// Texture deletion happens here, not in the destructor, which only undoes the constructor's
// registration. The base call stays last, after this class has finished with its members.
void OpenGLTexture::FinalRelease()
{
    LeaveCache();
    ReleaseResources();
    Texture::FinalRelease();
}

const OpenGLDispatch& OpenGLTexture::GL() const
{
    return render->GetDispatch();
}

void OpenGLTexture::DeleteTextureName()
{
    if (name == kNoName)
        return;
    // The member is cleared before the delete, so a repeated call finds kNoName and does nothing.
    const GLuint doomed = name;
    name = kNoName;
    VARO_OPENGL_GUARDED({ GL().DeleteTextures(1, &doomed); });
}

void OpenGLTexture::ReleaseResources()
{
    DeleteTextureName();
}

void OpenGLTexture::SetSizes(u32 width, u32 height)
{
    size = Vector2(static_cast<float>(width), static_cast<float>(height));
    // An image of 100 by 60 gets storage of 128 by 64. Powers of two are exact in a float, so the
    // upload methods can cast them back to integers without loss.
    storageSize = Vector2(static_cast<float>(StorageSide(width)), static_cast<float>(StorageSide(height)));
}

// Only the two listed codes have a compressed form, and only if the card supports it. The others
// keep the internal format of their table row.
GLint OpenGLTexture::ChooseInternalFormat(const Format& format, u32 mipMode) const
{
    if ((mipMode == 2 || mipMode == 3) && render->GetExtensions().textureCompression)
    {
        if (format.code == 0x218u)
            return GL_COMPRESSED_RGB_ARB;
        if (format.code == 0x40000820u)
            return GL_COMPRESSED_RGBA_ARB;
    }
    return format.internalFormat;
}

// Creates the texture object and leaves it bound to target, ready for an upload. It overwrites
// name without deleting a previous one, so an older texture must be released first.
void OpenGLTexture::SetupTextureObject(float priority, u32 wrap, u32 mipMode, u32 filter)
{
    const OpenGLDispatch& gl = GL();
    GLuint generated = 0;
    gl.GenTextures(1, &generated);
    name = generated;
    const GLclampf priorities[1] = {priority};
    gl.PrioritizeTextures(1, &generated, priorities);
    gl.BindTexture(target, name);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, WrapMode(wrap));
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, WrapMode(wrap));
    if (target == GL_TEXTURE_3D)
        gl.TexParameteri(target, GL_TEXTURE_WRAP_R, WrapMode(wrap));
    const GLint magnification = filter == 1 ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    // The minification filter has to match the levels that will exist. OpenGL's default filter
    // expects mipmaps, and a texture without them would be incomplete, so a single-level texture
    // gets the plain filter.
    GLint minification = magnification;
    if (BuildsMipmaps(mipMode))
        minification = filter == 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
}

// Clears errors left by earlier calls, which CheckGLError would otherwise blame on the upload that
// follows.
void OpenGLTexture::DrainGLErrors()
{
    for (int read = 0; read < kMaximumErrorReads && GL().GetError() != GL_NO_ERROR; ++read)
    {
    }
}

// Reads until no error is left, because several can be pending, and returns true only if the first
// read was already clean.
bool OpenGLTexture::CheckGLError()
{
    bool clean = true;
    for (int read = 0; read < kMaximumErrorReads; ++read)
    {
        if (GL().GetError() == GL_NO_ERROR)
            return clean;
        clean = false;
    }
    return false;
}

// Uploads level zero and, if the mode asks for it, the smaller levels. The image must not be
// larger than storageSize, as the padding copy places its rows by the storage's stride.
bool OpenGLTexture::UploadImage2D(const BitmapData& image, GLenum faceTarget, u32 mipMode, GLint internalFormat,
                                  const Format& format)
{
    const u32 bytesPerPixel = BytesPerPixel(format.code);
    if (!HoldsImage(image, bytesPerPixel, 1))
        return false;
    const u32 storageWidth = static_cast<u32>(storageSize.x);
    const u32 storageHeight = static_cast<u32>(storageSize.y);
    const u32 rowLength = image.width * bytesPerPixel;
    BitmapData levelZero = image;
    // The storage around a smaller image is zero, not whatever memory held.
    std::vector<u8> padded;
    // Pixels go up directly only if they fill the storage with no gaps between rows. Otherwise
    // they are repacked: a 3 by 3 image of 3-byte pixels in 4 by 4 storage makes 48 bytes, with
    // row 1 starting at byte 12 and 9 bytes copied per row.
    if (image.width != storageWidth || image.height != storageHeight || image.rowBytes != rowLength)
    {
        const std::size_t storageRow = static_cast<std::size_t>(storageWidth) * bytesPerPixel;
        padded.assign(storageRow * storageHeight, 0);
        for (u32 row = 0; row < image.height; ++row)
            std::memcpy(padded.data() + storageRow * row, image.pixels + static_cast<std::size_t>(image.rowBytes) * row,
                        rowLength);
        levelZero.width = storageWidth;
        levelZero.height = storageHeight;
        levelZero.rowBytes = static_cast<u32>(storageRow);
        levelZero.size = static_cast<u32>(padded.size());
        levelZero.pixels = padded.data();
    }
    // Rows are tightly packed. With the default alignment of 4, a row of two 3-byte pixels would
    // be read as 8 bytes instead of 6.
    GL().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    DrainGLErrors();
    if (!UploadLevel(faceTarget, 0, levelZero, internalFormat, format))
        return false;
    if (!BuildsMipmaps(mipMode))
        return true;
    // Built from the padded level, so the chain starts from the storage size and not from the
    // image's own.
    const MipmapChain chain(levelZero, bytesPerPixel, ComponentOf(format));
    // Level zero is already uploaded and is not part of the count, hence the start at 1 and the
    // inclusive end.
    for (u32 level = 1; level <= chain.GetLevelCount(); ++level)
        if (!UploadLevel(faceTarget, level, chain.GetLevel(level), internalFormat, format))
            return false;
    return true;
}

bool OpenGLTexture::UploadLevel(GLenum faceTarget, u32 level, const BitmapData& pixels, GLint internalFormat,
                                const Format& format)
{
    GL().TexImage2D(faceTarget, static_cast<GLint>(level), internalFormat, static_cast<GLsizei>(pixels.width),
                    static_cast<GLsizei>(pixels.height), 0, format.pixelFormat, format.pixelType, pixels.pixels);
    return CheckGLError();
}

// Null pixels reserve the storage without filling it, so the contents are undefined until
// something is drawn or uploaded.
bool OpenGLTexture::AllocateImage2D(GLenum faceTarget, GLint internalFormat, GLenum pixelFormat, GLenum pixelType)
{
    DrainGLErrors();
    GL().TexImage2D(faceTarget, 0, internalFormat, static_cast<GLsizei>(storageSize.x),
                    static_cast<GLsizei>(storageSize.y), 0, pixelFormat, pixelType, nullptr);
    return CheckGLError();
}

// Creates a separate single-level texture of the storage size, so both filters are plain linear.
// The name is written to texture even when the allocation fails, and deleting it is left to the
// caller.
bool OpenGLTexture::MakeRenderTexture(u32 wrap, const Format& format, GLuint& texture)
{
    const OpenGLDispatch& gl = GL();
    gl.GenTextures(1, &texture);
    const GLclampf priorities[1] = {1.0f};
    gl.PrioritizeTextures(1, &texture, priorities);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapMode(wrap));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapMode(wrap));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    DrainGLErrors();
    gl.TexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, static_cast<GLsizei>(storageSize.x),
                  static_cast<GLsizei>(storageSize.y), 0, format.pixelFormat, format.pixelType, nullptr);
    return CheckGLError();
}

// The depth sizes come as arguments because storageSize holds only width and height. Just one
// level is uploaded.
bool OpenGLTexture::UploadImage3D(const BitmapData& image, u32 depth, u32 storageDepth, GLint internalFormat,
                                  const Format& format)
{
    const u32 bytesPerPixel = BytesPerPixel(format.code);
    if (!HoldsImage(image, bytesPerPixel, depth))
        return false;
    const u32 storageWidth = static_cast<u32>(storageSize.x);
    const u32 storageHeight = static_cast<u32>(storageSize.y);
    const u32 rowLength = image.width * bytesPerPixel;
    const void* data = image.pixels;
    std::vector<u8> padded;
    if (image.width != storageWidth || image.height != storageHeight || depth != storageDepth ||
        image.rowBytes != rowLength)
    {
        const std::size_t storageRow = static_cast<std::size_t>(storageWidth) * bytesPerPixel;
        const std::size_t storageSlice = storageRow * storageHeight;
        padded.assign(storageSlice * storageDepth, 0);
        // Source slices lie image.height rows apart, and stored ones storageHeight rows apart.
        // With heights 3 and 4, row 2 of slice 1 is read from row 1 * 3 + 2 = 5 and written to row
        // 1 * 4 + 2 = 6.
        for (u32 slice = 0; slice < depth; ++slice)
            for (u32 row = 0; row < image.height; ++row)
                std::memcpy(padded.data() + storageSlice * slice + storageRow * row,
                            image.pixels + static_cast<std::size_t>(image.rowBytes) *
                                               (static_cast<std::size_t>(slice) * image.height + row),
                            rowLength);
        data = padded.data();
    }
    const OpenGLDispatch& gl = GL();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    DrainGLErrors();
    gl.TexImage3D(GL_TEXTURE_3D, 0, internalFormat, static_cast<GLsizei>(storageWidth),
                  static_cast<GLsizei>(storageHeight), static_cast<GLsizei>(storageDepth), 0, format.pixelFormat,
                  format.pixelType, data);
    return CheckGLError();
}

} // namespace VARO
