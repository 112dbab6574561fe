#include "Base/AString.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMAString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace VARO;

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
    return AString(text.data(), static_cast<u32>(text.size()));
}

void ParseStringTree(benchmark::State& state)
{
    const AString text = ModelDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        XMLDOM document;
        benchmark::DoNotOptimize(document.Parse(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}

void ParseByteTree(benchmark::State& state)
{
    const AString text = ModelDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        XMLDOMAString document;
        benchmark::DoNotOptimize(document.Parse(text, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}

void WriteStringTree(benchmark::State& state)
{
    XMLDOM document;
    document.Parse(ModelDocument(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        AString out;
        benchmark::DoNotOptimize(document.ToUTF8(out));
    }
}

BENCHMARK(ParseStringTree)->Arg(1000);
BENCHMARK(ParseByteTree)->Arg(1000);
BENCHMARK(WriteStringTree)->Arg(1000);

} // namespace
