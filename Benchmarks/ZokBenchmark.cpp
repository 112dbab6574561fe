#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Storage/Zok/ZokkStorageFactory.h"
#include "StorageBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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
    explicit ScratchFolder(const char* folderName) : name(folderName)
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
        // A short file would only show in the archive size, not in the timing.
        (void)file->WriteAt(0, bytes.size(), bytes.data(), nullptr);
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
        if (!builder.AddTree(source.Get()))
        {
            state.SkipWithError("the source folder could not be read");
            return;
        }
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
        RefPointer<File> target =
            scratch.Get()->OpenFile(String("db.zok"), ModeRead | ModeWrite, true, nullptr);
        if (!builder.AddTree(source.Get()) || !builder.Write(target.Get()))
        {
            state.SkipWithError("the archive could not be packed");
            return;
        }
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

// Reading every file of an archive folder by name, the way brick-geometry
// queries do (each open goes through the folder's path), next to open(2),
// read(2) and close(2) of the same files extracted into a native folder.
// Both sides read from the page cache.

constexpr size_t ByNameFileSize = 1024;

std::string PartPath(s64 index)
{
    return "parts/part" + std::to_string(index) + ".xml";
}

// A native folder holding db.zok and the same files extracted under "extracted".
class ByNameFixture
{
public:
    explicit ByNameFixture(s64 count) : folder("kivmaker-zok-by-name")
    {
        std::filesystem::create_directories(folder.Native("extracted/parts"));
        for (s64 i = 0; i < count; ++i)
            StorageBenchmark::WriteNative(
                folder.Native("extracted/" + PartPath(i)),
                StorageBenchmark::SampleText(ByNameFileSize, static_cast<unsigned>(i)));
        RefPointer<Directory> root = StorageBenchmark::Root();
        RefPointer<Directory> extracted = root->OpenDirectory(folder.ProgramPath("extracted"), false);
        ZokkArchiveBuilder builder;
        RefPointer<File> target =
            root->OpenFile(folder.ProgramPath("db.zok"), ModeRead | ModeWrite, true, nullptr);
        // A failed pack shows when the benchmark opens the archive.
        (void)(builder.AddTree(extracted.Get()) && builder.Write(target.Get()));
    }
    std::string Native(const std::string& relative) const { return folder.Native(relative); }
    String ProgramPath(const std::string& relative) const { return folder.ProgramPath(relative); }

private:
    StorageBenchmark::NativeFolder folder;
};

void BM_ZokReadEveryFileByName(benchmark::State& state)
{
    ByNameFixture fixture(state.range(0));
    RefPointer<Directory> archive = StorageBenchmark::Root()->OpenDirectory(fixture.ProgramPath("db"), false);
    if (!archive)
    {
        state.SkipWithError("the archive does not open");
        return;
    }
    std::vector<String> names;
    for (s64 i = 0; i < state.range(0); ++i)
        names.push_back(String(PartPath(i).c_str()));
    std::string buffer(ByNameFileSize, '\0');
    for (auto _ : state)
    {
        for (const String& name : names)
        {
            RefPointer<File> file = archive->OpenFile(name, ModeRead | ModeShareRead, false, nullptr);
            if (!file || !file->ReadAt(0, buffer.size(), buffer.data(), nullptr))
                state.SkipWithError("a file does not read");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZokReadEveryFileByName)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_ZokBaselineReadExtractedFolder(benchmark::State& state)
{
    ByNameFixture fixture(state.range(0));
    std::vector<std::string> paths;
    for (s64 i = 0; i < state.range(0); ++i)
        paths.push_back(fixture.Native("extracted/" + PartPath(i)));
    std::string buffer(ByNameFileSize, '\0');
    for (auto _ : state)
    {
        for (const std::string& path : paths)
        {
            const int handle = open(path.c_str(), O_RDONLY);
            if (handle < 0 ||
                read(handle, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
                state.SkipWithError("a file does not read");
            close(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZokBaselineReadExtractedFolder)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

} // namespace
