/*
 * Compares the speed of two XML tree classes, XMLDOM and XMLDOMAString, with bare expat, and times
 * XMLDOM's writing as well. Two generated documents serve as input: one with many small elements,
 * one with a single element of many attributes. Each registered benchmark builds its document from
 * the size argument and hands it to a shared function that holds the timed loop. The document is
 * thus made outside the timing, and the parsers get identical bytes for the same argument.
 */
#include "Base/AString.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMAString.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

using namespace VARO;

AString ToAString(const std::string& text)
{
    // The length is passed along, so the text isn't scanned for its end.
    return AString(text.data(), static_cast<u32>(text.size()));
}

// A model-like document: one root with `count` bricks of a few attributes.
AString ModelDocument(int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<Model version=\"5\">\r\n";
    for (int i = 0; i < count; ++i)
    {
        text += "\t<Brick id=\"" + std::to_string(i) +
                "\" designID=\"3001\" materials=\"21,0\" transformation=\"1,0,0,0,1,0,0,0,1,0.4,0.96,-1.2\"/>\r\n";
    }
    text += "</Model>\r\n";
    return ToAString(text);
}

// One element with `count` attributes, where look-ups by name would cost
// quadratic time.
AString WideDocument(int count)
{
    // With a count of 1 this gives <Wide a0="value &amp; 0"/>. The entity makes a parser rewrite
    // each value and not just copy it.
    std::string text = "<Wide";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"value &amp; " + std::to_string(i) + "\"";
    text += "/>";
    return ToAString(text);
}

// The baseline: expat over the same bytes with handlers that touch every
// name and value once, building nothing.
struct ExpatCounts
{
    // Sum of the lengths the handlers see; it gives them a result that depends on each name and
    // value.
    size_t bytes = 0;
};

void CountStart(void* userData, const char* name, const char** attributes)
{
    // For <Model version="5"> this adds 5 + 7 + 1 = 13, and CountEnd adds another 5. Values arrive
    // with entities resolved, so "value &amp; 0" counts as 9 bytes, not 13.
    ExpatCounts& counts = *static_cast<ExpatCounts*>(userData);
    counts.bytes += std::char_traits<char>::length(name);
    // expat passes names and values alternately in one array, ended by a null name.
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
        counts.bytes += std::char_traits<char>::length(pair[0]) + std::char_traits<char>::length(pair[1]);
}

void CountEnd(void* userData, const char* name)
{
    static_cast<ExpatCounts*>(userData)->bytes += std::char_traits<char>::length(name);
}

void CountText(void* userData, const char*, int length)
{
    // expat's text has no terminating zero, so the given length must be used. Text may come in
    // several pieces, which leaves the sum unchanged.
    static_cast<ExpatCounts*>(userData)->bytes += static_cast<size_t>(length);
}

void ParseWithExpat(benchmark::State& state, const AString& text)
{
    for (auto _ : state)
    {
        ExpatCounts counts;
        // A parser that has finished a document can't take another without a reset, so each round
        // makes and frees its own; that cost is timed.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, &CountStart, &CountEnd);
        XML_SetCharacterDataHandler(parser, &CountText);
        // XML_TRUE marks this as the last piece: the whole document goes in with one call.
        benchmark::DoNotOptimize(XML_Parse(parser, text.GetData(), static_cast<int>(text.GetLength()), XML_TRUE));
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts.bytes);
    }
    // Source bytes are the measure in all three parse functions, so their rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}

void ParseStringTree(benchmark::State& state, const AString& text)
{
    for (auto _ : state)
    {
        // Declared inside the loop: each round starts with an empty tree, and destroying the full
        // one is timed too.
        XMLDOM document;
        benchmark::DoNotOptimize(document.Parse(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}

void ParseByteTree(benchmark::State& state, const AString& text)
{
    for (auto _ : state)
    {
        XMLDOMAString document;
        benchmark::DoNotOptimize(document.Parse(text, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}

void WriteStringTree(benchmark::State& state, const AString& text)
{
    XMLDOM document;
    AString written;
    // A trial run before the timing: it fills the tree that the loop writes again and again, and
    // shows how long the output is.
    if (!document.Parse(text) || !document.ToUTF8(written))
    {
        state.SkipWithError("the sample document does not read and write");
        return;
    }
    for (auto _ : state)
    {
        AString out;
        benchmark::DoNotOptimize(document.ToUTF8(out));
    }
    // The rate is based on the bytes written, which need not equal the length of the source text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written.GetLength());
}

void ModelExpat(benchmark::State& state)
{
    // The temporary document lives until the call returns, so the reference stays valid for the
    // whole loop.
    ParseWithExpat(state, ModelDocument(static_cast<int>(state.range(0))));
}

void ModelParseStringTree(benchmark::State& state)
{
    ParseStringTree(state, ModelDocument(static_cast<int>(state.range(0))));
}

void ModelParseByteTree(benchmark::State& state)
{
    ParseByteTree(state, ModelDocument(static_cast<int>(state.range(0))));
}

void ModelWriteStringTree(benchmark::State& state)
{
    WriteStringTree(state, ModelDocument(static_cast<int>(state.range(0))));
}

void WideExpat(benchmark::State& state)
{
    ParseWithExpat(state, WideDocument(static_cast<int>(state.range(0))));
}

void WideParseStringTree(benchmark::State& state)
{
    ParseStringTree(state, WideDocument(static_cast<int>(state.range(0))));
}

void WideParseByteTree(benchmark::State& state)
{
    ParseByteTree(state, WideDocument(static_cast<int>(state.range(0))));
}

void WideWriteStringTree(benchmark::State& state)
{
    WriteStringTree(state, WideDocument(static_cast<int>(state.range(0))));
}

// The argument is the number of bricks here and the number of attributes in the Wide runs. Steps
// of ten show whether time grows in proportion to size.
BENCHMARK(ModelExpat)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ModelParseStringTree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ModelParseByteTree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ModelWriteStringTree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(WideExpat)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(WideParseStringTree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(WideParseByteTree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(WideWriteStringTree)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
