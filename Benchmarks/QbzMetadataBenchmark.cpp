#include "Base/Platform.h"
#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzMetadataImporter.h"
#include "Plugins/QbzPluginSession.h"
#include "Storage/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// What a search indexer waits for from the metadata program: one model file read and
// gathered, for files of many authors and of many bricks of distinct designs.

using namespace VARO;

namespace {

struct MetadataScratchFolder
{
    MetadataScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivmaker-metadata-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            native = pattern;
    }
    ~MetadataScratchFolder()
    {
        std::error_code ignored;
        if (!native.empty())
            std::filesystem::remove_all(native, ignored);
    }

    std::string native;
};

MetadataScratchFolder& MetadataScratch()
{
    static MetadataScratchFolder folder;
    return folder;
}

// `authors` distinct author names and `designs` bricks, each of a design of its own.
std::string ModelFile(unsigned authors, unsigned designs)
{
    const std::string native =
        (std::filesystem::path(MetadataScratch().native) /
         ("model-" + std::to_string(authors) + "-" + std::to_string(designs) + ".qbzml"))
            .string();
    if (std::filesystem::exists(native))
        return native;
    std::ofstream out(native, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\"><Meta>";
    for (unsigned i = 0; i < authors; ++i)
        out << "<Author name=\"author " << i << "\"/>";
    out << "</Meta><Bricks>";
    for (unsigned i = 0; i < designs; ++i)
    {
        const unsigned design = 100000 + i;
        out << "<Brick refID=\"" << i << "\" designID=\"" << design << "\"><Part refID=\"" << i
            << "\" designID=\"" << design << "\" materials=\"21\"><Bone refID=\"" << i
            << "\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part></Brick>";
    }
    out << "</Bricks></QBZML>\n";
    out.close();
    return out ? native : std::string();
}

void GatherMetadata(benchmark::State& state, unsigned authors, unsigned designs)
{
    const std::string native = ModelFile(authors, designs);
    if (native.empty())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }
    u32 listed = 0;
    for (auto _ : state)
    {
        QbzPluginSession session;
        QbzMetadata metadata;
        if (!session.IsReady() ||
            !QbzMetadataImporter::Import(QbzPluginSession::PathFromNative(native.c_str()), metadata))
        {
            state.SkipWithError("the model file could not be read");
            return;
        }
        listed = metadata.authors.GetSize() + metadata.listOfBricks.GetSize();
        benchmark::DoNotOptimize(metadata.ToJSON());
    }
    state.counters["listed"] = listed;
}

void BM_MetadataOfManyAuthors(benchmark::State& state)
{
    GatherMetadata(state, static_cast<unsigned>(state.range(0)), 1);
}

void BM_MetadataOfManyDesigns(benchmark::State& state)
{
    GatherMetadata(state, 0, static_cast<unsigned>(state.range(0)));
}

} // namespace

BENCHMARK(BM_MetadataOfManyAuthors)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MetadataOfManyDesigns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
