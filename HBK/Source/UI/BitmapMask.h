#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <vector>

namespace VARO {

class BitmapMaskFactory;

// A hit-test image read from a run-length encoded 8-bit BMP file. It keeps
// the file's compressed pixel stream and walks it for every lookup; the
// value at a point is the palette index there (0 where nothing is drawn).
// Immutable once loaded.
class BitmapMask : public virtual Object
{
public:
    class LoadArgs : public ObjectFactoryArgs
    {
    public:
        explicit LoadArgs(const Path& file) : path(file) {}
        Path path;
    };

    // Size of the fixed header that is read in one go.
    static constexpr u32 HeaderSize = 58;

    BitmapMask() = default;

    void FinalRelease() override;

    // False, leaving the mask as it was, for a file that is not a
    // run-length encoded 8-bit BMP of a consistent size.
    bool LoadFromBMP(const Path& path);

    // The palette index at a point in pixels, x right and y down from the
    // top-left corner; 0 outside the image and where the stream draws nothing.
    u8 Contains(const Vector2& point) const;

    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    // The file name, without folders.
    const String& GetName() const { return name; }
    BitmapMaskFactory* GetFactory() const { return factory; }

private:
    friend class BitmapMaskFactory;

    // Whether the header fits the one layout accepted; sets the size and
    // the stream's offset.
    bool ReadHeader(const u8* header, u64 fileSize, float& newWidth, float& newHeight, u32& dataOffset) const;
    u8 FindValue(s64 column, s64 row) const;

    float width = 0.0f;
    float height = 0.0f;
    std::vector<u8> data;
    String name;
    BitmapMaskFactory* factory = nullptr;
    // The factory's cache key.
    String cacheKey;
};

} // namespace VARO
