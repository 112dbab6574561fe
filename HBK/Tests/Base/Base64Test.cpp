/*
 * Checks Base64 in both directions against fixed texts. Encoding appends to an AString that may
 * already hold text, share it with another string or even be the source of the input. Decoding
 * replaces a byte array, whose length is worked out from the text alone, and reports whether the
 * decoded bytes filled it.
 */
#include "Base/Base64.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>

using namespace VARO;

namespace {

TEST(Base64Test, EncodesRfc4648Vectors)
{
    const struct
    {
        // A std::string with an explicit length can carry zero bytes, which a plain C string would
        // end at.
        std::string input;
        const char* expected;
    } cases[] = {
        {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"}, {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& c : cases)
    {
        AString out;
        EXPECT_TRUE(Base64Encode(c.input.data(), u32(c.input.size()), out));
        EXPECT_EQ(ToStd(out), c.expected);
    }
}

TEST(Base64Test, NothingToEncodeAppendsNothing)
{
    AString out;
    EXPECT_TRUE(Base64Encode("abc", 0, out));
    EXPECT_TRUE(out.IsNull());
}

TEST(Base64Test, AppendsToExistingText)
{
    AString out("name:");
    // A second string made from the first before the append must keep its own text, so the append
    // may not write through a buffer they share.
    const AString shared(out);
    EXPECT_TRUE(Base64Encode("foo", 3, out));
    EXPECT_EQ(ToStd(out), "name:Zm9v");
    EXPECT_EQ(ToStd(shared), "name:");
}

TEST(Base64Test, EncodesBytesOfTheOutputItself)
{
    // The input points into the output's own text. If the append moved the buffer before reading,
    // it would read released memory. The first three letters, "aaa", encode to "YWFh".
    AString out(std::string(31, 'a').c_str());
    EXPECT_TRUE(Base64Encode(out.GetData(), 3, out));
    EXPECT_EQ(ToStd(out), std::string(31, 'a') + "YWFh");
}

TEST(Base64Test, EncodesArrays)
{
    const struct
    {
        std::string input;
        const char* expected;
    } cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const auto& c : cases)
    {
        BasicArray<u8> bytes;
        for (char byte : c.input)
            bytes.Append(u8(byte));
        AString out;
        EXPECT_TRUE(Base64EncodeArray(bytes, out));
        EXPECT_EQ(ToStd(out), c.expected) << c.input;
    }
}

std::string ToStd(const BasicArray<u8>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

TEST(Base64Test, Decodes)
{
    const struct
    {
        // The expected length is three bytes for each whole group of four characters, less the
        // fill at the very end. "YWJj\r\nYWJj" has 10 characters, so two groups and 6 bytes, which
        // the text supplies. Bytes that are expected but not decoded stay zero, and the result is
        // false.
        const char* text;
        std::string bytes;
        bool result;
    } cases[] = {
        {"YWJj", "abc", true},
        {"YQ==", "a", true},
        {"YWI=", "ab", true},
        {"", "", true},
        // The four skipped bytes raise the expected length by 3.
        {"YWJj\r\nYWJj\r\nYWJj", std::string("abcabcabc\0\0\0", 12), false},
        {"YWJj\r\nYWJj", "abcabc", true},
        // A trailing line break hides the fill characters.
        {"YQ==\r\n", std::string("a\0\0", 3), false},
        // "=" inside the text ends a group early.
        {"YQ==YWJj", std::string("aabc\0\0", 6), false},
        // An incomplete final group is dropped.
        {"YWJjYQ", "abc", true},
        {"!!!!!!!!", std::string(6, '\0'), false},
    };
    for (const auto& c : cases)
    {
        BasicArray<u8> out;
        EXPECT_EQ(Base64Decode(AString(c.text), out), c.result) << c.text;
        EXPECT_EQ(ToStd(out), c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodingSizesTheArrayToTheExpectedLength)
{
    BasicArray<u8> out;
    // Ten old bytes of 7 would show up in the result if decoding appended or kept the former
    // length.
    out.Resize(10, u8(7));
    EXPECT_TRUE(Base64Decode(AString("YWJj"), out));
    EXPECT_EQ(ToStd(out), "abc");
}

TEST(Base64Test, DecodingNeverWritesPastTheExpectedLength)
{
    // Two whole groups, but the stray fill promises only four bytes.
    BasicArray<u8> out;
    EXPECT_FALSE(Base64Decode(AString("YWJjYWJj=="), out));
    EXPECT_EQ(ToStd(out), "abca");
}

} // namespace
