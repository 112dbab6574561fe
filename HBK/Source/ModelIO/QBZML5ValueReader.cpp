/*
 * Turns attribute texts of a QBZML 5 element into values, with defaults left to the caller. Single
 * values are parsed into a local first and copied out only on success. Float lists and number
 * lists are scanned field by field, in place while the bytes are ASCII and through String
 * otherwise, so that both ways have to give the same results. ReadVector and ReadTransformation
 * build on the float list and fall back to separate attributes when the combined one is absent.
 */
#include "ModelIO/QBZML5ValueReader.h"

#include "Base/ParseFloatASCII.h"
#include "BrickDatabase/XMLAttributeReaders.h"
#include "Resources/XMLDOMNodeAString.h"

#include <cmath>
#include <numbers>
#include <string>

namespace VARO {

namespace {

bool IsASCII(const char* begin, const char* end)
{
    return std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Sets `value` only when the attribute is there and its text parses.
template <class Value>
bool ParseAttribute(const XMLDOMNodeAString& element, const char* name, Value& value,
                    bool (String::*parse)(Value&, u32&) const)
{
    const AString* bytes = element.FindAttribute(name);
    if (bytes == nullptr)
        return false;
    u32 position = 0;
    // Parsed into a local, so that a parse that fails halfway cannot disturb the caller's value.
    Value parsed{};
    if (!(String(*bytes).*parse)(parsed, position))
        return false;
    value = parsed;
    return true;
}

bool IsListWhitespace(char c)
{
    return c == '\t' || c == ' ' || c == '\n' || c == '\r';
}

} // namespace

bool QBZML5ValueReader::GetNumber(const Element& element, const char* name, u32& value)
{
    return GetXMLAttributeULong(element, name, value);
}

void QBZML5ValueReader::GetText(const Element& element, const char* name, String& text)
{
    if (const AString* value = element.FindAttribute(name))
        element.DecodeText(*value, text);
}

bool QBZML5ValueReader::GetFloat(const Element& element, const char* name, float& value)
{
    float parsed = 0.0f;
    // The finite test comes before `value` is written, so an infinity or NaN leaves the caller's
    // default standing, just as a missing attribute does.
    if (!ParseAttribute(element, name, parsed, &String::ParseFloat) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool QBZML5ValueReader::GetBool(const Element& element, const char* name, bool& value)
{
    return ParseAttribute(element, name, value, &String::ParseBool);
}

// A field that fails is passed over up to its comma, and the step after the branch then moves past
// that comma, as it does after a good field. So "1,x,3" sets the first and third targets and
// leaves the second. When the text runs out, the remaining targets keep their values.
void QBZML5ValueReader::ReadFloats(const String& text, float* const* targets, u32 count)
{
    u32 position = 0;
    for (u32 i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (text.ParseFloat(value, position) && std::isfinite(value))
            *targets[i] = value;
        else
            position = std::min(text.Find(UniChar(u','), position), text.GetLength());
        if (position < text.GetLength())
            ++position;
    }
}

// Every bone of a model holds such a list, so ASCII, one character a byte, is read in place.
void QBZML5ValueReader::ReadFloats(const AString& bytes, float* const* targets, u32 count)
{
    // Has to follow the same field rules as the String overload, since the bytes alone decide
    // which of the two reads a list.
    const char* const data = bytes.GetData();
    const u32 length = bytes.GetLength();
    if (!IsASCII(data, data + length))
    {
        ReadFloats(String(bytes), targets, count);
        return;
    }
    u32 position = 0;
    for (u32 i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (ParseFloatASCII(data, length, value, position) && std::isfinite(value))
            *targets[i] = value;
        else
            position =
                static_cast<u32>(std::find(data + std::min(position, length), data + length, ',') - data);
        if (position < length)
            ++position;
    }
}

void QBZML5ValueReader::ReadVector(const Element& element, const char* name, Vector3& vector)
{
    // The targets point into `vector`, so a component that is missing or does not parse keeps what
    // the caller put there.
    float* const targets[] = {&vector.x, &vector.y, &vector.z};
    if (const AString* bytes = element.FindAttribute(name))
    {
        ReadFloats(*bytes, targets, 3);
        return;
    }
    const char suffixes[] = {'x', 'y', 'z'};
    std::string componentName(name);
    // The pushed letter only makes room; each round overwrites it, so "a" is looked up as "ax",
    // "ay" and "az".
    componentName.push_back('x');
    for (u32 i = 0; i < 3; ++i)
    {
        componentName.back() = suffixes[i];
        GetFloat(element, componentName.c_str(), *targets[i]);
    }
}

void QBZML5ValueReader::ReadTransformation(const Element& element, Matrix3D& matrix)
{
    if (const AString* bytes = element.FindAttribute("transformation"))
    {
        float* m = matrix.m;
        // The fourth number of each row is not in the list, so the fourth list value lands in
        // m[4], not m[3]. The skipped entries are filled in below with 0, 0, 0 and 1.
        float* const targets[] = {&m[0], &m[1], &m[2],  &m[4],  &m[5],  &m[6],
                                  &m[8], &m[9], &m[10], &m[12], &m[13], &m[14]};
        ReadFloats(*bytes, targets, 12);
        m[3] = m[7] = m[11] = 0.0f;
        m[15] = 1.0f;
    }
    else
    {
        // The angle is given in degrees and turned into radians here. Without an "angle" it stays
        // 0 and only the translation counts; without an axis the rotation is about y.
        float angle = 0.0f;
        GetFloat(element, "angle", angle);
        angle *= static_cast<float>(std::numbers::pi / 180.0);
        Vector3 axis(0.0f, 1.0f, 0.0f);
        Vector3 translation;
        ReadVector(element, "a", axis);
        ReadVector(element, "t", translation);
        // A zero axis gives no direction to turn about, so such an element is read as a pure
        // translation.
        if (!axis.IsZero() && angle != 0.0f)
        {
            matrix.SetRotation(axis, angle);
            matrix.SetTranslation(translation);
        }
        else
            matrix.SetTranslationMatrix(translation);
    }
    if (!matrix.NormalizeAxes())
    {
        // Copied out first, because the next call overwrites the matrix it comes from.
        const Vector3 translation = matrix.GetTranslation();
        matrix.SetTranslationMatrix(translation);
    }
}

bool QBZML5ValueReader::ReadNumberList(const Element& element, const char* name, BasicArray<u32>& numbers,
                                       u32 leadingZeros)
{
    const AString* list = FindList(element, name);
    if (list == nullptr)
        return true;
    numbers.Reserve(numbers.GetSize() + leadingZeros + CountListFields(*list));
    // With one leading zero, the list "5,,7" appends 0, 5, 0, 7 and returns false: the empty field
    // still takes a place, so that later numbers keep their index.
    numbers.Insert(numbers.GetSize(), leadingZeros, 0u);
    bool result = true;
    ForEachListField(*list, [&](const char* begin, const char* end) {
        u32 number = 0;
        if (!ParseListField(begin, end, number))
        {
            number = 0;
            result = false;
        }
        numbers.Append(number);
    });
    return result;
}

// Null for an absent or empty attribute: both are an empty list.
const AString* QBZML5ValueReader::FindList(const Element& element, const char* name)
{
    const AString* list = element.FindAttribute(name);
    return list == nullptr || list->IsEmpty() ? nullptr : list;
}

// One field of a number list, read as String::ParseUInt32 reads text: the number begins at
// the first sign or digit, white space may follow the sign, and what follows the digits is
// ignored. Lists are long, so ASCII fields are read in place; a field with other bytes is
// read as text, to keep the text rules for them exactly.
bool QBZML5ValueReader::ParseListField(const char* begin, const char* end, u32& number)
{
    if (!IsASCII(begin, end))
    {
        u32 position = 0;
        return String(AString(begin, static_cast<u32>(end - begin))).ParseUInt32(number, position);
    }
    const char* p =
        std::find_if(begin, end, [](char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); });
    // Neither a sign nor a digit in the field, which covers the empty field too.
    if (p == end)
        return false;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // One plus is passed, either alone or straight after a minus, so "-+5" still counts as
    // negative, while "++5" fails below for want of a digit.
    if (p != end && *p == '+')
        ++p;
    if (p == end)
        return false;
    while (p != end && IsListWhitespace(*p))
        ++p;
    const char* digits = p;
    u64 value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        // `value` is at most 0xFFFFFFFF before each step, so the product cannot overflow 64 bits.
        // 4294967295 is accepted and 4294967296 refused.
        value = value * 10 + static_cast<u64>(*p - '0');
        // Too large for 32 bits; the digits still count as read.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    // A minus sign refuses the field whatever its digits, even "-0".
    if (p == digits || negative)
        return false;
    number = static_cast<u32>(value);
    return true;
}

u32 QBZML5ValueReader::CountListFields(const AString& list)
{
    // Counted with the same walk that later reads the fields, so the reserved size matches: "1,2,"
    // counts two.
    u32 count = 0;
    ForEachListField(list, [&count](const char*, const char*) { ++count; });
    return count;
}

} // namespace VARO
