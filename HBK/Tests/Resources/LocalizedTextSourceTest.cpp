/*
 * Checks that a tab-separated table of texts is parsed into key and text entries, formatted back,
 * and refused with an exact reason. The tests reach the parser through one helper that turns the
 * refusal object into a plain error string. A refused table must leave no entries, even when
 * earlier lines were good.
 */
#include "Resources/LocalizedTextSource.h"
#include "Base/Refusal.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// True needs both a true return from Parse and an unset refusal; the error text is copied out
// either way.
bool ParseText(const std::string& text, BasicArray<LocalizedTextSource::Entry>& entries, std::string& error)
{
    Refusal refusal;
    const bool parsed =
        LocalizedTextSource::Parse(AString(text.data(), static_cast<u32>(text.size())), entries, refusal);
    error = ToStd(refusal.GetReason());
    return parsed && !refusal.IsRefused();
}

// Comment and blank lines give no entry, and the last line needs no line end. Format writes LF
// only, so CRLF input does not come back byte for byte.
TEST(LocalizedTextSourceTest, LinesCommentsAndEscapes)
{
    BasicArray<LocalizedTextSource::Entry> entries;
    std::string error;
    ASSERT_TRUE(ParseText("# texts\r\n\r\nSAVE\tSave\r\nMULTI\ta\\nb\\tc \\\\ d\nEMPTY\t\nCAFE\tcaf\xC3\xA9",
                          entries, error));
    ASSERT_EQ(entries.GetSize(), 4u);
    EXPECT_EQ(ToStd(entries[0].second), "Save");
    EXPECT_EQ(ToStd(entries[1].second), "a\nb\tc \\ d");
    EXPECT_EQ(ToStd(entries[2].second), "");
    EXPECT_EQ(ToStd(entries[3].second), "caf\xC3\xA9");
    const AString formatted = LocalizedTextSource::Format(entries);
    EXPECT_EQ(std::string(formatted.GetData(), formatted.GetLength()),
              "SAVE\tSave\nMULTI\ta\\nb\\tc \\\\ d\nEMPTY\t\nCAFE\tcaf\xC3\xA9\n");
}

TEST(LocalizedTextSourceTest, BadLinesNameTheirNumber)
{
    using namespace std::string_literals;
    // OK and ok clash because keys compare without regard to case; the message quotes the later
    // spelling.
    const struct
    {
        // A std::string built with the s suffix keeps the bytes after an embedded NUL.
        std::string text;
        const char* error;
    } cases[] = {
        {"A\tx\nno tab here\n", "line 2: no tab between key and text"},
        {"\tx\n", "line 1: the key is empty or not ASCII"},
        {"K\xC3\x89Y\tx\n", "line 1: the key is empty or not ASCII"},
        {"OK\tx\nok\ty\n", "line 2: the key ok is given twice"},
        {"A\tC:\\path\n", "line 1: unknown escape after a backslash"},
        {"A\t\xFF\n", "the text is not valid UTF-8"},
        {"A\tx\nB\tnul\0inside\n"s, "line 2: a NUL character, which a table cannot hold"},
        {"K\0EY\tx\n"s, "line 1: a NUL character, which a table cannot hold"},
    };
    for (const auto& c : cases)
    {
        BasicArray<LocalizedTextSource::Entry> entries;
        std::string error;
        EXPECT_FALSE(ParseText(c.text, entries, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(entries.IsEmpty());
    }
}

} // namespace
} // namespace VARO
