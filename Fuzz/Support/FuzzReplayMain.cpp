// Runs every file of each target's corpus (Fuzz/Corpus/<target>/) through the
// target, one test per target, so an input that once found a fault keeps
// being tried by the ordinary test build. KIVMAKER_FUZZ_CORPUS in the
// environment names another folder of the same layout (Fuzz/Pending, to see
// whether a fix cures the inputs parked there).

#include "Support/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles(const std::string& target)
{
    std::vector<fs::path> files;
    const char* chosen = std::getenv("KIVMAKER_FUZZ_CORPUS");
    const fs::path folder = fs::path(chosen != nullptr ? chosen : KIVMAKER_FUZZ_CORPUS) / target;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CorpusReplay : public ::testing::Test
{
public:
    explicit CorpusReplay(const VARO::Fuzz::Target& replayed) : target(replayed) {}

    void TestBody() override
    {
        const std::vector<fs::path> files = CorpusFiles(target.name);
        ASSERT_FALSE(files.empty()) << "no corpus for " << target.name;
        for (const fs::path& file : files)
        {
            // A fault aborts the process; the last name printed is the input that found it.
            std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
            const std::vector<std::uint8_t> bytes = ReadBytes(file);
            target.function(bytes.data(), bytes.size());
        }
    }

private:
    const VARO::Fuzz::Target& target;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    VARO::Fuzz::InitializeProgram();
    for (const VARO::Fuzz::Target& target : VARO::Fuzz::GetTargets())
    {
        ::testing::RegisterTest("CorpusReplay", target.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [&target]() -> ::testing::Test* { return new CorpusReplay(target); });
    }
    return RUN_ALL_TESTS();
}
