// Values read from text (settings, model and database attributes): numbers,
// vectors, colours, identifiers, versions, brands and palette names, read at
// every position of texts decoded from the input as UTF-8 and UTF-16.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Color.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Geometry/VectorText.h"
#include "Base/Guid.h"
#include "Base/KIVBrands.h"
#include "Base/PaletteName.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "Base/ValueText.h"
#include "Base/Version.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace VARO;

namespace {

// Reading at every position of a long text repeats what shorter inputs try.
constexpr u32 MaximumPositions = 96;

// Runs `read(pos)` at `start` and checks where it leaves the position; `reason`
// names the reader.
template <class Read> bool ReadAt(const String& text, u32 start, const char* reason, Read read)
{
    // The reader moves a copy, so each reader called for one start begins at the same place.
    u32 pos = start;
    const bool ok = read(pos);
    // The position must stay within the text whether or not the read succeeded; the end itself is
    // allowed, as a reader may use up the whole text.
    Fuzz::Check(pos <= text.GetLength(), reason);
    return ok;
}

// Writes the identifier and reads it back. The position must also end at the written length, so a
// reader that stops early fails even when the value matches.
void CheckGuidRoundTrip(const Guid& guid)
{
    String written;
    ToString(guid, written);
    Guid again;
    u32 pos = 0;
    Fuzz::Check(FromString(again, written, pos) && again == guid && pos == written.GetLength(),
                "a written identifier reads back");
}

// Takes a version that was read from the input, not the input's own spelling, so only the written
// form has to read back to an equal value.
void CheckVersionRoundTrip(const Version& version)
{
    String written;
    ToString(version, written);
    Version again{0, 0, 0, 0};
    u32 pos = 0;
    Fuzz::Check(FromString(again, written, pos) && again == version, "a written version reads back");
}

void ReadValuesAt(const String& text, u32 start)
{
    // Most readers below are run only for the position check in ReadAt, and their results are
    // dropped. Numbers, identifiers and versions that were read are also written and read again.
    float four[4] = {};
    ReadAt(text, start, "reading four floats leaves the position inside the text",
           [&](u32& pos) { return FromString(four, text, pos); });
    // The keeping form gets the array as the plain read left it, not a fresh one.
    ReadAt(text, start, "reading four floats or keep leaves the position inside the text",
           [&](u32& pos) { return FromStringOrKeep(four, text, pos); });
    float single = 0;
    ReadAt(text, start, "reading a float leaves the position inside the text",
           [&](u32& pos) { return FromString(single, text, pos); });
    ReadAt(text, start, "reading a float or keep leaves the position inside the text",
           [&](u32& pos) { return FromStringOrKeep(single, text, pos); });
    u32 number = 0;
    // The round trip runs only after a successful read, since a failed one gives no value worth
    // comparing.
    if (ReadAt(text, start, "reading a u32 leaves the position inside the text",
               [&](u32& pos) { return FromString(number, text, pos); }))
    {
        // The value is compared, not the text, because different spellings in the input may stand
        // for one number.
        String written;
        ToString(number, written);
        u32 again = 0;
        Fuzz::Check(FromString(again, written) && again == number, "a written number reads back");
    }
    u8 byte = 0;
    ReadAt(text, start, "reading a u8 leaves the position inside the text",
           [&](u32& pos) { return FromString(byte, text, pos); });
    bool flag = false;
    ReadAt(text, start, "reading a bool leaves the position inside the text",
           [&](u32& pos) { return FromString(flag, text, pos); });
    String rest;
    ReadAt(text, start, "reading a string leaves the position inside the text",
           [&](u32& pos) { return FromString(rest, text, pos); });
    ReadAt(text, start, "reading a token leaves the position inside the text",
           [&](u32& pos) { return MatchToken(String("yes"), text, pos, ','); });

    Color color;
    ReadAt(text, start, "reading a colour leaves the position inside the text",
           [&](u32& pos) { return FromString(color, text, pos); });
    ReadAt(text, start, "reading a colour or keep leaves the position inside the text",
           [&](u32& pos) { return FromStringOrKeep(color, text, pos); });
    Vector2 vector2;
    ReadAt(text, start, "reading a 2D vector leaves the position inside the text",
           [&](u32& pos) { return FromString(vector2, text, pos); });
    Vector3 vector3;
    ReadAt(text, start, "reading a 3D vector leaves the position inside the text",
           [&](u32& pos) { return FromString(vector3, text, pos); });

    Guid guid;
    // The braces of the lambda end before the check, so the identifier is complete when its round
    // trip starts.
    if (ReadAt(text, start, "reading an identifier leaves the position inside the text",
               [&](u32& pos) { return FromString(guid, text, pos); }))
        CheckGuidRoundTrip(guid);
    Version version{0, 0, 0, 0};
    if (ReadAt(text, start, "reading a version leaves the position inside the text",
               [&](u32& pos) { return FromString(version, text, pos); }))
        CheckVersionRoundTrip(version);
    KIVBrands brand = KIVBrand;
    if (ReadAt(text, start, "reading a brand leaves the position inside the text",
               [&](u32& pos) { return FromString(brand, text, pos); }))
    {
        // Nothing is compared for a brand; writing its name and collecting its palette brands only
        // has to finish for whatever value was read.
        String name;
        ToString(brand, name);
        BasicArray<u32> paletteBrands;
        GetPaletteBrands(paletteBrands, brand);
    }
}

void ReadValues(const String& text)
{
    // Caps the work for long texts: a length of 200 gives the starts 0 to 96, a length of 3 the
    // starts 0 to 3.
    const u32 positions = std::min(text.GetLength(), MaximumPositions);
    // The bound is inclusive, so a text within the cap is also read at its very end, where nothing
    // is left. An empty text still gets one round.
    for (u32 start = 0; start <= positions; ++start)
        ReadValuesAt(text, start);

    // These readers take the whole text and no position, so they run once per text, outside the
    // loop.
    s64 wide = 0;
    FromString(wide, text);
    double precise = 0;
    FromString(precise, text);
    PaletteNames palettes;
    // Unlike the readers above, this one may not refuse a text: a false result fails the check
    // even for an empty or malformed one.
    Fuzz::Check(FromString(palettes, text), "palette names always read");
    String written;
    ToString(palettes, written);
}

void CheckUTF8RoundTrip(const std::uint8_t* data, std::size_t size, const String& decoded)
{
    // An empty result means there was nothing to decode or the bytes were refused, so there is
    // nothing to compare. It is tested first, so memchr runs only when something was decoded.
    // Input with a zero byte is left out of the comparison.
    if (decoded.IsEmpty() || std::memchr(data, 0, size) != nullptr)
        return;
    const AString encoded = EncodeString(TextEncoding::UTF8, decoded, 0, decoded.GetLength());
    // Compares with the raw input, so the encoder must give back the same bytes and not just an
    // equivalent text.
    Fuzz::Check(encoded == AString(data, static_cast<u32>(size)),
                "valid UTF-8 decodes and encodes to itself");
}

void CheckUTF16RoundTrip(TextEncoding encoding, const std::uint8_t* data, u32 units, const String& decoded)
{
    // A decoded text of another length does not stand for all the units, so comparing it with the
    // whole input would fail for no good reason.
    if (decoded.GetLength() != units)
        return;
    const AString encoded = EncodeString(encoding, decoded, 0, decoded.GetLength());
    // Only whole units are compared: 7 input bytes make 3 units, so 6 bytes count and the last is
    // ignored.
    Fuzz::Check(encoded == AString(data, units * 2), "UTF-16 decodes and encodes to itself");
}

// A String made from zero-terminated units holds the units up to the first zero, as they are.
void CheckTerminatedUnits(const std::uint8_t* data, std::size_t size)
{
    // The extra unit stays zero and ends the text, whatever the input holds. With 7 bytes there
    // are 4 units, of which 3 are filled.
    std::vector<UniChar> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, size / 2 * 2);
    const String text(units.data());
    // The search cannot run off the end, because the last unit is zero. A zero in the input ends
    // the text sooner.
    const size_t length = std::find(units.begin(), units.end(), UniChar(0)) - units.begin();
    // A wrong length skips the loop, so GetAt is not asked for units the text may not have.
    bool same = text.GetLength() == length;
    for (u32 i = 0; same && i < length; ++i)
        same = text.GetAt(i) == units[i];
    Fuzz::Check(same, "a String of terminated units holds them as they are");
}

} // namespace

// Passes the input through a file in memory, then decodes the bytes read back in three ways. The
// UTF-8 and little-endian texts go through the value readers; the big-endian one serves only the
// round trip.
KIVMAKER_FUZZ_TARGET(ValueTextFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("values.txt", data, size))
        return;
    RefPointer<File> file = folder.Get()->OpenFile(String("values.txt"), ModeRead, false, nullptr);
    AString bytes;
    if (!file || !ReadFileToAString(file.Get(), bytes))
        return;
    // Points into the buffer of bytes, which must stay alive and unchanged for the rest of the
    // function.
    const auto* input = reinterpret_cast<const std::uint8_t*>(bytes.GetData());
    const u32 length = bytes.GetLength();

    const String utf8 = DecodeString(TextEncoding::UTF8, input, length);
    CheckUTF8RoundTrip(input, length, utf8);
    ReadValues(utf8);

    const u32 units = length / 2;
    const String little = DecodeString(TextEncoding::UTF16LittleEndian, input, units);
    const String big = DecodeString(TextEncoding::UTF16BigEndian, input, units);
    // A zero unit is two zero bytes in either byte order, so the length of the little-endian text
    // answers for both.
    const bool hasZeroUnit = little.GetLength() != units;
    if (!hasZeroUnit)
    {
        CheckUTF16RoundTrip(TextEncoding::UTF16LittleEndian, input, units, little);
        CheckUTF16RoundTrip(TextEncoding::UTF16BigEndian, input, units, big);
    }
    ReadValues(little);
    // Runs even when a zero unit was found, since stopping at the first zero is what it checks.
    CheckTerminatedUnits(input, length);
}
