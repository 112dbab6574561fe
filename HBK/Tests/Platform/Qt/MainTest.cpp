/*
 * Tests the search for the trace name among the program arguments, and the frame that RunMain puts
 * around a program's body. The body used here records what it sees of the arguments, the current
 * Thread and the numeric locale, and the test compares that record once RunMain has returned.
 */
#include "Platform/Qt/Main.h"

#include "Base/AString.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace VARO {
namespace {

BasicArray<String> MakeArguments(const std::vector<const char*>& elements)
{
    BasicArray<String> arguments;
    for (const char* element : elements)
        arguments.Append(String(element));
    return arguments;
}

struct TraceNameCase
{
    const char* description;
    std::vector<const char*> arguments;
    const char* expected; // null: no trace name
};

TEST(FindTraceNameTest, FindsOnlyTheOptionWhereAnOptionMayStand)
{
    // An element with a dash takes the next one as its value: after "-x", "-TraceName" is only
    // that value and "lost" is never reached. An element without a dash, such as "model.qbz", is
    // passed over alone.
    const TraceNameCase cases[] = {
        {"no option", {"/bin/kiv", "model.qbz"}, nullptr},
        {"plain", {"/bin/kiv", "-TraceName", "run1"}, "run1"},
        {"other case, value unchanged", {"/bin/kiv", "-tracename", "MixedCase"}, "MixedCase"},
        {"last element", {"/bin/kiv", "-TraceName"}, nullptr},
        {"value of an earlier option", {"/bin/kiv", "-x", "-TraceName", "lost"}, nullptr},
        {"plain element skipped alone", {"/bin/kiv", "model.qbz", "-TraceName", "t"}, "t"},
        {"system option with value skipped", {"/bin/kiv", "-psn_0_12345", "7", "-TraceName", "t"}, "t"},
        {"first one counts", {"/bin/kiv", "-TraceName", "a", "-TraceName", "b"}, "a"},
        {"executable itself never an option", {"-TraceName", "x"}, "x"},
    };
    for (const TraceNameCase& testCase : cases)
    {
        // A search without a result must leave this text as it is.
        String name("unchanged");
        const bool found = FindTraceName(MakeArguments(testCase.arguments), name);
        EXPECT_EQ(found, testCase.expected != nullptr) << testCase.description;
        EXPECT_EQ(name, String(testCase.expected != nullptr ? testCase.expected : "unchanged"))
            << testCase.description;
    }
}

struct BodyRecord
{
    BasicArray<String> arguments;
    bool hadThread = false;
    std::string numericLocale;
};

// RecordingBody receives nothing but the arguments, so it reaches the test's local record through
// this pointer, which must be set before RunMain is called.
BodyRecord* bodyRecord = nullptr;

int RecordingBody(const BasicArray<String>& arguments)
{
    bodyRecord->arguments = arguments;
    bodyRecord->hadThread = Thread::GetCurrent() != nullptr;
    // With a null locale setlocale only queries. The result is copied at once because a later call
    // may overwrite its buffer.
    bodyRecord->numericLocale = std::setlocale(LC_NUMERIC, nullptr);
    return 42;
}

TEST(RunMainTest, PreparesTheProcessAndReturnsTheBodysResult)
{
    BodyRecord record;
    bodyRecord = &record;
    // Trace name and flags outlive RunMain, so they are saved here and put back at the end.
    const String oldName = TraceHook::Get()->GetName();
    const u32 oldFlags = GetTraceFlags();
    SetTraceFlags(0);

    std::string executable = "/opt/kiv/Kivmaker";
    std::string option = "-TRACENAME";
    std::string value = "platform-main-test";
    // The two escaped bytes are one letter in UTF-8. Getting them back from ToUTF8 shows that the
    // arguments were decoded as UTF-8.
    std::string file = "mod\xc3\xa8le.qbz";
    char* argv[] = {executable.data(), option.data(), value.data(), file.data(), nullptr};

    EXPECT_EQ(RunMain(4, argv, &RecordingBody), 42);

    // The trace option and its value stay in the list, so the file is still element 3.
    ASSERT_EQ(record.arguments.GetSize(), 4u);
    EXPECT_EQ(record.arguments[0], String("/opt/kiv/Kivmaker"));
    EXPECT_STREQ(record.arguments[3].ToUTF8().GetData(), "mod\xc3\xa8le.qbz");
    EXPECT_TRUE(record.hadThread);
    EXPECT_EQ(record.numericLocale, "C");
    EXPECT_EQ(Thread::GetCurrent(), nullptr) << "the main thread's Thread is detached after the body";
    EXPECT_EQ(TraceHook::Get()->GetName(), String("platform-main-test"));

    SetTraceName(oldName);
    SetTraceFlags(oldFlags);
    bodyRecord = nullptr;
}

} // namespace
} // namespace VARO
