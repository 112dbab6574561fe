/*
 * Holds the CPU-side pixels of one texture face and hands them to the owning texture when they
 * change. Create works out a padded row layout, allocates the storage and points the public data
 * fields into it; a caller writes there and then calls Commit. Commit asks the owner to take the
 * face up again, inside the crash guard, so it needs an owner that is still alive or has been
 * detached.
 */
#include "Render/OpenGLRender/OpenGLBitmapObject.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

// Larger bitmaps than this are a caller's mistake, not a texture.
constexpr u64 kMaximumBytes = 1u << 30;

} // namespace

// The owner is kept as a plain pointer and is not kept alive by it, so a texture that goes away
// first has to call Detach.
OpenGLBitmapObject::OpenGLBitmapObject(Texture* texture, u32 faceIndex) : owner(texture), face(faceIndex) {}

// The caller receives a raw pointer from new, or null above the size limit. A null owner is
// accepted and makes Commit do nothing.
OpenGLBitmapObject* OpenGLBitmapObject::Create(u32 width, u32 height, u32 format, Texture* owner, u32 face)
{
    // The low byte of the format is used as the number of bits per pixel.
    const u64 bits = format & 0xFFu;
    // Widened to 64 bits before adding, so a width near the top of u32 does not wrap to a tiny
    // row. Width 5 becomes (5 + 3) / 4 * 4 = 8, and width 8 stays 8.
    const u64 roundedWidth = (static_cast<u64>(width) + 3) / 4 * 4;
    // Formats below 8 bits are packed and rounded up to whole bytes: 4 bits at a rounded width of
    // 8 give (32 + 7) / 8 = 4 bytes. Others take whole bytes per pixel: 24 bits at the same width
    // give 3 * 8 = 24.
    const u64 rowBytes = bits < 8 ? (bits * roundedWidth + 7) / 8 : bits / 8 * roundedWidth;
    const u64 size = rowBytes * height;
    // A bitmap of exactly the limit still passes. The limit also keeps the casts of rowBytes and
    // size to u32 below from cutting anything off when the height is not zero.
    if (size > kMaximumBytes)
        return nullptr;
    OpenGLBitmapObject* bitmap = new OpenGLBitmapObject(owner, face);
    bitmap->storage.resize(static_cast<std::size_t>(size));
    bitmap->data.width = width;
    bitmap->data.height = height;
    bitmap->data.depth = 1;
    bitmap->data.format = format;
    bitmap->data.rowBytes = static_cast<u32>(rowBytes);
    bitmap->data.size = static_cast<u32>(size);
    // Points into the vector, so storage must not be resized after this or the pointer dangles.
    bitmap->data.pixels = bitmap->storage.data();
    return bitmap;
}

void OpenGLBitmapObject::Commit()
{
    if (owner == nullptr)
        return;
    // The guard's answer is dropped: a failed upload is reported through the crash guard, and the
    // caller of Commit is not told.
    VARO_OPENGL_GUARDED({ owner->Update(face); });
}

} // namespace VARO
