#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

class OpenGLRender;

// The OpenGL side shared by every texture kind: the GL name and target, the
// requested and the power-of-two storage sizes, and the upload helpers. The
// texture keeps its renderer alive and is on the renderer's list while it lives.
class OpenGLTexture : public Texture
{
public:
    static constexpr u32 kNoName = 0xFFFFFFFFu;

    // How a pixel format code reaches OpenGL.
    struct Format
    {
        u32 code;
        GLenum pixelFormat;
        GLenum pixelType;
        GLint internalFormat;
        bool keepsAlpha;
    };
    // The formats that pixels can be uploaded in; null for a refused code.
    static const Format* FindFormat(u32 code);
    // The formats of render targets, which never get pixels uploaded.
    static const Format* FindRenderTargetFormat(u32 code);
    static u32 BytesPerPixel(u32 code) { return (code & 0xFFu) / 8; }
    // The smallest power of two not below the side; at least 1.
    static u32 StorageSide(u32 side);

    explicit OpenGLTexture(OpenGLRender* render);
    ~OpenGLTexture() override;

    // Leaves the factory's cache (where it is in one), deletes the GL objects
    // and detaches every observer.
    void FinalRelease() override;

    bool IsMutable() const override { return false; }
    u32 GetAlphaMode() const override { return alphaMode; }
    RefPointer<BitmapObject> GetBitmap(u32) override { return RefPointer<BitmapObject>(); }
    Vector2 GetSize() const override { return size; }
    Vector2 GetStorageSize() const override { return storageSize; }
    void Update(u32) override {}
    u32 GetHandle(u32) const override { return name; }
    void ReleaseResources() override;

    GLenum GetTarget() const { return target; }
    OpenGLRender* GetRender() const { return render.Get(); }

protected:
    virtual void LeaveCache() {}

    const OpenGLDispatch& GL() const;
    void SetSizes(u32 width, u32 height);
    void KeepAlphaMode(const Format& format, u32 requested) { alphaMode = format.keepsAlpha ? requested : 0; }
    // The compressed internal format for the codes and mip modes that ask for one.
    GLint ChooseInternalFormat(const Format& format, u32 mipMode) const;
    void SetupTextureObject(float priority, u32 wrap, u32 mipMode, u32 filter);
    // Level 0 at the storage size, and for the mip modes that build mipmaps
    // every smaller level down to 1x1.
    bool UploadImage2D(const BitmapData& image, GLenum faceTarget, u32 mipMode, GLint internalFormat,
                       const Format& format);
    bool UploadLevel(GLenum faceTarget, u32 level, const BitmapData& pixels, GLint internalFormat,
                     const Format& format);
    bool AllocateImage2D(GLenum faceTarget, GLint internalFormat, GLenum pixelFormat, GLenum pixelType);
    // A colour texture of the storage size for a framebuffer; its name in `texture`
    // even when the driver refused the storage.
    bool MakeRenderTexture(u32 wrap, const Format& format, GLuint& texture);
    bool UploadImage3D(const BitmapData& image, u32 depth, u32 storageDepth, GLint internalFormat,
                       const Format& format);
    // Reads every pending error; false when there was one.
    bool CheckGLError();
    void DrainGLErrors();
    void DeleteTextureName();

    u32 name = kNoName;
    GLenum target = 0;
    u32 alphaMode = 0;
    Vector2 size;
    Vector2 storageSize;
    RefPointer<OpenGLRender> render;
};

// Whether an image holds the rows it claims: pixels present, rows wide enough
// and the last row inside the buffer.
bool HoldsImage(const BitmapData& image, u32 bytesPerPixel, u32 slices);

} // namespace VARO
