/*
 * Checks how GetXMLAttributeULong turns an attribute's text into a 32-bit number, with plain
 * digits and looser forms giving the same answers. Each row sets the attribute on a new node and
 * compares both the returned flag and the value.
 */
#include "BrickDatabase/XMLAttributeReaders.h"

#include "Base/AString.h"
#include "Base/RefPointer.h"
#include "Resources/XMLDOMNodeAString.h"

#include <gtest/gtest.h>

#include <optional>

namespace VARO {
namespace {

// Plain digits take a shorter road than other texts; both must read a number alike.
TEST(XMLAttributeReadersTest, AWholeNumberReadsAlikeWhateverItsForm)
{
    struct Case
    {
        const char* text;
        // Holds no value where the text must be refused.
        std::optional<u32> read;
    };
    const Case cases[] = {
        {"0", 0u},
        {"3001", 3001u},
        {"0004", 4u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+7", 7u},
        {" 12", 12u},
        {"12 ", 12u},
        {"12abc", 12u},
        {"id 5", 5u},
        {"-3", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        RefPointer<XMLDOMNodeAString> node = Make<XMLDOMNodeAString>();
        node->SetAttribute(AString("designID"), AString(c.text));
        // A starting value that no row yields, so a refused text that still wrote its result would
        // show. 4294967296, for instance, would be 0 if merely cut to 32 bits.
        u32 value = 77;
        EXPECT_EQ(GetXMLAttributeULong(*node, AString("designID"), value), c.read.has_value());
        EXPECT_EQ(value, c.read.value_or(77u)) << "a refused text leaves the value as it was";
    }

    // A node without the attribute behaves like a refused text.
    RefPointer<XMLDOMNodeAString> node = Make<XMLDOMNodeAString>();
    u32 value = 77;
    EXPECT_FALSE(GetXMLAttributeULong(*node, AString("designID"), value));
    EXPECT_EQ(value, 77u);
}

} // namespace
} // namespace VARO
