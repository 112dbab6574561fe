#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"
#include "Platform/Qt/ImageDecoder.h"
#include "Storage/Path.h"

#include <future>
#include <list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VARO {

// Image files decoded ahead on a thread of their own, so that the textures the start-up
// makes of them find their pixels ready: the decoding runs while the window opens. A
// prefetched file is handed out once; a file never asked for keeps its pixels until
// Clear. Start, Take and Clear belong to one thread.
class ImageFilePrefetch
{
public:
    struct Decoded
    {
        ImageDecoder::Result result = ImageDecoder::kNotAnImage;
        u32 width = 0;
        u32 height = 0;
        BasicArray<u8> pixels;
    };

    static ImageFilePrefetch& Get();
    ImageFilePrefetch() = default;
    ~ImageFilePrefetch();
    ImageFilePrefetch(const ImageFilePrefetch&) = delete;
    ImageFilePrefetch& operator=(const ImageFilePrefetch&) = delete;

    // Reads the file whole and decodes it; not an image when it cannot be read or is larger
    // than the decoder allows for a file.
    static Decoded DecodeFile(const Path& path, u32 maximumSide);

    // Starts decoding the files, in order, each at most maximumSide on a side. A prefetch
    // already under way is finished first.
    void Start(const BasicArray<Path>& files, u32 maximumSide);
    // The file's decoded image when it was prefetched and not yet taken, waiting for it if
    // need be; false otherwise.
    bool Take(const Path& path, Decoded& decoded);
    // Waits for the decoding thread and drops what was not taken.
    void Clear();
    u32 GetWaitingCount() const { return static_cast<u32>(entries.size()); }

private:
    struct Entry
    {
        std::string key;
        std::future<Decoded> decoded;
    };

    static std::string KeyOf(const Path& path);

    std::list<Entry> entries;
    std::thread decoder;
};

} // namespace VARO
