/*
 * Writes synthetic QBZML model files and times two ways of reading them: importing and converting
 * to JSON inside this process, or spawning the metadata program on the file. Each benchmark
 * function only chooses sizes, gets a path from one of the two generators and hands it to one of
 * the two runners. An empty path is how a generator reports a failed write, and the runners turn
 * it into a skipped benchmark. The files share one scratch folder for the life of the process, so
 * a size written once is reused.
 */
#include "Base/Platform.h"
#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzMetadataImporter.h"
#include "Plugins/QbzPluginSession.h"
#include "Storage/Path.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// What a search indexer waits for from the metadata program: one model file read and
// gathered, for files of many authors and of many bricks of distinct designs, and for a file
// whose instruction holds a million steps; in this process, and as the program runs from its
// start to its output (wall time, and its processor time as a counter; a child's peak memory
// would count this process's own from before the program started, so it is not shown).

using namespace VARO;

namespace {

struct MetadataScratchFolder
{
    MetadataScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivmaker-metadata-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern holds the real folder
        // name once the call succeeds; on failure native stays empty.
        if (mkdtemp(pattern.data()))
            native = pattern;
    }
    ~MetadataScratchFolder()
    {
        std::error_code ignored;
        // Only a folder that was really created is removed, and file system errors land in the
        // error code instead of being thrown out of a destructor.
        if (!native.empty())
            std::filesystem::remove_all(native, ignored);
    }

    std::string native;
};

MetadataScratchFolder& MetadataScratch()
{
    // Created at the first call and destroyed at normal process exit, which is when the generated
    // files disappear.
    static MetadataScratchFolder folder;
    return folder;
}

// `authors` distinct author names and `designs` bricks, each of a design of its own.
std::string ModelFile(unsigned authors, unsigned designs)
{
    const std::string native =
        (std::filesystem::path(MetadataScratch().native) /
         ("model-" + std::to_string(authors) + "-" + std::to_string(designs) + ".qbzml"))
            .string();
    // The name carries both counts, so an equal name means equal content: model-0-100000.qbzml
    // serves the in-process and the program benchmark of 100000 designs alike.
    if (std::filesystem::exists(native))
        return native;
    std::ofstream out(native, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\"><Meta>";
    for (unsigned i = 0; i < authors; ++i)
        out << "<Author name=\"author " << i << "\"/>";
    out << "</Meta><Bricks>";
    for (unsigned i = 0; i < designs; ++i)
    {
        // Starting at 100000 keeps the numbers distinct and six digits long for the sizes used
        // here: 100000 designs run from 100000 to 199999.
        const unsigned design = 100000 + i;
        out << "<Brick refID=\"" << i << "\" designID=\"" << design << "\"><Part refID=\"" << i
            << "\" designID=\"" << design << "\" materials=\"21\"><Bone refID=\"" << i
            << "\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part></Brick>";
    }
    out << "</Bricks></QBZML>\n";
    out.close();
    // The stream is tested after close, so a failure while flushing the last buffered bytes also
    // gives the empty path.
    return out ? native : std::string();
}

// One brick and an instruction of `steps` empty steps.
std::string ModelFileOfSteps(unsigned steps)
{
    const std::string native =
        (std::filesystem::path(MetadataScratch().native) / ("steps-" + std::to_string(steps) + ".qbzml")).string();
    if (std::filesystem::exists(native))
        return native;
    std::ofstream out(native, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\"><Bricks>"
           "<Brick refID=\"0\" designID=\"3001\"><Part refID=\"0\" designID=\"3001\" materials=\"21\">"
           "<Bone refID=\"0\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part></Brick></Bricks>"
           "<BuildingInstructions><BuildingInstruction name=\"many\">";
    for (unsigned i = 0; i < steps; ++i)
        out << "<Step/>";
    out << "</BuildingInstruction></BuildingInstructions></QBZML>\n";
    out.close();
    return out ? native : std::string();
}

void GatherMetadataFrom(benchmark::State& state, const std::string& native)
{
    if (native.empty())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }
    u32 listed = 0;
    for (auto _ : state)
    {
        // Session and metadata are made anew in each pass, so their construction and destruction
        // are part of the measured time.
        QbzPluginSession session;
        QbzMetadata metadata;
        if (!session.IsReady() ||
            !QbzMetadataImporter::Import(QbzPluginSession::PathFromNative(native.c_str()), metadata))
        {
            state.SkipWithError("the model file could not be read");
            return;
        }
        // Overwritten rather than summed, so the counter shows what one import listed, whatever
        // the number of passes.
        listed = metadata.authors.GetSize() + metadata.listOfBricks.GetSize();
        // The JSON text is otherwise unused; handing it to DoNotOptimize keeps the conversion from
        // being optimised away.
        benchmark::DoNotOptimize(metadata.ToJSON());
    }
    state.counters["listed"] = listed;
}

void GatherMetadata(benchmark::State& state, unsigned authors, unsigned designs)
{
    GatherMetadataFrom(state, ModelFile(authors, designs));
}

// Joins the two fields of a timeval: 2 s and 500000 µs give 2.5.
double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The program run on the file, its output thrown away; false when it did not succeed.
bool RunMetadataProgram(const std::string& native)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection is applied in the child only; this process keeps its own standard output for
    // the benchmark report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn wants a null-terminated array of non-const pointers, hence the casts; by
    // convention the first entry is the program itself.
    char* const arguments[] = {const_cast<char*>(KIVMAKER_METADATA_PROGRAM), const_cast<char*>(native.c_str()), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, KIVMAKER_METADATA_PROGRAM, &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: the child is waited for only if it started, and its exit code is read
    // only if it exited normally, so death by a signal counts as failure. Waiting also adds the
    // child's processor time to the RUSAGE_CHILDREN totals that RunProgramOn reads.
    return started && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunProgramOn(benchmark::State& state, const std::string& native)
{
    if (native.empty())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }
    rusage before{};
    // These totals cover all children waited for so far, including those of earlier benchmarks, so
    // a snapshot is needed to subtract.
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RunMetadataProgram(native))
        {
            state.SkipWithError("the metadata program failed");
            return;
        }
        // Covers spawning, running and waiting; it becomes the reported time because the program
        // benchmarks are registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const double processor = Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) -
                             Seconds(before.ru_stime);
    // kAvgIterations divides the total by the passes: 10 s of processor time over 5 runs is shown
    // as 2.
    state.counters["cpu_s"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}

void BM_MetadataOfManySteps(benchmark::State& state)
{
    GatherMetadataFrom(state, ModelFileOfSteps(static_cast<unsigned>(state.range(0))));
}

void BM_MetadataProgramOfManyDesigns(benchmark::State& state)
{
    RunProgramOn(state, ModelFile(0, static_cast<unsigned>(state.range(0))));
}

void BM_MetadataProgramOfManySteps(benchmark::State& state)
{
    RunProgramOn(state, ModelFileOfSteps(static_cast<unsigned>(state.range(0))));
}

void BM_MetadataOfManyAuthors(benchmark::State& state)
{
    GatherMetadata(state, static_cast<unsigned>(state.range(0)), 1);
}

void BM_MetadataOfManyDesigns(benchmark::State& state)
{
    GatherMetadata(state, 0, static_cast<unsigned>(state.range(0)));
}

} // namespace

BENCHMARK(BM_MetadataOfManyAuthors)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MetadataOfManyDesigns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MetadataOfManySteps)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MetadataProgramOfManySteps)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MetadataProgramOfManyDesigns)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
