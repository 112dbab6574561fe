/*
 * Checks how reports travel from ReportError or ErrorRoot::Report through the attached thread's
 * handlers, and how the trace handler writes them to the log. A report stays in the tree and is
 * offered again with later ones until a handler marks it handled; the trace handler does so after
 * writing and is run after the others. The format test builds its nodes directly and needs no
 * fixture.
 */
#include "TraceLogFixture.h"

#include "Base/AString.h"

#include "Base/ErrorHandler.h"
#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/Thread.h"

#include <vector>

using namespace VARO;

namespace {

// Sees reports and never marks them handled.
class RecordingHandler : public ErrorHandler
{
public:
    void HandleError(ErrorTree* node) override
    {
        seen.push_back(node->GetDescription()->ToAString().GetData());
    }
    void HandleNode(ErrorTree*) override {}
    std::vector<std::string> seen;
};

class ErrorRootTest : public TraceLogFixture
{
protected:
    void SetUp() override
    {
        TraceLogFixture::SetUp();
        ASSERT_TRUE(thread.Attach());
    }
    void TearDown() override
    {
        thread.Detach();
        TraceLogFixture::TearDown();
    }

    std::string ThreadIdText() const { return std::to_string(Thread::GetCurrentId()); }

    Thread thread;
};

TEST_F(ErrorRootTest, TraceHandlerWritesOneBlockAndDropsTheReport)
{
    ErrorRoot& errorRoot = thread.GetErrorRoot();
    errorRoot.AddTraceHandler();
    clock.AdvanceMilliseconds(7);
    ReportError(MakeCoreErrorCode(3), String("disk full"));

    // The line shows false because it is written before the report is marked handled. Fac joins
    // type and ident: 7 * 2^32 + 4712 = 30064775784.
    const std::string expected = "Elapsed(7) -------------------Begin----------------------\n"
                                 "Elapsed(7)  ThreadID: " +
                                 ThreadIdText() +
                                 " Fac: 30064775784 Value: 3 Severity: errSeverityError Type: errTypeInternal"
                                 " Ident: 4712 Handled: false Description: disk full\n"
                                 "Elapsed(7) --------------------End----------------------\n";
    EXPECT_EQ(ReadLog(), expected);
    EXPECT_EQ(errorRoot.GetRoot()->GetFirstChild(), nullptr);
}

TEST_F(ErrorRootTest, UnhandledReportsAreOfferedAgainNewestFirst)
{
    RecordingHandler handler;
    ErrorRoot& errorRoot = thread.GetErrorRoot();
    errorRoot.AddHandler(&handler);
    errorRoot.Report(0, String("first"));
    errorRoot.Report(0, String("second"));
    // The second report is offered first, then the unhandled one before it, which gives the
    // trailing "first".
    const std::vector<std::string> expected = {"first", "second", "first"};
    EXPECT_EQ(handler.seen, expected);
    EXPECT_FALSE(errorRoot.GetRoot()->IsHandled());
}

TEST_F(ErrorRootTest, TraceHandlerRunsOnceAfterTheOthers)
{
    RecordingHandler handler;
    ErrorRoot& errorRoot = thread.GetErrorRoot();
    errorRoot.AddTraceHandler();
    errorRoot.AddHandler(&handler);
    // Adding it twice, and once before the other handler, must make no difference: it still runs
    // once and last.
    errorRoot.AddTraceHandler();
    errorRoot.Report(0, String("once"));
    EXPECT_EQ(handler.seen.size(), 1u);
    // The trace handler came last and marked it handled: it is gone.
    EXPECT_EQ(errorRoot.GetRoot()->GetFirstChild(), nullptr);
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Begin"), log.rfind("Begin"));
}

TEST(ErrorFormatTest, FieldsOfTheCodeAreSpelledAsTheTraceShowsThem)
{
    struct Case
    {
        u64 code;
        const char* fields;
    };
    // The arguments are severity, type, ident and value. Fac is type * 2^32 + ident, so 9 and
    // 0x4B49564D give 39917803085. An ident of four printable bytes is shown as characters, while
    // 0x00414243, with its zero byte, appears as the number 4276803. The severity 2 leaves a
    // blank, and the type 12 is shown as its number.
    const Case cases[] = {
        {MakeErrorCode(0, 0, 0, 0),
         " Fac: 0 Value: 0 Severity: errSeverityWarning Type: errTypeGeneric Ident: 0"},
        {MakeErrorCode(255, 9, 0x4B49564Du, 17),
         " Fac: 39917803085 Value: 17 Severity: errSeverityOther Type: errTypeApplication Ident: 'KIVM'"},
        {MakeErrorCode(2, 12, 0x00414243u, 1),
         " Fac: 51543884355 Value: 1 Severity:  Type: 12 Ident: 4276803"},
    };
    for (const Case& c : cases)
    {
        ErrorTree node(c.code, String("d"), false);
        // The depth of 2 becomes the two leading plus signs.
        const std::string line = TraceErrorHandler::FormatNode(node, 2).ToAString().GetData();
        const std::string expected = "++ ThreadID: " + std::to_string(Thread::GetCurrentId()) + c.fields +
                                     " Handled: false Description: d";
        EXPECT_EQ(line, expected);
    }
}

TEST(ErrorDebugStateTest, CrashCounterAndAssertSwitch)
{
    SetAssertBoxDisabled(true);
    EXPECT_TRUE(IsAssertBoxDisabled());
    // Set back so that the switch does not stay on for tests that follow in this process.
    SetAssertBoxDisabled(false);
    NoteCrashDetected();
    EXPECT_TRUE(IsCrashDetected());
}

} // namespace
