#include "Render/OpenGLRender/ImageFilePrefetch.h"

#include "Base/AString.h"
#include "Base/String.h"
#include "Storage/File.h"

#include <cstdlib>

namespace VARO {

namespace {

// Image files larger than this are not read into memory at all.
constexpr u64 kMaximumFileSize = 64u << 20;

} // namespace

ImageFilePrefetch& ImageFilePrefetch::Get()
{
    // Never destroyed: an exit waits for the thread instead, before what it uses goes.
    static ImageFilePrefetch* prefetch = [] {
        auto* made = new ImageFilePrefetch();
        std::atexit([] { Get().Clear(); });
        return made;
    }();
    return *prefetch;
}

ImageFilePrefetch::~ImageFilePrefetch()
{
    Clear();
}

ImageFilePrefetch::Decoded ImageFilePrefetch::DecodeFile(const Path& path, u32 maximumSide)
{
    Decoded decoded;
    RefPointer<File> file = path.OpenFile(ModeRead | ModeShareRead, false);
    if (!file)
        return decoded;
    const u64 fileSize = file->GetSize();
    if (fileSize == 0 || fileSize > kMaximumFileSize)
        return decoded;
    BasicArray<u8> bytes;
    bytes.Resize(static_cast<u32>(fileSize));
    u64 done = 0;
    if (!file->Read(fileSize, bytes.GetData(), &done) || done != fileSize)
        return decoded;
    decoded.result = ImageDecoder::Decode(bytes.GetData(), bytes.GetSize(), maximumSide, decoded.width,
                                          decoded.height, decoded.pixels);
    return decoded;
}

std::string ImageFilePrefetch::KeyOf(const Path& path)
{
    const AString text = path.GetString(true).ToUTF8();
    return std::string(text.GetData(), text.GetLength());
}

void ImageFilePrefetch::Start(const BasicArray<Path>& files, u32 maximumSide)
{
    Clear();
    // The thread owns the promises, and nothing else of ours: taking an image (and dropping
    // its entry) never touches what the thread is still using.
    std::vector<std::pair<Path, std::promise<Decoded>>> work;
    for (const Path& file : files)
    {
        std::promise<Decoded> promise;
        entries.push_back(Entry{KeyOf(file), promise.get_future()});
        work.emplace_back(file, std::move(promise));
    }
    if (work.empty())
        return;
    decoder = std::thread([work = std::move(work), maximumSide]() mutable {
        for (auto& [path, promise] : work)
            promise.set_value(DecodeFile(path, maximumSide));
    });
}

bool ImageFilePrefetch::Take(const Path& path, Decoded& decoded)
{
    if (entries.empty())
        return false;
    const std::string key = KeyOf(path);
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        if (entry->key != key)
            continue;
        decoded = entry->decoded.get();
        entries.erase(entry);
        if (entries.empty() && decoder.joinable())
            decoder.join();
        return true;
    }
    return false;
}

void ImageFilePrefetch::Clear()
{
    if (decoder.joinable())
        decoder.join();
    entries.clear();
}

} // namespace VARO
