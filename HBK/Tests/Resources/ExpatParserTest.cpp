/*
 * Checks that ExpatParser passes on events in document order, gives errors a position and falls
 * silent once a handler stops it. RecordingHandler flattens the events into one string, so a
 * single comparison covers both their order and their content.
 */
#include "Resources/ExpatParser.h"

#include "Base/AString.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// Records every event as text; stops the parse at the element named `stopAt`.
class RecordingHandler : public ExpatParser::Handler
{
public:
    void OnStartElement(const char* name, const char** attributePairs) override
    {
        events += "<" + std::string(name);
        // Names and values alternate, and a null name ends the list.
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            events += " " + std::string(pair[0]) + "=" + pair[1];
        events += ">";
        if (parser != nullptr && stopAt == name)
            parser->Stop("stopped on purpose");
    }

    void OnEndElement(const char* name) override { events += "</" + std::string(name) + ">"; }

    void OnCharacterData(const char* bytes, int length) override
    {
        // Expat's text is not NUL-terminated, so the length has to be used. Appending also hides
        // how many pieces a text came in.
        events.append(bytes, static_cast<size_t>(length));
    }

    // Set only by the test that stops. The parser takes the handler in its constructor, so this
    // link can be made only afterwards.
    ExpatParser* parser = nullptr;
    std::string stopAt;
    std::string events;
};

TEST(ExpatParserTest, DeliversEventsInDocumentOrderAcrossChunks)
{
    RecordingHandler handler;
    ExpatParser parser(handler);
    const std::string text = "<a x=\"1\" y=\"&amp;\">t\xC3\xA9xt<b/></a>";
    // Split inside the two-byte character and inside a tag.
    ASSERT_TRUE(parser.Feed(text.data(), 21, false));
    // The opening tag takes 19 bytes, then come "t" and 0xC3, so 0xA9 begins this second chunk.
    ASSERT_TRUE(parser.Feed(text.data() + 21, static_cast<u32>(text.size() - 21), true));
    EXPECT_EQ(handler.events, "<a x=1 y=&>t\xC3\xA9xt<b></b></a>");
    EXPECT_TRUE(parser.GetErrorText().IsEmpty());
}

TEST(ExpatParserTest, ErrorsNameTheirLineAndColumn)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a>\n  <b></a>", "line 2, column 8: mismatched tag"},
        {"", "line 1, column 1: no element found"},
        {"<a>\n</a>\n<b/>", "line 3, column 1: junk after document element"},
    };
    for (const auto& c : cases)
    {
        RecordingHandler handler;
        ExpatParser parser(handler);
        EXPECT_FALSE(parser.Parse(AString(c.text))) << c.text;
        EXPECT_EQ(ToStd(parser.GetErrorText()), c.error) << c.text;
        // A failed parser stays failed.
        EXPECT_FALSE(parser.Feed("<a/>", 4, true));
    }
}

TEST(ExpatParserTest, StopEndsTheEventsAndGivesTheReason)
{
    // The empty element's end event comes from the same token as its start.
    for (const char* text : {"<a><stop/><after/></a>", "<stop>text<inner/></stop>"})
    {
        RecordingHandler handler;
        ExpatParser parser(handler);
        handler.parser = &parser;
        handler.stopAt = "stop";
        EXPECT_FALSE(parser.Parse(AString(text)));
        EXPECT_TRUE(parser.IsStopped());
        // The recorded text must end with the start event: neither the end event of the same
        // element nor later text may follow.
        EXPECT_EQ(handler.events.substr(handler.events.size() - 6), "<stop>") << text;
        EXPECT_NE(ToStd(parser.GetErrorText()).find(": stopped on purpose"), std::string::npos);
    }
}

} // namespace
} // namespace VARO
