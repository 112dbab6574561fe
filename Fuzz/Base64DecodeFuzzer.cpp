// Base64 text as the redirect call reads it: decoded into an array that was
// not empty before, and the input's bytes encoded and decoded back.

#include "Base/AString.h"
#include "Base/Base64.h"
#include "Base/BasicArray.h"
#include "Support/FuzzTarget.h"

#include <cstring>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(Base64DecodeFuzzer)
{
    const AString text(data, u32(size));
    BasicArray<u8> decoded;
    decoded.Resize(7, u8(1));
    const bool whole = Base64Decode(text, decoded);
    const u32 fill = (size >= 1 && data[size - 1] == '=') ? ((size >= 2 && data[size - 2] == '=') ? 2 : 1) : 0;
    const u32 expected = u32(size / 4 * 3) > fill ? u32(size / 4 * 3) - fill : 0;
    Fuzz::Check(decoded.GetSize() == expected, "the array holds the length the text promises");
    (void)whole;

    AString encoded;
    Fuzz::Check(Base64Encode(data, u32(size), encoded), "encoding never fails");
    Fuzz::Check(encoded.GetLength() == (size + 2) / 3 * 4, "four characters for every three bytes");
    BasicArray<u8> back;
    Fuzz::Check(Base64Decode(encoded, back), "an encoded text decodes whole");
    Fuzz::Check(back.GetSize() == size && (size == 0 || std::memcmp(back.GetData(), data, size) == 0),
                "decoding gives the encoded bytes back");
}
