#include "BenchmarkModelMaker.h"
#include "ProgramRunSupport.h"
#include "ShippedLibrarySupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The live window: the built program opens a running-bond wall of 2 × 4 bricks, or chains
// of beams pinned together (a hinged body a part, so a draw of its own each), and a
// driver script turns the camera with the secondary button held, moving the pointer on
// every heartbeat tick for a few seconds. What counts is the frames the window actually
// swapped to the desktop while it turned, per second of the turn. Every model runs in a
// process of its own (see ProgramRunSupport.h for how to run it). While the camera moves the
// view draws a reduced picture; KIVMAKER_LIVE_VIEW_FULL_FRAMES=1 draws every frame in full
// instead, to compare the two on one build, and KIVMAKER_LIVE_VIEW_SCALE=<share> draws the
// reduced picture at another share of the view's width and height. The close-up runs first
// zoom in to 60 units from the wall's middle, where a user places bricks on a long wall and
// most of it lies outside the view.

using namespace VARO;
using namespace VARO::Testing::BenchmarkModels;

namespace {

constexpr double kOrbitSeconds = 5.0;

// Waits until the load is over and the view has settled, then presses the secondary button
// at the view's centre and moves the pointer on a loop, one move a tick.
constexpr const char* kDriver = R"lua(
local phase, readyAt, startFrames, startTime, startCpu, step = 'load', nil, 0, 0, 0, 0
local startReduced, closeUp = 0, false
local cx, cy = 0, 0
function view:OnUpdate()
    local frames, now = view:GetPresentedFrames()
    if phase == 'load' then
        local bricks = LoadedBricks()
        if bricks == nil or bricks < BRICKS then return end
        Say('bricks ' .. bricks)
        readyAt, phase = now + 1, 'settle'
    elseif phase == 'settle' then
        if now < readyAt then return end
        if CLOSE_DISTANCE and not closeUp then
            for _ = 1, 1000 do
                local px, py, pz, tx, ty, tz = view:GetCameraPlace()
                if math.sqrt((px - tx) ^ 2 + (py - ty) ^ 2 + (pz - tz) ^ 2) <= CLOSE_DISTANCE then break end
                view:ZoomInOut(1)
            end
            closeUp, readyAt = true, now + 1
            return
        end
        local width, height = view:GetSize()
        cx, cy = width / 2, height / 2
        if FULL_FRAMES then view:SetReducedWhileMoving(false) end
        if SCALE then view:SetReducedWhileMoving(true, SCALE) end
        startReduced = view:GetReducedFrames()
        view:PressPointer(cx, cy, 1)
        startFrames, startTime, startCpu, phase = frames, now, os.clock(), 'orbit'
    elseif phase == 'orbit' then
        step = step + 1
        local x, y = cx + 150 * math.sin(step * 0.05), cy + 60 * math.sin(step * 0.031)
        if now - startTime < ORBIT_SECONDS then
            view:MovePointer(x, y)
            return
        end
        view:ReleasePointer(x, y, 1)
        Say(string.format('frames %d seconds %.4f ticks %d cpu %.4f reduced %d', frames - startFrames,
                          now - startTime, step, os.clock() - startCpu, view:GetReducedFrames() - startReduced))
        Say('done')
        phase = 'done'
    end
end
)lua";

constexpr double kCloseUpDistance = 60.0;

void LiveViewOrbit(benchmark::State& state, Model model, bool closeUp)
{
    if (const char* missing = ProgramRun::MissingDisplay())
    {
        state.SkipWithError(missing);
        return;
    }
    const u32 bricks = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        const RefPointer<StorageScene2> tree = model == Model::Wall
                                                   ? RefPointer<StorageScene2>()
                                                   : ModelMaker(ShippedLibraryDatabase(), bricks).Make(model);
        const char* fullFrames = std::getenv("KIVMAKER_LIVE_VIEW_FULL_FRAMES");
        const bool full = fullFrames != nullptr && std::string(fullFrames) == "1";
        const char* scale = std::getenv("KIVMAKER_LIVE_VIEW_SCALE");
        const std::string scaleSetting =
            scale != nullptr && std::strtod(scale, nullptr) > 0.0 ? std::to_string(std::strtod(scale, nullptr)) : "nil";
        ProgramRun::Folder folder(bricks,
                                  "local ORBIT_SECONDS = " + std::to_string(kOrbitSeconds) + "\n" +
                                      "local FULL_FRAMES = " + (full ? "true" : "false") + "\n" +
                                      "local SCALE = " + scaleSetting + "\n" + "local CLOSE_DISTANCE = " +
                                      (closeUp ? std::to_string(kCloseUpDistance) : std::string("nil")) +
                                      "\n",
                                  kDriver, tree);
        if (folder.home.empty())
        {
            state.SkipWithError("could not write the model");
            return;
        }
        std::istringstream lines(ProgramRun::Run(folder).report);
        long shown = -1;
        long frames = -1;
        double seconds = 0.0;
        long ticks = 0;
        double cpuSeconds = 0.0;
        long reduced = 0;
        for (std::string word; lines >> word;)
        {
            if (word == "bricks")
                lines >> shown;
            else if (word == "frames")
                lines >> frames >> word >> seconds >> word >> ticks >> word >> cpuSeconds >> word >> reduced;
        }
        if (frames < 0 || seconds <= 0.0)
        {
            state.SkipWithError("the driver reported no frames");
            return;
        }
        state.SetIterationTime(seconds / static_cast<double>(frames > 0 ? frames : 1));
        state.counters["fps"] = static_cast<double>(frames) / seconds;
        // The program's processor time over all its threads (the renderer's among them) per
        // frame: what a frame costs, however busy the machine was besides.
        state.counters["cpuMsPerFrame"] = 1000.0 * cpuSeconds / static_cast<double>(frames > 0 ? frames : 1);
        state.counters["ticksPerSecond"] = static_cast<double>(ticks) / seconds;
        state.counters["bricksShown"] = static_cast<double>(shown);
        // The share of the turn's frames drawn reduced.
        state.counters["reducedShare"] = static_cast<double>(reduced) / static_cast<double>(frames > 0 ? frames : 1);
    }
}

} // namespace

// Time per iteration is the mean time between frames swapped while turning.
BENCHMARK_CAPTURE(LiveViewOrbit, Wall, Model::Wall, false)
    ->ArgName("bricks")
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewOrbit, WallCloseUp, Model::Wall, true)
    ->ArgName("bricks")
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewOrbit, Beams, Model::Beams, false)
    ->ArgName("bricks")
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
