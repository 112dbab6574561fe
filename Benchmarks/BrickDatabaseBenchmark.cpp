#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "Connectivity/ConnectionFields/ConnectionFieldPlanar.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace VARO;

namespace {

constexpr u32 GeneratedPrimitiveCount = 3000;

// A brick of w x d studs as the brick library writes one: box, grids on top and below,
// annotations.
std::string MakeBrickText(u32 designID, u32 width, u32 depth)
{
    const std::string w = std::to_string(width * 2);
    const std::string d = std::to_string(depth * 2);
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

// One generated database in the memory volume, made once for all runs.
RefPointer<Directory> GetGeneratedDatabase()
{
    static RefPointer<Directory> database = [] {
        RegisterStorageFactories();
        RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
        RefPointer<Directory> folder = volume->OpenDirectory(String("BrickDatabaseBenchmark"), true);
        RefPointer<Directory> primitives = folder->OpenDirectory(String("Primitives"), true);
        for (u32 index = 0; index < GeneratedPrimitiveCount; ++index)
        {
            const u32 designID = 100000 + index;
            const std::string text = MakeBrickText(designID, 1 + index % 8, 1 + (index / 8) % 16);
            String name;
            name.Append(designID);
            name += ".xml";
            RefPointer<File> file = primitives->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
            file->Write(text.size(), text.data(), nullptr);
        }
        return folder;
    }();
    return database;
}

void BM_LoadGeneratedDatabase(benchmark::State& state)
{
    RefPointer<Directory> folder = GetGeneratedDatabase();
    for (auto _ : state)
    {
        RefPointer<BrickDatabase> database(new BrickDatabase(folder.Get()));
        const bool loaded = database->Load(false, false);
        benchmark::DoNotOptimize(loaded);
        if (database->GetPrimitives().GetSize() != GeneratedPrimitiveCount)
            state.SkipWithError("not every generated primitive loaded");
    }
    state.SetItemsProcessed(state.iterations() * GeneratedPrimitiveCount);
}
BENCHMARK(BM_LoadGeneratedDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseOnePrimitive(benchmark::State& state)
{
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    const std::string text = MakeBrickText(3001, 2, 4);
    const AString bytes(text.c_str());
    for (auto _ : state)
    {
        RefPointer<Primitive> primitive(new Primitive(nullptr, 3001));
        PrimitiveReader reader(primitive.Get());
        const bool parsed = reader.Parse(bytes);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseOnePrimitive);

} // namespace
