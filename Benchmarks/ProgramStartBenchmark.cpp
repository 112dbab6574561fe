#include "ProgramRunSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The whole program as a user starts it, start screen and all: from the process's start to
// the first frame the window swapped with the edit mode ready for input ("usable"), and, with
// a model named on the command line, to the first frame swapped after every brick was in the
// scene and drawn ("picture"); and the process's peak resident memory. Each run is a process
// of its own in a home that one start made before, as for a user's every start but the
// first; its caches (Mesa's compiled shaders) are cold, as after a driver update, or those an
// earlier start with the same model left (see ProgramRunSupport.h for how to run it).

using namespace VARO;
namespace fs = std::filesystem;

namespace {

void ProgramStart(benchmark::State& state)
{
    if (const char* missing = ProgramRun::MissingDisplay())
    {
        state.SkipWithError(missing);
        return;
    }
    const u32 bricks = static_cast<u32>(state.range(0));
    const bool warm = state.range(1) != 0;
    // A warm start finds the shaders an earlier start with the same model compiled.
    const ProgramRun::Folder caches(bricks, std::string(), ProgramRun::kPictureDriver);
    if (warm)
    {
        ProgramRun::RunFirstStart(caches);
        ProgramRun::Run(caches, caches.home / "cache");
    }
    for (auto _ : state)
    {
        ProgramRun::Folder folder(bricks, std::string(), ProgramRun::kPictureDriver);
        if (folder.home.empty())
        {
            state.SkipWithError("could not write the model");
            return;
        }
        ProgramRun::RunFirstStart(folder);
        const ProgramRun::Result run = ProgramRun::Run(folder, warm ? caches.home / "cache" : fs::path());
        std::istringstream lines(run.report);
        double usable = 0.0;
        double picture = 0.0;
        for (std::string word; lines >> word;)
        {
            if (word == "usable")
                lines >> usable;
            else if (word == "picture")
                lines >> picture;
        }
        if (usable <= 0.0 || (bricks > 0 && picture <= 0.0))
        {
            state.SkipWithError("the driver reported no frame");
            return;
        }
        const double until = bricks > 0 ? picture : usable;
        state.SetIterationTime(until - run.startSeconds);
        state.counters["usableSeconds"] = usable - run.startSeconds;
        if (bricks > 0)
            state.counters["pictureSeconds"] = picture - run.startSeconds;
        state.counters["peakMiB"] = run.peakBytes / (1024.0 * 1024.0);
        state.counters["cpuSeconds"] = run.cpuSeconds;
    }
}

} // namespace

// The time is to the first usable frame without a model, to the picture with one.
BENCHMARK(ProgramStart)->ArgNames({"wallBricks", "warmCaches"})->ArgsProduct({{0, 10000}, {0, 1}})->Iterations(1)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
