#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace VARO::Testing {

// A fresh native folder "<tmp>/kivmaker-<prefix>-XXXXXX" for one test (or one
// test run), removed with everything in it when the object goes. Native() is
// empty when the folder could not be made.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix)
    {
        std::string pattern = (SystemTemporaryFolder() / ("kivmaker-" + prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr)
            native = pattern;
    }

    ~TemporaryFolder()
    {
        if (!native.empty())
            RemoveTree(native);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool IsCreated() const { return !native.empty(); }
    const std::string& Native() const { return native; }
    std::string Child(const std::string& name) const { return native + "/" + name; }

private:
    static std::filesystem::path SystemTemporaryFolder()
    {
        std::error_code error;
        std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        return error ? std::filesystem::path("/tmp") : folder;
    }

    // Symbolic links are removed themselves, never followed: a test may link
    // to folders it does not own.
    static void RemoveTree(const std::filesystem::path& path)
    {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (error)
            return;
        if (std::filesystem::is_directory(status))
        {
            // Tests leave read-only folders behind; open them so their entries can go.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
            std::filesystem::directory_iterator entry(path, error);
            while (!error && entry != std::filesystem::directory_iterator())
            {
                RemoveTree(entry->path());
                entry.increment(error);
            }
        }
        std::filesystem::remove(path, error);
    }

    std::string native;
};

} // namespace VARO::Testing
