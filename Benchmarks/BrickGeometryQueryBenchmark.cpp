#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One mesh query of the building view against a database packed as "db.zok", next to
// open + read(2) + close of the same mesh file from an unpacked copy of the folder. The
// queries step through the designs by a large prime stride, so late entries of a large
// folder count as much as early ones from the first iterations on.

namespace {

using namespace VARO;

constexpr u32 FirstDesignID = 100000;
constexpr u32 MeshVertexCount = 256;
constexpr u32 MeshIndexCount = 768;
constexpr u32 DesignStride = 7919;

void AppendWord(std::string& bytes, u32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendFloat(std::string& bytes, float value)
{
    u32 word = 0;
    std::memcpy(&word, &value, sizeof(word));
    AppendWord(bytes, word);
}

// A mesh with positions, normals and indices, about 9 KiB: the size of a small brick.
std::string MakeMeshFile()
{
    std::string bytes("10GB");
    AppendWord(bytes, MeshVertexCount);
    AppendWord(bytes, MeshIndexCount);
    AppendWord(bytes, BrickGeometry::HasNormals);
    for (u32 i = 0; i < MeshVertexCount * 3; ++i)
        AppendFloat(bytes, static_cast<float>(i % 17) * 0.1f);
    for (u32 i = 0; i < MeshVertexCount; ++i)
    {
        AppendFloat(bytes, 0.0f);
        AppendFloat(bytes, 1.0f);
        AppendFloat(bytes, 0.0f);
    }
    for (u32 i = 0; i < MeshIndexCount; ++i)
        AppendWord(bytes, i % MeshVertexCount);
    return bytes;
}

std::string MeshName(u32 designID)
{
    return std::to_string(designID) + ".g";
}

// A database of `count` designs, unpacked in "source" and packed in "db.zok", in a
// temporary folder of its own that goes away with the object.
class GeneratedDatabase
{
public:
    explicit GeneratedDatabase(u32 count) : designCount(count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "geometry-query-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        lod0 = root / "source" / "Primitives" / "Lod0";
        std::filesystem::create_directories(lod0);
        const std::string mesh = MakeMeshFile();
        for (u32 index = 0; index < count; ++index)
        {
            std::ofstream out(lod0 / MeshName(FirstDesignID + index), std::ios::binary);
            out << mesh;
        }
        Pack();
        database = new BrickDatabase(Open("db").Get());
        database->Load(false, false);
        for (u32 index = 0; index < count; ++index)
            primitives.emplace_back(new Primitive(database.Get(), FirstDesignID + index));
    }
    ~GeneratedDatabase()
    {
        primitives.clear();
        database = nullptr;
        std::filesystem::remove_all(root);
    }

    u32 GetDesignCount() const { return designCount; }
    const BrickDatabase& GetDatabase() const { return *database; }
    const Primitive* GetPrimitive(u32 index) const { return primitives[index].Get(); }
    std::string GetUnpackedMeshPath(u32 index) const { return (lod0 / MeshName(FirstDesignID + index)).string(); }

private:
    static RefPointer<Directory> OpenNative(const std::filesystem::path& path)
    {
        static const bool registered = RegisterStorageFactories();
        (void)registered;
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(path.c_str())), false);
    }

    RefPointer<Directory> Open(const char* name) const { return OpenNative(root)->OpenDirectory(String(name), false); }

    void Pack() const
    {
        ZokkArchiveBuilder builder;
        RefPointer<Directory> folder = OpenNative(root);
        RefPointer<File> archive = folder->OpenFile(String("db.zok"), ModeRead | ModeWrite, true, nullptr);
        if (!builder.AddTree(Open("source").Get()) || !builder.Write(archive.Get()))
            std::abort();
    }

    u32 designCount;
    std::filesystem::path root;
    std::filesystem::path lod0;
    RefPointer<BrickDatabase> database;
    std::vector<RefPointer<Primitive>> primitives;
};

// Made once per size for every benchmark of this run.
const GeneratedDatabase& GetDatabase(u32 count)
{
    static std::map<u32, std::unique_ptr<GeneratedDatabase>> made;
    std::unique_ptr<GeneratedDatabase>& entry = made[count];
    if (!entry)
        entry = std::make_unique<GeneratedDatabase>(count);
    return *entry;
}

void BM_GeometryQueryFromArchive(benchmark::State& state)
{
    const GeneratedDatabase& generated = GetDatabase(static_cast<u32>(state.range(0)));
    u32 next = 0;
    for (auto _ : state)
    {
        RefPointer<BrickGeometry> mesh =
            generated.GetDatabase().QueryMaterialGeometry(generated.GetPrimitive(next), 0);
        if (!mesh)
        {
            state.SkipWithError("a mesh did not read");
            break;
        }
        benchmark::DoNotOptimize(mesh->GetPositions());
        next = (next + DesignStride) % generated.GetDesignCount();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeometryQueryFromArchive)->Arg(150)->Arg(1500)->Arg(15000)->Unit(benchmark::kMicrosecond);

// The baseline: the same bytes from the unpacked folder with the plain system calls.
void BM_GeometryOpenAndReadBaseline(benchmark::State& state)
{
    const GeneratedDatabase& generated = GetDatabase(static_cast<u32>(state.range(0)));
    std::vector<std::string> paths;
    for (u32 index = 0; index < generated.GetDesignCount(); ++index)
        paths.push_back(generated.GetUnpackedMeshPath(index));
    std::vector<char> buffer(MakeMeshFile().size() + 1);
    u32 next = 0;
    for (auto _ : state)
    {
        const int descriptor = open(paths[next].c_str(), O_RDONLY);
        const ssize_t count = read(descriptor, buffer.data(), buffer.size());
        close(descriptor);
        if (count <= 0)
        {
            state.SkipWithError("a mesh did not read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        next = (next + DesignStride) % generated.GetDesignCount();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeometryOpenAndReadBaseline)->Arg(150)->Arg(1500)->Arg(15000)->Unit(benchmark::kMicrosecond);

} // namespace
