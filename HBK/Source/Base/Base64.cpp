#include "Base/Base64.h"

#include "Base/Exception.h"

#include <utility>

namespace VARO {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes one group of up to three bytes as four characters.
void EncodeGroup(const u8* in, u32 available, char* out)
{
    const u32 bits = (u32(in[0]) << 16) | (available > 1 ? u32(in[1]) << 8 : 0) | (available > 2 ? in[2] : 0);
    out[0] = kAlphabet[(bits >> 18) & 0x3F];
    out[1] = kAlphabet[(bits >> 12) & 0x3F];
    out[2] = available > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = available > 2 ? kAlphabet[bits & 0x3F] : '=';
}

} // namespace

bool Base64Encode(const void* bytes, u32 count, AString& out)
{
    if (count == 0)
    {
        return true;
    }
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
