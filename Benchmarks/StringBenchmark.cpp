/*
 * Times three string operations: copying a String, comparing two without regard to case, and
 * decoding UTF-8 into a String. Each benchmark prepares its input before the loop, so the loop
 * holds just the operation and the release of its result.
 */
#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using VARO::String;

const String& SampleText()
{
    static const String text("Connection fields of a brick: studs, tubes, axles and pins.");
    return text;
}

void BM_StringCopy(benchmark::State& state)
{
    const String& source = SampleText();
    for (auto _ : state)
    {
        String copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StringCopy);

void BM_StringCompareNoCase(benchmark::State& state)
{
    // The two differ in case alone, so no early mismatch can end the comparison.
    const String a("Primitives/Bricks/Brick 2x4.xml");
    const String b("PRIMITIVES/BRICKS/BRICK 2X4.XML");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_StringCompareNoCase);

// About 4 KB of mostly ASCII UTF-8 with some two- and three-byte sequences.
std::string MakeUtf8Text()
{
    // Whole lines of 55 bytes are added, so 75 of them make 4125 bytes and no multi-byte sequence
    // is cut. The literal is split before the 4, which would otherwise be read as a further digit
    // of the hex escape.
    std::string text;
    while (text.size() < 4096)
        text += "<Brick name=\"Stein 2\xC3\x97"
                "4\" colour=\"r\xC3\xB6t\" price=\"3 \xE2\x82\xAC\"/>\n";
    return text;
}

void BM_DecodeUtf8(benchmark::State& state)
{
    const std::string text = MakeUtf8Text();
    for (auto _ : state)
    {
        String decoded =
            VARO::DecodeString(VARO::TextEncoding::UTF8, text.data(), static_cast<VARO::u32>(text.size()));
        benchmark::DoNotOptimize(decoded);
    }
    // Counts the UTF-8 input, not the decoded text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeUtf8);

} // namespace
