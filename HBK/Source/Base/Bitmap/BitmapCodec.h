#pragma once

#include "Base/BasicArray.h"
#include "Base/Bitmap/Bitmap.h"
#include "Base/Bitmap/DataStream.h"
#include "Base/Bitmap/PixelFormat.h"
#include "Base/Color.h"
#include "Base/Object.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/RefPointer.h"

namespace VARO {

// Turns an encoded image held in memory into pixels of a caller's bitmap and
// back. Concrete codecs come from the object factory under this abstract
// type: a codec is returned only when it recognises the data.
class BitmapCodec : public virtual Object
{
public:
    // One encoded image.
    struct Surface
    {
        u32 width = 0;
        u32 height = 0;
        PixelFormat format = PixelFormats::None;
        // Bytes of encoded pixel data.
        u32 dataSize = 0;
    };

    // What a codec learned without decoding pixels. The two array levels
    // match the array forms of Decode and Encode.
    class Header : public virtual Object
    {
    public:
        BasicArray<BasicArray<Surface>> surfaces;
    };

    class LoadArgs : public ObjectFactoryArgs
    {
    public:
        explicit LoadArgs(DataStream* encoded) : source(encoded) {}

        // The whole encoded file; never null.
        RefPointer<DataStream> source;
    };

    class SaveArgs : public ObjectFactoryArgs
    {
    };

    // The second argument of Encode; no codec reads it yet.
    struct EncodeOptions
    {
    };

    // Drops a cached header and takes the new source (not null).
    virtual void SetSource(DataStream* newSource);
    virtual RefPointer<DataStream> GetSource() const;

    // Null when the data is not in the codec's format.
    virtual RefPointer<Header> ReadHeader() = 0;

    // The target's size, pitch, data and format (and palette for index
    // formats) are set by the caller; `key` becomes transparent.
    virtual bool Decode(Bitmap& target, const Color* key) = 0;
    virtual bool Decode(BasicArray<Bitmap>& targets, const Color* key) = 0;
    virtual bool Decode(BasicArray<BasicArray<Bitmap>>& targets, const Color* key) = 0;

    // For sizing the buffer handed to Encode.
    virtual u32 GetEncodedSize(const Bitmap& bitmap) = 0;
    virtual u32 GetEncodedSize(const BasicArray<Bitmap>& bitmaps) = 0;
    virtual u32 GetEncodedSize(const BasicArray<BasicArray<Bitmap>>& bitmaps) = 0;

    // Writes into the source's block and sets the source's size to the
    // bytes written.
    virtual bool Encode(const Bitmap& bitmap, const EncodeOptions* options) = 0;
    virtual bool Encode(const BasicArray<Bitmap>& bitmaps, const EncodeOptions* options) = 0;
    virtual bool Encode(const BasicArray<BasicArray<Bitmap>>& bitmaps, const EncodeOptions* options) = 0;

    const BasicArray<Color>& GetPalette() const { return palette; }

protected:
    RefPointer<DataStream> source;
    BasicArray<Color> palette;
};

} // namespace VARO
