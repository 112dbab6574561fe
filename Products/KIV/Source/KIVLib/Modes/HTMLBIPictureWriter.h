#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <future>
#include <memory>

namespace VARO {

class Directory;

// Writes the step pictures of the HTML export as PNG files while the next step is drawn: a
// picture is encoded on a worker thread and written into its folder on the main thread when
// the next picture comes or at the end. So a step's picture is on disk by the end of the
// tick after the one that drew it, and a tick pays for drawing rather than for encoding.
class HTMLBIPictureWriter
{
public:
    // Straight-alpha blue, green, red, alpha pixels of a width x height picture, rows top
    // first. Only the worker touches it once it is added.
    struct Picture
    {
        u32 width = 0;
        u32 height = 0;
        BasicArray<u8> pixels;
    };

    HTMLBIPictureWriter() = default;
    HTMLBIPictureWriter(const HTMLBIPictureWriter&) = delete;
    HTMLBIPictureWriter& operator=(const HTMLBIPictureWriter&) = delete;
    ~HTMLBIPictureWriter();

    // Writes the picture added before, then starts encoding this one as the file `name` of
    // `folder`. False when the picture before could not be written.
    bool Add(const RefPointer<Directory>& folder, const String& name, std::unique_ptr<Picture> picture);
    // Waits for the picture still encoded and writes it; false when that failed.
    bool WriteAll();
    // Waits for the encoding and writes nothing.
    void Discard();

private:
    struct Encoded
    {
        BasicArray<u8> png;
        bool ok = false;
    };

    static Encoded Encode(std::unique_ptr<Picture> picture);

    RefPointer<Directory> folder;
    String name;
    std::future<Encoded> encoding;
};

} // namespace VARO
