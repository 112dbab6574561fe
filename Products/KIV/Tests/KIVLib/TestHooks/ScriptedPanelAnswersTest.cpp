/*
 * Checks how scripted answers stand in for a person at file and print panels. An answer comes
 * either from a path handed over directly or from the first line of a text file, and an empty path
 * means cancel. Each test asks for answers through the same save request, so the filter index can
 * be compared with a known filter order.
 */
#include "KIVLib/TestHooks/ScriptedPanelAnswers.h"

#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/PrintDialogResponder.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace VARO {
namespace {

FilePanelRequest SaveRequest()
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::Save;
    // The order fixes the indices the tests expect: qbz is 0, qbzml is 1 and ldr is 2.
    for (const char* type : {"qbz", "qbzml", "ldr"})
        request.filters.Append(Pair<String, String>{String(type), String(type)});
    return request;
}

FilePanelAnswer AnswerOf(ScriptedPanelAnswers& answers)
{
    FilePanelAnswer answer;
    // 7 lies outside the three filters, so an expected 0 proves that Answer wrote the index, even
    // when it cancels.
    answer.filterIndex = 7;
    answers.Answer(SaveRequest(), answer);
    return answer;
}

// A path given once answers every panel that follows, with the filter of its type.
TEST(ScriptedPanelAnswersTest, AChosenPathConfirmsEveryPanelWithTheFilterOfItsType)
{
    // HOUSE.LDR shows that the type is matched without regard to case. An unlisted type such as
    // png, and a name with no dot such as /models/qbz, both fall back to filter 0 and are still
    // confirmed.
    const struct
    {
        const char* path;
        bool confirmed;
        u32 filter;
    } cases[] = {
        {"/models/house.qbzml", true, 1},
        {"/models/HOUSE.LDR", true, 2},
        {"/models/house.png", true, 0},
        {"/models/qbz", true, 0},
        {"", false, 0},
    };
    ScriptedPanelAnswers answers;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.path);
        answers.AnswerWith(String(entry.path));
        for (int panel = 0; panel < 2; ++panel)
        {
            const FilePanelAnswer answer = AnswerOf(answers);
            EXPECT_EQ(answer.confirmed, entry.confirmed);
            EXPECT_EQ(answer.nativePath, String(entry.path));
            EXPECT_EQ(answer.filterIndex, entry.filter);
        }
    }
}

// Nothing answered cancels; an answers file is read anew as each panel opens, and a path
// given later replaces it.
TEST(ScriptedPanelAnswersTest, AnAnswersFileIsReadAsEachPanelOpens)
{
    Testing::TemporaryFolder folder("scriptedpanels");
    ASSERT_TRUE(folder.IsCreated());
    const std::string file = folder.Child("answers.txt");
    ScriptedPanelAnswers answers;
    EXPECT_FALSE(AnswerOf(answers).confirmed) << "nobody answered yet";

    answers.AnswerFrom(String(file.c_str()));
    EXPECT_FALSE(AnswerOf(answers).confirmed) << "no answers file yet";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next panel reads it.
    std::ofstream(file) << "/models/first.qbz\nsecond line\n";
    EXPECT_EQ(AnswerOf(answers).nativePath, String("/models/first.qbz"));
    PrintDialogAnswer print;
    EXPECT_TRUE(answers.Answer(String("/tmp/default.pdf"), print));
    EXPECT_TRUE(print.accepted);
    EXPECT_EQ(print.pdfPath, String("/models/first.qbz"));

    std::ofstream(file, std::ios::trunc) << "\n";
    EXPECT_FALSE(AnswerOf(answers).confirmed) << "an empty line cancels";
    // Either a false result or an answer not accepted counts as a cancel. The earlier call left
    // accepted true, so a true result passes only if Answer clears it.
    EXPECT_FALSE(answers.Answer(String("/tmp/default.pdf"), print) && print.accepted);

    answers.AnswerWith(String("/models/chosen.qbz"));
    std::ofstream(file, std::ios::trunc) << "/models/other.qbz\n";
    EXPECT_EQ(AnswerOf(answers).nativePath, String("/models/chosen.qbz"));
}

} // namespace
} // namespace VARO
