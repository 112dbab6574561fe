/*
 * Exercises RunGuardedOpenGL, which runs a stretch of drawing code and turns an exception from it
 * into a false result. The first failure is traced, passed with its file and line to the failure
 * handler, and answered by raising CompatibilityModeLevel in the preferences to 100. That a
 * failure was reported is remembered beyond the single guard, so later ones stay quiet until
 * ResetOpenGLCrashReport.
 */
#include "Render/OpenGLRender/OpenGLCrashGuard.h"

#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "RenderTestSupport.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t CountOccurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(OpenGLCrashGuardTest, TheFirstFailureIsReportedOnceAndTheLevelBecomes100)
{
    PreferencesScope preferences;
    preferences->values["CompatibilityModeLevel"] = String("20");
    Testing::TraceLines trace;
    std::vector<std::string> handled;
    SetGraphicsFailureHandler([&](const char* file, u32 line) {
        // The handler still sees the level of this run.
        handled.push_back(std::string(file) + ":" + std::to_string(line) + " at " +
                          preferences->values["CompatibilityModeLevel"].ToUTF8().GetData());
    });

    OpenGLRecorder recorder;
    recorder.FailOn("glEnable");
    const OpenGLDispatch& gl = recorder.GetDispatch();
    bool reachedAfterFailure = false;
    const bool first = RunGuardedOpenGL("Render/Example.cpp", 42, [&] {
        gl.Enable(GL_BLEND);
        reachedAfterFailure = true;
    });
    // Fails at another place on purpose: the report is limited to one overall, not one for each
    // file and line.
    const bool second = RunGuardedOpenGL("Render/Other.cpp", 7, [&] { gl.Enable(GL_BLEND); });

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(reachedAfterFailure);
    EXPECT_TRUE(HasReportedOpenGLCrash());
    // The single entry ends in "at 20", which shows that the handler runs before the level is
    // raised to 100.
    EXPECT_EQ(handled, std::vector<std::string>{"Render/Example.cpp:42 at 20"});
    EXPECT_EQ(CountOccurrences(trace.Text(), "Detected OpenGL crash"), 1u);
    EXPECT_NE(trace.Text().find(
                  "Detected OpenGL crash when called from: Render/Example.cpp, 42, compatibility mode level: 20."),
              std::string::npos)
        << trace.Text();
    EXPECT_EQ(preferences->values["CompatibilityModeLevel"], String("100"));
}

TEST(OpenGLCrashGuardTest, AStretchWithoutFailureRunsWholeAndReportsNothing)
{
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    int steps = 0;
    EXPECT_TRUE(RunGuardedOpenGL("a.cpp", 1, [&] {
        recorder.GetDispatch().Enable(GL_BLEND);
        ++steps;
    }));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(HasReportedOpenGLCrash());
    // Checks the whole map, because looking up the level with operator[] would itself add an
    // entry.
    EXPECT_TRUE(preferences->values.empty());
}

TEST(OpenGLCrashGuardTest, AHandlerThatFailsOrReentersNeverEscapesTheGuard)
{
    PreferencesScope preferences;
    int calls = 0;
    // The count stays at 1 only if the failure is marked as reported before the handler runs.
    // Otherwise the guard inside would call the handler again, without end.
    SetGraphicsFailureHandler([&](const char*, u32) {
        ++calls;
        // A failure inside the handler's own drawing is not reported again.
        RunGuardedOpenGL("handler.cpp", 1, [] { throw std::runtime_error("inner"); });
        throw std::runtime_error("the handler itself fails");
    });
    // Throws an int, so a guard that caught only std::exception would let it through.
    EXPECT_FALSE(RunGuardedOpenGL("outer.cpp", 2, [] { throw 5; }));
    EXPECT_EQ(calls, 1);
}

TEST(OpenGLCrashGuardTest, WithoutPreferencesOrAtLevel100NothingIsWritten)
{
    {
        PreferencesScope preferences;
        // A level already above 100 must not be lowered to 100.
        preferences->values["CompatibilityModeLevel"] = String("250");
        EXPECT_FALSE(RunGuardedOpenGL("a.cpp", 1, [] { throw std::runtime_error("x"); }));
        EXPECT_EQ(preferences->values["CompatibilityModeLevel"], String("250"));
    }
    ObjectRegistry::Get()->RemoveAll();
    // Forgets the failure of the block above, so that the check after the next guard speaks for
    // that guard alone.
    ResetOpenGLCrashReport();
    EXPECT_FALSE(RunGuardedOpenGL("a.cpp", 1, [] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(HasReportedOpenGLCrash());
    ResetOpenGLCrashReport();
}

} // namespace
