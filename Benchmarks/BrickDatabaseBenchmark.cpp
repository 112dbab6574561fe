/*
 * Times loading a generated brick library, and parsing the same XML texts through PrimitiveReader
 * and through bare expat for comparison. GetGeneratedTexts makes the texts for a given size and
 * GetGeneratedDatabase writes them as files into the memory volume, so the three benchmarks work
 * on the same input. Both keep their results in function-local statics and are called before the
 * timed loops, which keeps generation out of the measurements. The load benchmark reports bricks
 * per second, the two parsing ones bytes per second.
 */
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <map>
#include <string>
#include <vector>

using namespace VARO;

namespace {

// IDs run upwards from here without gaps: text i belongs to design FirstDesignID + i, and the file
// names and Primitive objects below rely on that.
constexpr u32 FirstDesignID = 100000;

// A brick of w x d studs as the brick library writes one: box, grids on top and below,
// annotations.
std::string MakeBrickText(u32 designID, u32 width, u32 depth)
{
    // The connector grids count two cells per stud, so a 2 x 4 brick gets grids of 4 by 8.
    const std::string w = std::to_string(width * 2);
    const std::string d = std::to_string(depth * 2);
    // A stud is 0.8 wide. The box is given by centre and half sizes, with 0.02 taken off each
    // side: for width 2, tx is 0.8 and sX 0.78, so it spans 0.02 to 1.58 within bounds of 0 to
    // 1.6. The second grid is turned 180 degrees about x to face down, which also flips z; its tz
    // moves it back under the brick.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">\n"
           "  <Annotations>\n"
           "    <Annotation designname=\"Brick " +
           std::to_string(width) + "x" + std::to_string(depth) + "\" aliases=\"" +
           std::to_string(designID + 500000) +
           "\"/>\n"
           "  </Annotations>\n"
           "  <Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"" +
           std::to_string(width * 0.8) + "\" maxY=\"0.96\" maxZ=\"" + std::to_string(depth * 0.8) +
           "\"/></Bounding>\n"
           "  <Collision>\n"
           "    <Box sX=\"" +
           std::to_string(width * 0.4 - 0.02) + "\" sY=\"0.46\" sZ=\"" + std::to_string(depth * 0.4 - 0.02) +
           "\" tx=\"" + std::to_string(width * 0.4) + "\" ty=\"0.48\" tz=\"" + std::to_string(depth * 0.4) +
           "\"/>\n"
           "  </Collision>\n"
           "  <Connectivity>\n"
           "    <Simple2DField type=\"3\" width=\"" +
           w + "\" height=\"" + d +
           "\" ty=\"0.96\"/>\n"
           "    <Simple2DField type=\"12\" width=\"" +
           w + "\" height=\"" + d + "\" ax=\"1\" ay=\"0\" az=\"0\" angle=\"180\" tz=\"" +
           std::to_string(depth * 0.8) +
           "\"/>\n"
           "  </Connectivity>\n"
           "  <Decoration faces=\"2\" subMaterialRedirectLookupTable=\"1,0,\"/>\n"
           "  <PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0.48,0\" mass=\"1\"/>\n"
           "</VAROPrimitive>\n";
}

std::string MakeGeneratedText(u32 index)
{
    // Shapes repeat after 8 * 16 = 128 bricks while the IDs go on. Index 150 gives width 1 + 6 = 7
    // and depth 1 + 18 % 16 = 3.
    return MakeBrickText(FirstDesignID + index, 1 + index % 8, 1 + (index / 8) % 16);
}

// The texts of `count` generated bricks, made once per size.
const std::vector<AString>& GetGeneratedTexts(u32 count)
{
    static std::map<u32, std::vector<AString>> made;
    // A std::map leaves its elements in place when others are added, so a reference returned for
    // one size stays valid after another size is made.
    std::vector<AString>& texts = made[count];
    if (texts.empty())
    {
        for (u32 index = 0; index < count; ++index)
            texts.emplace_back(MakeGeneratedText(index).c_str());
    }
    return texts;
}

u64 CountBytes(const std::vector<AString>& texts)
{
    u64 bytes = 0;
    for (const AString& text : texts)
        bytes += text.GetLength();
    return bytes;
}

// A generated database of `count` bricks in the memory volume, made once per size.
RefPointer<Directory> GetGeneratedDatabase(u32 count)
{
    static std::map<u32, RefPointer<Directory>> made;
    RefPointer<Directory>& database = made[count];
    if (database)
        return database;
    RegisterStorageFactories();
    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    String folderName("BrickDatabaseBenchmark");
    // The count in the name keeps databases of different sizes apart in the one memory volume.
    folderName.Append(count);
    database = volume->OpenDirectory(folderName, true);
    RefPointer<Directory> primitives = database->OpenDirectory(String("Primitives"), true);
    const std::vector<AString>& texts = GetGeneratedTexts(count);
    for (u32 index = 0; index < count; ++index)
    {
        String name;
        name.Append(FirstDesignID + index);
        name += ".xml";
        RefPointer<File> file = primitives->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
        // The memory volume takes every write that memory allows.
        (void)file->Write(texts[index].GetLength(), texts[index].GetData(), nullptr);
    }
    return database;
}

void BM_LoadGeneratedDatabase(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    RefPointer<Directory> folder = GetGeneratedDatabase(count);
    for (auto _ : state)
    {
        // A new BrickDatabase per pass keeps one load from reusing the objects of the last; its
        // release at the end of the pass is timed too.
        RefPointer<BrickDatabase> database(new BrickDatabase(folder.Get()));
        const bool loaded = database->Load(false, false);
        benchmark::DoNotOptimize(loaded);
        if (database->GetPrimitives().GetSize() != count)
            state.SkipWithError("not every generated primitive loaded");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Wall-clock time includes waiting for work on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BM_LoadGeneratedDatabase)->Arg(150)->Arg(1500)->Arg(15000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The primitive reader on the texts of a whole database, one after the other on one thread.
void BM_ParsePrimitives(benchmark::State& state)
{
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    const std::vector<AString>& texts = GetGeneratedTexts(static_cast<u32>(state.range(0)));
    for (auto _ : state)
    {
        for (u32 index = 0; index < texts.size(); ++index)
        {
            RefPointer<Primitive> primitive(new Primitive(nullptr, FirstDesignID + index));
            PrimitiveReader reader(primitive.Get());
            if (!reader.Parse(texts[index]))
                state.SkipWithError("a generated primitive did not parse");
        }
    }
    state.SetBytesProcessed(state.iterations() * CountBytes(texts));
}
BENCHMARK(BM_ParsePrimitives)->Arg(150)->Arg(1500)->Arg(15000)->Unit(benchmark::kMillisecond);

void IgnoreStart(void*, const char*, const char**) {}
void IgnoreEnd(void*, const char*) {}
void IgnoreText(void*, const char*, int) {}

// The baseline: expat alone on the same texts, with handlers that do nothing.
void BM_ParsePrimitivesExpatBaseline(benchmark::State& state)
{
    const std::vector<AString>& texts = GetGeneratedTexts(static_cast<u32>(state.range(0)));
    for (auto _ : state)
    {
        for (const AString& text : texts)
        {
            // Each document gets its own parser, so creating and freeing it is part of the
            // baseline.
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_SetElementHandler(parser, IgnoreStart, IgnoreEnd);
            XML_SetCharacterDataHandler(parser, IgnoreText);
            // XML_TRUE marks the text as complete, so a document that ends early counts as an
            // error too.
            if (XML_Parse(parser, text.GetData(), static_cast<int>(text.GetLength()), XML_TRUE) == XML_STATUS_ERROR)
                state.SkipWithError("a generated primitive is no XML");
            XML_ParserFree(parser);
        }
    }
    state.SetBytesProcessed(state.iterations() * CountBytes(texts));
}
BENCHMARK(BM_ParsePrimitivesExpatBaseline)->Arg(150)->Arg(1500)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
