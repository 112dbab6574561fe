/*
 * Measures how long ImageDecoder takes to turn a whole set of image files into pixels.
 * ReadSkinSheets collects the file names from an XML list and loads each file's raw bytes;
 * DecodeSkinSheets then runs one pass over those bytes per benchmark round. File reading comes
 * before the timed loop, so disk speed doesn't enter the result.
 */
#include "Base/BasicArray.h"
#include "Platform/Qt/ImageDecoder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Decoding the skin's sheets, as the start does before its window is usable: every picture the
// image descriptions name, read from memory, each kept until all are decoded (the start keeps
// them until their textures are made). Each picture's bytes are read once, outside the timing.

using namespace VARO;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadSkinSheets()
{
    const fs::path assets(KIVMAKER_ASSETS_DIR);
    std::ifstream list(assets / "Graphics" / "imagedescriptions.xml");
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    // Captures what stands between the quotes, so file="a.png" yields a.png.
    const std::regex file("file=\"([^\"]+)\"");
    // A set, so a picture named by several descriptions is decoded once per round, and in the same
    // sorted order each run.
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), file); match != std::sregex_iterator(); ++match)
        names.insert((*match)[1].str());
    std::vector<std::string> sheets;
    for (const std::string& name : names)
    {
        // A file that can't be opened still adds an entry, an empty string.
        std::ifstream picture(assets / name, std::ios::binary);
        sheets.emplace_back((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
    }
    return sheets;
}

void DecodeSkinSheets(benchmark::State& state)
{
    int argc = 1;
    char name[] = "SkinPictureDecodeBenchmark";
    char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const std::vector<std::string> sheets = ReadSkinSheets();
    if (sheets.empty() || sheets.front().empty())
    {
        state.SkipWithError("the skin's sheets are not built (SkinImagesAsset)");
        return;
    }
    double pixelBytes = 0.0;
    for (auto _ : state)
    {
        // Made anew each round, so allocating and freeing the pixel arrays is part of the time.
        std::vector<BasicArray<u8>> decoded(sheets.size());
        // Starts again each round, so the counter shows one pass: 3145728 bytes give 3 MiB.
        pixelBytes = 0.0;
        for (std::size_t k = 0; k < sheets.size(); ++k)
        {
            u32 width = 0;
            u32 height = 0;
            if (ImageDecoder::Decode(reinterpret_cast<const u8*>(sheets[k].data()), static_cast<u32>(sheets[k].size()),
                                     1024, width, height, decoded[k]) != ImageDecoder::kDecoded)
            {
                state.SkipWithError("a sheet did not decode");
                return;
            }
            pixelBytes += static_cast<double>(decoded[k].GetSize());
        }
        benchmark::DoNotOptimize(decoded.data());
    }
    state.counters["sheets"] = static_cast<double>(sheets.size());
    state.counters["pixelMiB"] = pixelBytes / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(DecodeSkinSheets)->Unit(benchmark::kMillisecond);
