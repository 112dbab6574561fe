/*
 * Turns bytes into Base64 text and back. Encoding computes the exact length, fills a separate
 * string three bytes at a time, and then adds it to the caller's string. Decoding first sizes the
 * output from the text's length, then gathers four characters at a time and finally compares the
 * bytes produced with that size.
 */
#include "Base/Base64.h"

#include "Base/Exception.h"

#include <utility>

namespace VARO {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes one group of up to three bytes as four characters.
void EncodeGroup(const u8* in, u32 available, char* out)
{
    // Missing bytes count as zero bits: the single byte 0xFF gives the values 63 and 48, hence
    // "/w==".
    const u32 bits = (u32(in[0]) << 16) | (available > 1 ? u32(in[1]) << 8 : 0) | (available > 2 ? in[2] : 0);
    out[0] = kAlphabet[(bits >> 18) & 0x3F];
    out[1] = kAlphabet[(bits >> 12) & 0x3F];
    out[2] = available > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = available > 2 ? kAlphabet[bits & 0x3F] : '=';
}

// The 6-bit value of an alphabet character; 64 for "=", -1 for anything else.
int DecodeCharacter(u8 c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 64;
    return -1;
}

u32 ExpectedDecodedLength(const AString& text)
{
    const u32 length = text.GetLength();
    u32 expected = length / 4 * 3;
    const char* data = text.GetData();
    const bool lastIsFill = length >= 1 && data[length - 1] == '=';
    const bool lastTwoAreFill = lastIsFill && length >= 2 && data[length - 2] == '=';
    const u32 fill = lastTwoAreFill ? 2 : (lastIsFill ? 1 : 0);
    // Eight characters ending in "==" promise 6 - 2 = 4 bytes; a bare "==" promises 0 rather than
    // wrapping below zero.
    return expected >= fill ? expected - fill : 0;
}

} // namespace

bool Base64EncodeArray(const BasicArray<u8>& bytes, AString& out)
{
    return Base64Encode(bytes.GetData(), bytes.GetSize(), out);
}

bool Base64Decode(const AString& text, BasicArray<u8>& out)
{
    const u32 expected = ExpectedDecodedLength(text);
    out.Resize(expected);
    const u8* read = reinterpret_cast<const u8*>(text.GetData());
    const u32 length = text.GetLength();
    u64 decoded = 0;
    int group[4];
    u32 inGroup = 0;
    const auto put = [&](u32 value) {
        // Surplus bytes are counted but not stored: "AAAA=" promises 2 bytes and decodes to 3, so
        // the final comparison fails.
        if (decoded < expected)
            out[u32(decoded)] = u8(value);
        ++decoded;
    };
    for (u32 i = 0; i < length; ++i)
    {
        const int value = DecodeCharacter(read[i]);
        if (value < 0)
            continue;
        group[inGroup++] = value;
        if (inGroup < 4)
            continue;
        inGroup = 0;
        // The mask turns the 64 that stands for "=" into zero bits.
        const u32 bits = (u32(group[0] & 63) << 18) | (u32(group[1] & 63) << 12) | (u32(group[2] & 63) << 6) |
                         u32(group[3] & 63);
        put(bits >> 16);
        if (group[3] == 64 && group[2] == 64)
            continue;
        put((bits >> 8) & 0xFF);
        if (group[3] == 64)
            continue;
        put(bits & 0xFF);
    }
    // Skipped characters still count toward the promise: "AAAA" with four line breaks promises 6
    // bytes, yields 3 and returns false.
    return expected == 0 || decoded == expected;
}

bool Base64Encode(const void* bytes, u32 count, AString& out)
{
    // With no input, out keeps the text it had.
    if (count == 0)
    {
        return true;
    }
    // Computed in 64 bits because the result can exceed 32; 4 bytes make 2 groups, so 8
    // characters.
    const u64 encodedLength = (u64(count) + 2) / 3 * 4;
    const u32 oldLength = out.GetLength();
    if (encodedLength >= u64(0xFFFFFFFF) - oldLength)
    {
        throw RangeException::Get();
    }
    // Encoded apart from out, so that bytes inside out stay valid while it grows.
    AString encoded;
    encoded.Reserve(u32(encodedLength), true);
    char* write = encoded.GetBuffer();
    const u8* read = static_cast<const u8*>(bytes);
    // The length check above limits count to about 3.2 billion, so done cannot wrap.
    for (u32 done = 0; done < count; done += 3)
    {
        EncodeGroup(read + done, count - done, write);
        write += 4;
    }
    encoded.SetLength(u32(encodedLength));
    if (out.IsEmpty())
    {
        out = std::move(encoded);
    }
    else
    {
        out.Append(encoded);
    }
    return true;
}

} // namespace VARO
