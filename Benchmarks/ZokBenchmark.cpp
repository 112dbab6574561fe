#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Storage/Zok/ZokkStorageFactory.h"

#include <benchmark/benchmark.h>

#include <string>

// Packing N files into a ZOK archive entry by entry through a mounted volume
// rewrites the whole tree and moves everything behind each change, so its
// cost grows with the square of N; the single-pass builder writes each byte
// once. Everything lives in the memory volume so that the archive work, not
// the disk, is measured.

namespace {

using namespace VARO;

constexpr u64 FileSize = 512;

RefPointer<Directory> Memory()
{
    static const bool registered = [] {
        RegisterStorageFactories();
        RegisterZokkStorageFactory();
        return true;
    }();
    (void)registered;
    return RootDirectory::Get()->OpenDirectory(String("memory"), false);
}

String FileName(s64 index)
{
    String name("part");
    name.Append(static_cast<u32>(index));
    name.Append(".xml");
    return name;
}

// A folder of the memory volume that goes away with the object.
class ScratchFolder
{
public:
    explicit ScratchFolder(const char* name) : name(name)
    {
        folder = Memory()->OpenDirectory(this->name, true);
    }
    ~ScratchFolder()
    {
        folder = nullptr;
        Memory()->Remove(name, true);
    }
    Directory* Get() const { return folder.Get(); }

private:
    String name;
    RefPointer<Directory> folder;
};

void FillFolder(Directory* folder, s64 count)
{
    const std::string bytes(FileSize, 'b');
    for (s64 i = 0; i < count; ++i)
    {
        RefPointer<File> file = folder->OpenFile(FileName(i), ModeRead | ModeWrite, true, nullptr);
        file->WriteAt(0, bytes.size(), bytes.data(), nullptr);
    }
}

void BM_ZokPackEntryByEntry(benchmark::State& state)
{
    for (auto _ : state)
    {
        ScratchFolder scratch("zok-entry-by-entry");
        RefPointer<Directory> archive = ZokkStorageFactory::Mount(scratch.Get(), String("a.zok"), true);
        FillFolder(archive.Get(), state.range(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZokPackEntryByEntry)->RangeMultiplier(2)->Range(128, 2048)->Complexity();

void BM_ZokPackSinglePass(benchmark::State& state)
{
    ScratchFolder source("zok-source");
    FillFolder(source.Get(), state.range(0));
    for (auto _ : state)
    {
        ScratchFolder scratch("zok-single-pass");
        ZokkArchiveBuilder builder;
        builder.AddTree(source.Get());
        RefPointer<File> target =
            scratch.Get()->OpenFile(String("a.zok"), ModeRead | ModeWrite, true, nullptr);
        benchmark::DoNotOptimize(builder.Write(target.Get()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZokPackSinglePass)->RangeMultiplier(2)->Range(128, 2048)->Complexity();

void BM_ZokReadBack(benchmark::State& state)
{
    ScratchFolder source("zok-read-source");
    FillFolder(source.Get(), state.range(0));
    ScratchFolder scratch("zok-read");
    {
        ZokkArchiveBuilder builder;
        builder.AddTree(source.Get());
        RefPointer<File> target =
            scratch.Get()->OpenFile(String("db.zok"), ModeRead | ModeWrite, true, nullptr);
        builder.Write(target.Get());
    }
    std::string buffer(FileSize, '\0');
    for (auto _ : state)
    {
        RefPointer<Directory> archive = scratch.Get()->OpenDirectory(String("db"), false);
        for (s64 i = 0; i < state.range(0); ++i)
        {
            RefPointer<File> file = archive->OpenFile(FileName(i), ModeRead | ModeShareRead, false, nullptr);
            benchmark::DoNotOptimize(file->ReadAt(0, buffer.size(), buffer.data(), nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZokReadBack)->RangeMultiplier(2)->Range(128, 2048)->Complexity();

} // namespace
