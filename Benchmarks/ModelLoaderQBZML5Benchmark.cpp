/*
 * Generates a one-brick document in memory with a materials list of the requested length, and
 * times the loader parsing it. No file or brick library takes part. Sizes grow tenfold from ten
 * thousand to ten million, and the reported complexity is fitted against the list length.
 */
#include "Base/AString.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"

#include <benchmark/benchmark.h>

#include <string>

// Reading a version 5 model whose one part lists a great many materials: the number lists
// of a model file are read in time and memory linear in their length.

using namespace VARO;

namespace {

AString ModelWithMaterials(u32 count)
{
    std::string text =
        "<QBZML versionMajor=\"5\" versionMinor=\"0\"><Bricks><Brick refID=\"0\" designID=\"3001\">"
        "<Part refID=\"0\" designID=\"3001\" materials=\"";
    // Values stay below 100000, so an entry takes at most five digits and a comma, six bytes. The
    // extra 200 covers the closing tags, which avoids regrowth while appending.
    text.reserve(text.size() + 6u * count + 200);
    for (u32 i = 0; i < count; ++i)
    {
        text += std::to_string(i % 100000);
        text += ',';
    }
    text += "\"><Bone refID=\"0\"/></Part></Brick></Bricks></QBZML>";
    return AString(text.data(), static_cast<u32>(text.size()));
}

void BM_ReadLongMaterialList(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    const AString document = ModelWithMaterials(count);
    for (auto _ : state)
    {
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5());
        RefPointer<StorageScene2> tree(new StorageScene2());
        const bool read = loader->Read(document, *tree, 0);
        // Comparing the size with count catches a list that was cut short or had repeats merged;
        // values repeat once count exceeds 100000.
        if (!read || tree->bricks.IsEmpty() || tree->bricks[0]->parts[0]->materials.GetSize() != count)
            state.SkipWithError("the model did not read");
        // Keeps the compiler from discarding the parsed tree as unused.
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * document.GetLength());
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(BM_ReadLongMaterialList)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
