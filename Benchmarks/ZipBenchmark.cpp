/*
 * Compares reading zip members through the program's Directory and File classes with doing the
 * bare minimum by hand. BuildArchive produces the archive in memory and notes in a layout where
 * each member's bytes lie; ArchiveFixture writes it to a temporary folder and keeps both.
 * ReadThroughVolume finds members by name, while ReadBaseline goes straight to the offsets in the
 * layout. Both run over the same kind of fixture, so the difference between paired benchmarks is
 * the cost of the program's own layers.
 */
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "StorageBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// Reading zip members through the zip volume next to what the work needs at
// least: read(2) of the member's stored bytes from the archive, zlib's raw
// inflate and zlib's crc32. Many small deflated members, and one large
// member deflated and stored. The archives are written here byte by byte.

namespace {

using namespace VARO;

// What the baseline needs to read a member without parsing the archive. dataOffset counts from the
// start of the archive file and points past the local header and name, at the stored bytes.
struct WrittenMember
{
    std::string name;
    u32 dataOffset = 0;
    u32 compressedSize = 0;
    u32 size = 0;
    u32 crc = 0;
    bool deflated = false;
};

void Put16(std::string& bytes, u32 value)
{
    // Zip numbers are little-endian: 0x0102 is written as 02 01. Put32 keeps that order by writing
    // its low half first.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, u32 value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

std::string RawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits ask for a raw deflate stream without zlib's header and checksum, as zip
    // members hold it. ReadBaseline must inflate with the same -15.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With that much room one deflate call with
    // Z_FINISH completes the stream; the string is then cut to the bytes really produced.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// An archive of the given members; `layout` receives where each one's bytes lie.
std::string BuildArchive(const std::vector<std::pair<std::string, std::string>>& contents, bool deflate,
                         std::vector<WrittenMember>& layout)
{
    // Local headers with their data, and the central directory, grow side by side and are joined
    // at the end. As the local part comes first, offsets in it are also offsets in the archive.
    std::string local;
    std::string central;
    for (const auto& [name, data] : contents)
    {
        WrittenMember member;
        member.name = name;
        member.size = static_cast<u32>(data.size());
        // Taken over the uncompressed data, as the format demands, even when the member is
        // deflated.
        member.crc = static_cast<u32>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
        member.deflated = deflate;
        const std::string stored = deflate ? RawDeflate(data) : data;
        member.compressedSize = static_cast<u32>(stored.size());
        // Must be taken before the header is appended, since the central record points at the
        // header's start.
        const u32 localOffset = static_cast<u32>(local.size());
        // The two headers share most of their fields in the same order, so one pass writes both
        // and the central one gets its extra fields where isCentral holds. The order and width of
        // each Put call are the file format.
        for (std::string* record : {&local, &central})
        {
            const bool isCentral = record == &central;
            Put32(*record, isCentral ? 0x02014B50 : 0x04034B50);
            // The central record has one more version field, that of the writer; 20 stands for
            // version 2.0.
            if (isCentral)
                Put16(*record, 20);
            Put16(*record, 20);
            // No flags: sizes and checksum stand in the header itself, so no descriptor follows
            // the data.
            Put16(*record, 0);
            // Compression method: 8 is deflate, 0 is stored.
            Put16(*record, deflate ? 8 : 0);
            Put32(*record, 0);
            Put32(*record, member.crc);
            Put32(*record, member.compressedSize);
            Put32(*record, member.size);
            Put16(*record, static_cast<u32>(name.size()));
            // No extra field, so the data follows directly after the name.
            Put16(*record, 0);
            if (isCentral)
            {
                // Comment length, disk number and internal attributes, then the external
                // attributes, all zero.
                Put16(*record, 0);
                Put16(*record, 0);
                Put16(*record, 0);
                Put32(*record, 0);
                Put32(*record, localOffset);
            }
            *record += name;
        }
        // The header and name are in by now, so the end of local is where the data will start. For
        // a first member named m0.xml that is 30 + 6 = 36.
        member.dataOffset = static_cast<u32>(local.size());
        local += stored;
        layout.push_back(member);
    }
    std::string archive = local + central;
    Put32(archive, 0x06054B50);
    // Two 16-bit disk numbers, both zero, written as one value.
    Put32(archive, 0);
    // The entry count, for this disk and in total. The fields have 16 bits, so an archive built
    // here can describe at most 65535 members.
    Put16(archive, static_cast<u32>(contents.size()));
    Put16(archive, static_cast<u32>(contents.size()));
    Put32(archive, static_cast<u32>(central.size()));
    // The central directory starts where the local part ends, so its offset is that part's size.
    Put32(archive, static_cast<u32>(local.size()));
    Put16(archive, 0);
    return archive;
}

class ArchiveFixture
{
public:
    ArchiveFixture(const std::vector<std::pair<std::string, std::string>>& contents, bool deflate)
        : folder("kivmaker-zip-bench")
    {
        // The folder already exists here, as members are initialised before the constructor's body
        // runs. BuildArchive fills layout in the same step.
        StorageBenchmark::WriteNative(folder.Native("a.zip"), BuildArchive(contents, deflate, layout));
    }
    std::vector<WrittenMember> layout;
    StorageBenchmark::NativeFolder folder;
};

std::vector<std::pair<std::string, std::string>> SmallMembers(s64 count)
{
    std::vector<std::pair<std::string, std::string>> contents;
    // The index is the seed, so members differ in content but are the same in each run.
    for (s64 i = 0; i < count; ++i)
        contents.emplace_back("m" + std::to_string(i) + ".xml",
                              StorageBenchmark::SampleText(1024, static_cast<unsigned>(i)));
    return contents;
}

// 16 MiB, or 16777216 bytes.
constexpr size_t LargeSize = 16u << 20;

void ReadThroughVolume(benchmark::State& state, const ArchiveFixture& fixture)
{
    RefPointer<Directory> archive =
        StorageBenchmark::Root()->OpenDirectory(fixture.folder.ProgramPath("a.zip"), false);
    if (!archive)
    {
        state.SkipWithError("the archive does not open");
        return;
    }
    // Names are converted and the buffer is sized for the largest member beforehand, so the loop
    // times neither.
    std::vector<String> names;
    size_t largest = 0;
    for (const WrittenMember& member : fixture.layout)
    {
        names.push_back(String(member.name.c_str()));
        largest = std::max<size_t>(largest, member.size);
    }
    std::string buffer(largest, '\0');
    for (auto _ : state)
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            // Each member is opened anew in each round, so the look-up by name is measured along
            // with the read.
            RefPointer<File> file = archive->OpenFile(names[i], ModeRead | ModeShareRead, false, nullptr);
            if (!file || !file->ReadAt(0, fixture.layout[i].size, buffer.data(), nullptr))
                state.SkipWithError("a member does not read");
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(names.size()));
}

// read(2) of the stored bytes, inflate when deflated, crc32: what any reader must do.
void ReadBaseline(benchmark::State& state, const ArchiveFixture& fixture)
{
    const int handle = open(fixture.folder.Native("a.zip").c_str(), O_RDONLY);
    size_t largest = 0;
    for (const WrittenMember& member : fixture.layout)
        largest = std::max<size_t>(largest, member.size);
    std::string stored(largest + 64, '\0');
    std::string output(largest, '\0');
    for (auto _ : state)
    {
        for (const WrittenMember& member : fixture.layout)
        {
            // pread takes the offset itself, so no seek is needed between members. A short read
            // counts as a failure.
            if (pread(handle, stored.data(), member.compressedSize, member.dataOffset) !=
                static_cast<ssize_t>(member.compressedSize))
                state.SkipWithError("pread failed");
            // A stored member is checked right where it was read; a deflated one moves this
            // pointer to the inflated output.
            const Bytef* data = reinterpret_cast<const Bytef*>(stored.data());
            if (member.deflated)
            {
                z_stream stream{};
                inflateInit2(&stream, -15);
                stream.next_in = const_cast<Bytef*>(data);
                stream.avail_in = member.compressedSize;
                stream.next_out = reinterpret_cast<Bytef*>(output.data());
                stream.avail_out = member.size;
                // The output room is exactly the member's size, so Z_STREAM_END also shows that
                // the data isn't longer than recorded.
                if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
                    state.SkipWithError("inflate failed");
                inflateEnd(&stream);
                data = reinterpret_cast<const Bytef*>(output.data());
            }
            if (crc32_z(0, data, member.size) != member.crc)
                state.SkipWithError("crc32 differs");
        }
    }
    close(handle);
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(fixture.layout.size()));
}

void BM_ZipReadSmallDeflatedMembers(benchmark::State& state)
{
    // The archive is built and written before the reading loop begins, so neither is timed. The
    // baseline twin below makes an identical one.
    ArchiveFixture fixture(SmallMembers(state.range(0)), true);
    ReadThroughVolume(state, fixture);
    // Gives the member count to Complexity, which fits the growth of time over the three sizes.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZipReadSmallDeflatedMembers)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_ZipBaselineSmallDeflatedMembers(benchmark::State& state)
{
    ArchiveFixture fixture(SmallMembers(state.range(0)), true);
    ReadBaseline(state, fixture);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZipBaselineSmallDeflatedMembers)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

// Argument: 1 deflated, 0 stored.
void BM_ZipReadLargeMember(benchmark::State& state)
{
    ArchiveFixture fixture({{"large.bin", StorageBenchmark::SampleText(LargeSize, 7)}}, state.range(0) != 0);
    ReadThroughVolume(state, fixture);
    // Counts uncompressed bytes for both arguments, so the deflated and stored rates are on the
    // same scale.
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(LargeSize));
}
BENCHMARK(BM_ZipReadLargeMember)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ZipBaselineLargeMember(benchmark::State& state)
{
    ArchiveFixture fixture({{"large.bin", StorageBenchmark::SampleText(LargeSize, 7)}}, state.range(0) != 0);
    ReadBaseline(state, fixture);
    state.SetBytesProcessed(state.iterations() * static_cast<s64>(LargeSize));
}
BENCHMARK(BM_ZipBaselineLargeMember)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
