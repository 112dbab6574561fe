/*
 * Times 4096-byte reads and writes at scattered offsets of a temporary 4 MB file, once through the
 * File class and once through the bare system calls. The paired benchmarks share the fixture,
 * block size and offset sequence, so the difference between them is the cost of the storage layer.
 * Fixture and file handle are set up before the timed loop.
 */
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "StorageBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

// Positioned reads and writes of a native file through the native volume
// next to pread(2) and pwrite(2) of the same blocks.

namespace {

using namespace VARO;

constexpr size_t FileSize = 4u << 20;
constexpr size_t BlockSize = 4096;
constexpr size_t BlockCount = FileSize / BlockSize;

// Visits every block once, in a scattered order.
size_t BlockAt(size_t step)
{
    // 7919 is odd and BlockCount is 1024, a power of two, so they share no factor and 1024
    // successive steps hit 1024 different blocks. Step 1 gives block 751, offset 3076096; step 2
    // gives block 478. Changing FileSize or BlockSize must keep the two numbers coprime.
    return (step * 7919) % BlockCount * BlockSize;
}

class NativeFixture
{
public:
    // The folder member is constructed before the body runs, so the directory is there when the
    // file is written.
    NativeFixture() : folder("kivmaker-native-bench")
    {
        StorageBenchmark::WriteNative(folder.Native("data.bin"), std::string(FileSize, 'n'));
    }
    StorageBenchmark::NativeFolder folder;
};

void BM_NativeFileReadAt(benchmark::State& state)
{
    NativeFixture fixture;
    RefPointer<File> file =
        StorageBenchmark::Root()->OpenFile(fixture.folder.ProgramPath("data.bin"), ModeRead, false, nullptr);
    std::string buffer(BlockSize, '\0');
    size_t step = 0;
    for (auto _ : state)
    {
        // The highest offset is FileSize - BlockSize, so a full block is available at any step.
        if (!file->ReadAt(BlockAt(step++), BlockSize, buffer.data(), nullptr))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(BlockSize));
}
BENCHMARK(BM_NativeFileReadAt);

void BM_NativeBaselinePread(benchmark::State& state)
{
    NativeFixture fixture;
    const int handle = open(fixture.folder.Native("data.bin").c_str(), O_RDONLY);
    std::string buffer(BlockSize, '\0');
    size_t step = 0;
    for (auto _ : state)
    {
        // A short read counts as a failure too. So does a failed open: pread on handle -1 returns
        // -1, which differs from BlockSize.
        if (pread(handle, buffer.data(), BlockSize, static_cast<off_t>(BlockAt(step++))) !=
            static_cast<ssize_t>(BlockSize))
            state.SkipWithError("read failed");
    }
    close(handle);
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(BlockSize));
}
BENCHMARK(BM_NativeBaselinePread);

void BM_NativeFileWriteAt(benchmark::State& state)
{
    NativeFixture fixture;
    RefPointer<File> file = StorageBenchmark::Root()->OpenFile(fixture.folder.ProgramPath("data.bin"),
                                                               ModeRead | ModeWrite, false, nullptr);
    const std::string block(BlockSize, 'w');
    size_t step = 0;
    for (auto _ : state)
    {
        // Overwrites existing blocks; the offsets stay within FileSize, so the file does not grow
        // during the run.
        if (!file->WriteAt(BlockAt(step++), BlockSize, block.data(), nullptr))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(BlockSize));
}
BENCHMARK(BM_NativeFileWriteAt);

void BM_NativeBaselinePwrite(benchmark::State& state)
{
    NativeFixture fixture;
    // Opened for reading and writing to match the modes given to OpenFile in the benchmark above.
    const int handle = open(fixture.folder.Native("data.bin").c_str(), O_RDWR);
    const std::string block(BlockSize, 'w');
    size_t step = 0;
    for (auto _ : state)
    {
        if (pwrite(handle, block.data(), BlockSize, static_cast<off_t>(BlockAt(step++))) !=
            static_cast<ssize_t>(BlockSize))
            state.SkipWithError("write failed");
    }
    close(handle);
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(BlockSize));
}
BENCHMARK(BM_NativeBaselinePwrite);

} // namespace
