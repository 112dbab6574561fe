/*
 * Helpers for benchmarks that need real files on disk and the program's own view of them. A
 * benchmark makes a NativeFolder, fills it with WriteNative, and opens the content through Root
 * with the path that ProgramPath gives. The folder object must outlive the use of its files, since
 * its destructor deletes them.
 */
#pragma once

#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace VARO::StorageBenchmark {

inline RefPointer<Directory> Root()
{
    // A static, so the factories are registered once, at the first call, and before the root is
    // fetched.
    static const bool registered = RegisterStorageFactories();
    (void)registered;
    return RootDirectory::Get();
}

// A native folder under the system's temporary folder for one benchmark,
// removed with its content at the end.
class NativeFolder
{
public:
    explicit NativeFolder(const char* prefix)
    {
        // mkdtemp overwrites the six X in place, hence a writable string. If it fails, native
        // stays empty and the destructor has nothing to remove.
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr)
            native = pattern;
    }
    ~NativeFolder()
    {
        // With an error code remove_all reports a failure here and doesn't throw out of the
        // destructor.
        std::error_code error;
        if (!native.empty())
            std::filesystem::remove_all(native, error);
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    std::string Native(const std::string& relative) const { return native + "/" + relative; }
    // The program's path of a file or folder inside ("file/tmp/...").
    String ProgramPath(const std::string& relative) const
    {
        return Platform::NativePathToPath(String(Native(relative).c_str()));
    }

private:
    std::string native;
};

inline void WriteNative(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Text-like bytes that deflate about as well as the program's XML files.
inline std::string SampleText(size_t size, unsigned seed)
{
    static const char* const words[] = {"<brick ", "id=\"",   "3001\" ",  "/>\n", "<field ",
                                        "type=\"", "axle\" ", "pos=\"",   "0.4 ", "-1.2 ",
                                        "0 ",      "\" ",     "angle=\"", "90\" "};
    std::string text;
    text.reserve(size + 16);
    // The same seed gives the same text. Unsigned arithmetic wraps, which the generator relies on.
    // The word is picked by the upper bits, as the low bits of such a generator repeat quickly.
    // Seed 0 starts at 1, steps to 1015568748, shifts to 15496, and modulo 14 picks word 12.
    unsigned state = seed * 2654435761u + 1;
    while (text.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        text += words[(state >> 16) % (sizeof(words) / sizeof(words[0]))];
    }
    // The last word may overshoot by a few characters; this cuts to the exact size.
    text.resize(size);
    return text;
}

} // namespace VARO::StorageBenchmark
