#include "Base/TextEncoding.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;

namespace {

std::u16string Units(const String& s)
{
    std::u16string units;
    for (u32 i = 0; i < s.GetLength(); ++i)
    {
        units.push_back(s.GetAt(i));
    }
    return units;
}

String TextOfTextEncoding(const std::u16string& units)
{
    return String(units.data(), u32(units.size()));
}

const TextEncoding kEncodings[] = {TextEncoding::UTF8, TextEncoding::UTF16BigEndian,
                                   TextEncoding::UTF16LittleEndian};

TEST(TextEncodingTest, RoundTripsInEveryEncoding)
{
    // Includes non-BMP characters, which UTF-16 holds as surrogate pairs.
    const std::u16string texts[] = {u"a", u"hello, world", u"h\u00e9llo \u20ac", u"\U0001D11E",
                                    u"x\U0001F600y\u00df\U0010FFFF", u"\uFFFF\u0080\u07FF\u0800"};
    for (TextEncoding encoding : kEncodings)
    {
        for (const std::u16string& units : texts)
        {
            const AString bytes = EncodeString(encoding, TextOfTextEncoding(units), 0, String::npos);
            const u32 count = encoding == TextEncoding::UTF8 ? bytes.GetLength() : bytes.GetLength() / 2;
            EXPECT_EQ(Units(DecodeString(encoding, bytes.GetData(), count)), units)
                << "encoding " << u32(encoding);
        }
    }
}

TEST(TextEncodingTest, EncodesExactBytes)
{
    const struct
    {
        TextEncoding encoding;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {TextEncoding::UTF16BigEndian, u"a", std::string("\x00\x61", 2)},
        {TextEncoding::UTF16LittleEndian, u"a", std::string("\x61\x00", 2)},
        {TextEncoding::UTF16BigEndian, u"\U0001D11E", "\xD8\x34\xDD\x1E"},
        {TextEncoding::UTF16LittleEndian, u"\U0001D11E", "\x34\xD8\x1E\xDD"},
        {TextEncoding::UTF8, u"\u00e9\U0001D11E", "\xC3\xA9\xF0\x9D\x84\x9E"},
        {TextEncoding::UTF8, u"\u20ac", "\xE2\x82\xAC"},
        // A lone surrogate cannot be written as UTF-8.
        {TextEncoding::UTF8, u"a\xD800" u"b", "a\xEF\xBF\xBD" "b"},
        {TextEncoding::UTF8, std::u16string(u"ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases)
    {
        const AString encoded = EncodeString(c.encoding, TextOfTextEncoding(c.text), 0, String::npos);
        EXPECT_EQ(ToStd(encoded), c.bytes) << "encoding " << u32(c.encoding);
    }
}

TEST(TextEncodingTest, UTF16IsFollowedByAZeroUnit)
{
    const AString encoded = EncodeString(TextEncoding::UTF16BigEndian, String(u"ab"), 0, String::npos);
    ASSERT_EQ(encoded.GetLength(), 4u);
    EXPECT_EQ(encoded.GetData()[4], '\0');
    EXPECT_EQ(encoded.GetData()[5], '\0');
}

TEST(TextEncodingTest, EncodesTheRequestedRange)
{
    const String text(u"abcdef");
    EXPECT_EQ(ToStd(EncodeString(TextEncoding::UTF8, text, 2, 3)), "cde");
    EXPECT_EQ(ToStd(EncodeString(TextEncoding::UTF8, text, 4, String::npos)), "ef");
    EXPECT_EQ(ToStd(EncodeString(TextEncoding::UTF16LittleEndian, text, 5, 1)), std::string("f\0", 2));
}

TEST(TextEncodingTest, EmptyRangeGivesEmptyNonNullResult)
{
    const String text(u"abc");
    const struct
    {
        TextEncoding encoding;
        u32 start;
        u32 count;
    } cases[] = {{TextEncoding::UTF8, 0, 0},
                 {TextEncoding::UTF8, 3, 1},
                 {TextEncoding::UTF16BigEndian, 7, String::npos},
                 {TextEncoding(7), 0, String::npos}};
    for (const auto& c : cases)
    {
        const AString encoded = EncodeString(c.encoding, text, c.start, c.count);
        EXPECT_FALSE(encoded.IsNull());
        EXPECT_EQ(encoded.GetLength(), 0u);
        EXPECT_EQ(encoded.GetCapacity(), 34u);
    }
    EXPECT_FALSE(EncodeString(TextEncoding::UTF8, String(), 0, String::npos).IsNull());
}

TEST(TextEncodingTest, RefusesInvalidUTF8)
{
    const std::string invalid[] = {
        "\x80",                 // lone continuation byte
        "a\xBF" "b",            // continuation byte inside ASCII
        "\xC3",                 // truncated two-byte sequence
        "\xE2\x82",             // truncated three-byte sequence
        "\xF0\x9F\x98",         // truncated four-byte sequence
        "\xC3" "a",             // lead byte without continuation
        "\xC0\x80",             // overlong NUL
        "\xC1\xBF",             // overlong two-byte form
        "\xE0\x80\xAF",         // overlong three-byte form
        "\xF0\x82\x82\xAC",     // overlong four-byte form
        "\xED\xA0\x80",         // encoded high surrogate
        "\xED\xBF\xBF",         // encoded low surrogate
        "\xF4\x90\x80\x80",     // beyond U+10FFFF
        "\xF5\x80\x80\x80",     // lead byte out of range
        "\xFF",                 // never valid
    };
    for (const std::string& bytes : invalid)
    {
        EXPECT_TRUE(DecodeString(TextEncoding::UTF8, bytes.data(), u32(bytes.size())).IsEmpty())
            << "bytes of length " << bytes.size() << " starting " << int(u8(bytes[0]));
    }
}

TEST(TextEncodingTest, DecodesBoundaryCharacters)
{
    const struct
    {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"\xC2\x80", u"\u0080"},
        {"\xDF\xBF", u"\u07FF"},
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xED\x9F\xBF", u"\uD7FF"},
        {"\xEE\x80\x80", u"\uE000"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Units(DecodeString(TextEncoding::UTF8, c.bytes.data(), u32(c.bytes.size()))), c.units);
    }
}

// Terminating NULs, however many, are not part of the text; a NUL inside it is.
TEST(TextEncodingTest, DropsTrailingZeroUnits)
{
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF8, "ab", 3)), u"ab");
    EXPECT_TRUE(DecodeString(TextEncoding::UTF8, "", 1).IsEmpty());
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF8, "ab\0", 4)), u"ab");
    EXPECT_TRUE(DecodeString(TextEncoding::UTF8, "\0\0", 2).IsEmpty());
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF8, "a\0b", 3)), std::u16string(u"a\0b", 3));
    const char bigEndianNuls[] = {0, 'h', 0, 0, 0, 0};
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF16BigEndian, bigEndianNuls, 3)), u"h");

    const char bigEndian[] = {0, 'h', 0, 'i', 0, 0};
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF16BigEndian, bigEndian, 3)), u"hi");
    const char littleEndian[] = {'h', 0, 'i', 0, 0, 0};
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF16LittleEndian, littleEndian, 3)), u"hi");
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF16LittleEndian, littleEndian, 2)), u"hi");
}

TEST(TextEncodingTest, DecodeOfNothingOrUnknownEncodingIsEmpty)
{
    EXPECT_TRUE(DecodeString(TextEncoding::UTF8, "abc", 0).IsEmpty());
    EXPECT_TRUE(DecodeString(TextEncoding(3), "abcd", 2).IsEmpty());
}

TEST(TextEncodingTest, DecodesUnalignedUTF16)
{
    const char buffer[] = {'x', 0, 'o', 0, 'k'};
    EXPECT_EQ(Units(DecodeString(TextEncoding::UTF16BigEndian, buffer + 1, 2)), u"ok");
}

} // namespace
