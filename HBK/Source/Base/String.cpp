/*
 * Implements a UTF-16 string as a QString that lives inside the object's own storage: the
 * constructors place it there, Text() reaches it and the destructor ends it. Searches and trimming
 * work on borrowed views through helpers that the overloads share, with npos for a miss and, as an
 * argument, for the end of the text. Reading a real number takes two steps, a scanner that copies
 * its characters as ASCII into a buffer and a converter that turns the buffer into a value.
 * ParseFloatASCII uses the same two steps on plain bytes.
 */
#include "Base/String.h"

#include "Base/AString.h"
#include "Base/ParseFloatASCII.h"
#include "Base/StringQt.h"
#include "Base/TextEncoding.h"

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <string>
#include <string_view>

namespace VARO {

namespace {

constexpr UniChar kLineFeed = u'\n';
constexpr UniChar kCarriageReturn = u'\r';

// Bytes at 0x80 and above are not ASCII; they become the replacement character
// so that the result is always valid text.
QChar AsciiToQChar(char byte)
{
    // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and pass
    // the test for ASCII.
    const unsigned char value = static_cast<unsigned char>(byte);
    return QChar(value < 0x80 ? static_cast<char16_t>(value) : String::ReplacementCharacter);
}

QString AsciiToQString(const char* bytes, u32 count)
{
    // The buffer starts uninitialised, so the loop has to write all `count` units.
    QString result(static_cast<qsizetype>(count), Qt::Uninitialized);
    QChar* target = result.data();
    for (u32 i = 0; i < count; ++i)
        target[i] = AsciiToQChar(bytes[i]);
    return result;
}

QString AsciiToQString(const char* bytes)
{
    // Null becomes an empty text here, as strlen must not be given a null pointer.
    if (bytes == nullptr)
        return QString();
    return AsciiToQString(bytes, static_cast<u32>(std::strlen(bytes)));
}

QString AsciiToQString(const AString& ascii)
{
    if (ascii.IsNull())
        return QString();
    return AsciiToQString(ascii.GetData(), ascii.GetLength());
}

std::u16string_view ViewOf(const QString& text)
{
    // The view borrows the QString's buffer, so it must not be used after that text is changed or
    // destroyed.
    return std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

std::u16string_view ViewOf(const UniChar* units, u32 count)
{
    if (units == nullptr)
        return std::u16string_view();
    return std::u16string_view(units, count);
}

std::u16string_view ViewOf(const UniChar* units)
{
    if (units == nullptr)
        return std::u16string_view();
    return std::u16string_view(units);
}

// The separator is a view, so splitting at one unit makes no String for it.
void SplitAt(const String& text, std::u16string_view units, std::u16string_view sought,
             BasicArray<String>& out)
{
    // The output is emptied before the text is read, so the text and the separator must not be
    // elements of it. Empty text then yields no piece at all.
    out.Clear();
    if (units.empty())
        return;
    if (sought.empty())
    {
        out.Append(text);
        return;
    }
    // Without this case a text equal to the separator would yield two empty pieces instead of one.
    if (units == sought)
    {
        out.Append(String());
        return;
    }

    // Counting first lets the array reserve its room once. Splitting "a,b,,c" at "," finds three
    // separators and so four pieces: "a", "b", an empty one and "c".
    u32 pieces = 1;
    for (std::size_t at = units.find(sought); at != std::u16string_view::npos;
         at = units.find(sought, at + sought.size()))
        ++pieces;
    out.Reserve(pieces);

    std::size_t start = 0;
    for (std::size_t at = units.find(sought); at != std::u16string_view::npos; at = units.find(sought, start))
    {
        out.Append(text.SubString(static_cast<u32>(start), static_cast<u32>(at - start)));
        start = at + sought.size();
    }
    // After a separator at the very end, start equals the length and SubString gives an empty last
    // piece, so "a," yields "a" and an empty text.
    out.Append(text.SubString(static_cast<u32>(start), String::npos));
}

bool IsLineEnd(UniChar c)
{
    return c == kLineFeed || c == kCarriageReturn;
}

bool IsWhitespaceOrLineEnd(UniChar c)
{
    return String::IsWhitespace(c) || IsLineEnd(c);
}

bool Contains(std::u16string_view set, UniChar c)
{
    return set.find(c) != std::u16string_view::npos;
}

// Qt's searches report a miss as -1, which becomes npos here.
u32 ToPosition(qsizetype index)
{
    return index < 0 ? String::npos : static_cast<u32>(index);
}

// Qt promises no more than the sign of a comparison result; this narrows it to exactly -1, 0 or 1.
s32 Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// With an empty set nothing is excluded, so the unit at pos itself is the answer.
u32 FirstNotOf(std::u16string_view text, std::u16string_view set, u32 pos)
{
    if (pos >= text.size())
        return String::npos;
    for (u32 i = pos; i < text.size(); ++i)
    {
        if (!Contains(set, text[i]))
            return i;
    }
    return String::npos;
}

// Walks back from min(pos, length - 1) to the first unit for which the test holds.
template <class Test> u32 LastWhere(std::u16string_view text, u32 pos, Test test)
{
    if (text.empty())
        return String::npos;
    // The counter starts one above the first index and is lowered inside the test, so index 0 is
    // still visited although u32 has no negative values. For five units and a pos of npos it
    // starts at 5 and visits 4 down to 0.
    for (u32 i = std::min<u32>(pos, static_cast<u32>(text.size()) - 1) + 1; i-- > 0;)
    {
        if (test(text[i]))
            return i;
    }
    return String::npos;
}

u32 LastOf(std::u16string_view text, std::u16string_view set, u32 pos)
{
    if (set.empty())
        return String::npos;
    return LastWhere(text, pos, [set](UniChar c) { return Contains(set, c); });
}

// An empty set excludes nothing, so this returns min(pos, length - 1), whereas LastOf finds
// nothing for an empty set.
u32 LastNotOf(std::u16string_view text, std::u16string_view set, u32 pos)
{
    return LastWhere(text, pos, [set](UniChar c) { return !Contains(set, c); });
}

// A range clamped to the text: [pos, end) when it runs past the end and pos
// is inside, the empty range at 0 when pos is past the end.
QStringView ClampedRange(const QString& text, u32 pos, u32 len)
{
    const u32 length = static_cast<u32>(text.size());
    if (pos > length)
        return QStringView(text).first(0);
    // Comparing len with length - pos avoids the sum pos + len, which would wrap for npos. With
    // five units, pos 3 and len npos, the range is the two units from 3.
    return QStringView(text).sliced(pos, std::min(len, length - pos));
}

// Magnitudes below these are written as 0: the single-precision 1e-5, and
// the single-precision 1e-8 widened to double.
constexpr float kSmallestWrittenFloat = 1e-5f;
constexpr double kSmallestWrittenDouble = static_cast<double>(1e-8f);

// The longest 64-bit value takes 20 characters, sign included, so the buffer suffices. to_chars
// writes no terminator, hence the length is taken from result.ptr.
template <class Unsigned> void AppendDecimal(QString& text, Unsigned value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(QLatin1StringView(digits, result.ptr - digits));
}

char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// printf's "%.<precision>G" in the "C" locale, whatever the current locale is.
void AppendGeneralFormat(QString& text, double value, int precision)
{
    // The callers ask for 30 and 60 significant digits; even with sign, point, leading zeros and
    // exponent that stays well below 128 characters, so to_chars does not run out of room.
    char digits[128];
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, precision);
    // to_chars writes the exponent letter, inf and nan in small letters, while %G uses capitals:
    // inf becomes INF.
    std::transform(digits, result.ptr, digits, ToUpperAscii);
    text.append(QLatin1StringView(digits, result.ptr - digits));
}

// Unlike IsDigit, this takes just the ten ASCII digits, so digits of other scripts do not reach
// the number converters.
bool IsAsciiDigit(UniChar c)
{
    return c >= u'0' && c <= u'9';
}

// The "C" numeric locale, independent of the process's current locale.
locale_t NumericCLocale()
{
    // A local static is initialised once, even when several threads arrive together, and the
    // locale is kept until the process ends.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The characters the number scanner reads: those of a String, or ASCII bytes, which are the
// same characters one for one.
class ScannedStringText
{
public:
    explicit ScannedStringText(const String& scanned) : text(scanned) {}

    u32 GetLength() const { return text.GetLength(); }
    UniChar GetAt(u32 pos) const { return text.GetAt(pos); }
    // The three letters of `word` at pos, in any case.
    bool HasWordNoCase(u32 pos, const char16_t* word) const { return text.EqualsNoCase(pos, 3, String(word)); }

private:
    // A reference, so the String must outlive the scanner; the parse methods pass a temporary
    // scanner that ends with the scan.
    const String& text;
};

class ScannedASCIIText
{
public:
    ScannedASCIIText(const char* scanned, u32 count) : bytes(scanned), length(count) {}

    u32 GetLength() const { return length; }
    // Without the cast a signed byte of 0xE9 would widen to the unit 0xFFE9 instead of 0x00E9.
    UniChar GetAt(u32 pos) const { return static_cast<unsigned char>(bytes[pos]); }
    bool HasWordNoCase(u32 pos, const char16_t* word) const
    {
        // The subtraction is unsigned, so pos must not exceed the length; TakeNonFinite checks
        // this before it asks.
        if (length - pos < 3)
            return false;
        for (u32 i = 0; i < 3; ++i)
        {
            const char c = bytes[pos + i];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            // Relies on `word` being in capitals, as both words in TakeNonFinite are: u'N' - u'A'
            // + u'a' gives 'n'.
            if (lower != static_cast<char>(word[i] - u'A' + u'a'))
                return false;
        }
        return true;
    }

private:
    const char* bytes;
    u32 length;
};

// Taking no digit at all is not an error here; ScanDecimalNumber decides whether the mantissa has
// enough.
template <class Text> void TakeDigits(const Text& text, u32& pos, std::string& number)
{
    while (pos < text.GetLength() && IsAsciiDigit(text.GetAt(pos)))
        number.push_back(static_cast<char>(text.GetAt(pos++)));
}

// Takes "INF" or "NAN" (any case), the forms non-finite values are written in.
template <class Text> bool TakeNonFinite(const Text& text, u32& pos, std::string& number)
{
    // Numbers are read by the hundred thousand from model files: most start with a digit.
    if (pos >= text.GetLength())
        return false;
    // One look at the first letter spares the word comparison, which builds a temporary String per
    // word when a String is scanned.
    const UniChar first = text.GetAt(pos);
    if (first != u'I' && first != u'i' && first != u'N' && first != u'n')
        return false;
    for (const char16_t* word : {u"INF", u"NAN"})
    {
        if (text.HasWordNoCase(pos, word))
        {
            // Copies the capitals of the table, whatever case the text has.
            for (u32 i = 0; i < 3; ++i)
                number.push_back(static_cast<char>(word[i]));
            pos += 3;
            return true;
        }
    }
    return false;
}

// Copies a decimal number at pos into `number` as ASCII and moves pos past it:
// an optional sign, digits with an optional fraction, an optional exponent.
// False when there is no digit.
template <class Text> bool ScanDecimalNumber(const Text& text, u32& pos, std::string& number)
{
    const u32 length = text.GetLength();
    // The sign is consumed before it is known whether a number follows, so "-x" fails with pos
    // already past the minus.
    if (pos < length && (text.GetAt(pos) == u'-' || text.GetAt(pos) == u'+'))
        number.push_back(static_cast<char>(text.GetAt(pos++)));
    if (TakeNonFinite(text, pos, number))
        return true;

    const std::size_t mantissaStart = number.size();
    TakeDigits(text, pos, number);
    if (pos < length && text.GetAt(pos) == u'.')
    {
        number.push_back('.');
        ++pos;
        TakeDigits(text, pos, number);
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, while "." and "-" fail.
    if (number.find_first_of("0123456789", mantissaStart) == std::string::npos)
        return false;

    // An exponent counts only when digits follow its letter and sign.
    u32 exponentEnd = pos;
    // Looks ahead with exponentEnd and leaves pos alone until a digit is found. In "1e+" none
    // follows, so the number is "1" and pos stops at the letter e.
    if (exponentEnd < length && (text.GetAt(exponentEnd) == u'e' || text.GetAt(exponentEnd) == u'E'))
    {
        ++exponentEnd;
        if (exponentEnd < length && (text.GetAt(exponentEnd) == u'-' || text.GetAt(exponentEnd) == u'+'))
            ++exponentEnd;
        if (exponentEnd < length && IsAsciiDigit(text.GetAt(exponentEnd)))
        {
            // Now that a digit is certain, the letter and sign are copied as well: "2e-3x" gives
            // "2e-3" and leaves pos at 4.
            for (; pos < exponentEnd; ++pos)
                number.push_back(static_cast<char>(text.GetAt(pos)));
            TakeDigits(text, pos, number);
        }
    }
    return true;
}

// Converts scanned ASCII; a finite number too large for the type fails,
// one too small becomes zero or a subnormal value.
template <class Real, class Convert>
bool ConvertDecimalNumber(const std::string& number, Real& out, Convert convert)
{
    // from_chars rounds as the C library does, without its locale and at a fraction of the
    // cost; whatever it leaves (a sign it does not take, a value out of range) goes the long way.
    const char* const last = number.data() + number.size();
    Real quick = 0;
    const std::from_chars_result taken = std::from_chars(number.data(), last, quick);
    // The quick result counts when there was no error, the whole buffer was read and the value is
    // finite. "+1.5" fails the first test, since from_chars takes no plus sign, and "INF" fails
    // the last; both are then read by `convert`.
    if (taken.ec == std::errc() && taken.ptr == last && std::isfinite(quick))
    {
        out = quick;
        return true;
    }
    char* end = nullptr;
    const Real value = convert(number.c_str(), &end, NumericCLocale());
    // The conversion must use up the whole buffer; if it stops early the call fails and `out`
    // keeps its old value.
    if (end != number.c_str() + number.size())
        return false;
    if (std::isinf(value) && number.find_first_of("iI") == std::string::npos)
        return false;
    out = value;
    return true;
}

} // namespace

static_assert(sizeof(QString) == 3 * sizeof(void*) && alignof(QString) <= alignof(void*),
              "String's storage must fit the platform's string");

// The QString was put into the storage by placement new, so std::launder is needed to reach it
// through a pointer to the storage.
QString& String::Text()
{
    return *std::launder(reinterpret_cast<QString*>(storage));
}

const QString& String::Text() const
{
    return *std::launder(reinterpret_cast<const QString*>(storage));
}

// A QString must stand in the storage before Text() is used, so the constructors that convert or
// cut text delegate to this one first.
String::String()
{
    ::new (static_cast<void*>(storage)) QString();
}

String::String(const String& other)
{
    ::new (static_cast<void*>(storage)) QString(other.Text());
}

// The source is left with a valid QString, which its own destructor still has to end.
String::String(String&& other) noexcept
{
    ::new (static_cast<void*>(storage)) QString(std::move(other.Text()));
}

String::~String()
{
    // The language does not know of the QString inside the storage; without this explicit call its
    // buffer would leak.
    Text().~QString();
}

String& String::operator=(const String& other)
{
    Text() = other.Text();
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    Text() = std::move(other.Text());
    return *this;
}

u32 String::GetLength() const
{
    return static_cast<u32>(Text().size());
}

bool String::IsEmpty() const
{
    return Text().isEmpty();
}

UniChar String::GetAt(u32 index) const
{
    // The index must lie below the length. Nothing is clamped here, so callers check first.
    return Text().at(index).unicode();
}

bool String::operator==(const String& other) const
{
    return Text() == other.Text();
}

bool String::operator<(const String& other) const
{
    // Orders by code unit without regard to locale or case, so "Z" comes before "a". LessNoCase is
    // the variant that ignores case.
    return Text() < other.Text();
}

String::String(const String& source, u32 pos, u32 len) : String()
{
    Text() = source.SubString(pos, len).Text();
}

String::String(const UniChar* units, u32 len) : String()
{
    // All len units are taken, so a zero unit inside does not end the text, as a NUL does in the
    // version for narrow text.
    if (units != nullptr && len != 0)
        Text() = QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(len));
}

String::String(const UniChar* units) : String()
{
    // Taken as they stand: a leading U+FEFF or U+FFFE is text, not a byte-order mark.
    if (units != nullptr)
    {
        const std::size_t length = std::char_traits<char16_t>::length(units);
        Text() = QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(length));
    }
}

String::String(const char* ascii) : String()
{
    Text() = AsciiToQString(ascii);
}

String::String(const char* ascii, u32 len) : String()
{
    Assign(ascii, len);
}

String::String(const AString& ascii) : String()
{
    Text() = AsciiToQString(ascii);
}

String::String(u32 count, UniChar c) : String()
{
    if (count != 0)
        Text() = QString(static_cast<qsizetype>(count), QChar(c));
}

String& String::operator=(const char* ascii)
{
    return Assign(ascii);
}

String& String::operator=(const AString& ascii)
{
    Text() = AsciiToQString(ascii);
    return *this;
}

String& String::Assign(const String& source, u32 pos, u32 len)
{
    // The substring is a separate String before Text() is replaced, so `source` may be this very
    // string.
    Text() = source.SubString(pos, len).Text();
    return *this;
}

String& String::Assign(const char* ascii)
{
    Text() = AsciiToQString(ascii);
    return *this;
}

String& String::Assign(const char* ascii, u32 len)
{
    if (ascii == nullptr || len == 0)
    {
        Clear();
        return *this;
    }
    // The text ends at a NUL inside the range.
    const void* nul = std::memchr(ascii, 0, len);
    // For the four bytes 'a', 'b', 0, 'c' the NUL is at offset 2, so count is 2 and the text
    // becomes "ab".
    const u32 count = nul != nullptr ? static_cast<u32>(static_cast<const char*>(nul) - ascii) : len;
    Text() = AsciiToQString(ascii, count);
    return *this;
}

void String::Clear()
{
    Text() = QString();
}

bool String::IsCharAt(u32 pos, UniChar c) const
{
    if (Text().isEmpty())
        return false;
    // npos stands for the last unit, which exists because empty text has already returned.
    if (pos == npos)
        pos = GetLength() - 1;
    return pos < GetLength() && GetAt(pos) == c;
}

bool String::IsWhitespaceAt(u32 pos) const
{
    if (Text().isEmpty())
        return false;
    if (pos == npos)
        pos = GetLength() - 1;
    return pos < GetLength() && IsWhitespace(GetAt(pos));
}

// Quotation marks inside the text are not escaped.
String String::Quoted(const String& text)
{
    String quoted("\"");
    quoted += text;
    quoted += "\"";
    return quoted;
}

bool String::IsWhitespace(UniChar c)
{
    // Covers the tab and the Unicode space separators, among them the no-break space U+00A0. Line
    // ends are not included, so code that wants both uses IsWhitespaceOrLineEnd.
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool String::IsDigit(UniChar c)
{
    // True for decimal digits of any script, unlike IsAsciiDigit, which the number parsers use.
    return QChar::isDigit(c);
}

const UniChar* String::GetUTF16() const
{
    // A null platform string would allocate to hand out its terminator.
    if (Text().isEmpty())
        return u"";
    // The pointer belongs to this string and holds until the string is changed or destroyed.
    return reinterpret_cast<const UniChar*>(Text().utf16());
}

bool String::IsASCII() const
{
    const std::u16string_view units = ViewOf(Text());
    // Empty text counts as ASCII, since there is no unit to fail the test.
    return std::all_of(units.begin(), units.end(), [](UniChar c) { return c < 0x80; });
}

AString String::ToAString() const
{
    // One unit from 0x80 up empties the whole result; a caller that must tell this from empty text
    // has to ask IsASCII.
    if (Text().isEmpty() || !IsASCII())
        return AString();
    const u32 length = GetLength();
    AString result;
    result.Reserve(length, true);
    char* bytes = result.GetBuffer();
    for (u32 i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(GetAt(i));
    // The bytes went straight into the buffer, so the length is set separately once they are
    // written.
    result.SetLength(length);
    return result;
}

AString String::ToUTF8() const
{
    if (Text().isEmpty())
        return AString();
    return EncodeString(TextEncoding::UTF8, *this, 0, npos);
}

String String::SubString(u32 pos, u32 len) const
{
    const u32 length = GetLength();
    if (len == 0 || pos >= length)
        return String();
    // The whole text is returned as a copy that shares Qt's buffer, so no units are copied.
    if (pos == 0 && len >= length)
        return *this;
    String result;
    // Since pos is below the length here, length - pos cannot wrap, and a len of npos means the
    // rest of the text.
    result.Text() = Text().mid(pos, std::min(len, length - pos));
    return result;
}

bool String::EqualsNoCase(const String& other) const
{
    return CompareNoCase(other) == 0;
}

s32 String::CompareNoCase(const String& other) const
{
    return Sign(QString::compare(Text(), other.Text(), Qt::CaseInsensitive));
}

bool String::LessNoCase(const String& other) const
{
    return CompareNoCase(other) < 0;
}

s32 String::CompareNoCase(u32 pos, u32 len, const String& other) const
{
    // The range is clamped, so "abc" from 1 with a len of npos equals "BC", and a pos past the end
    // compares as empty text.
    return Sign(ClampedRange(Text(), pos, len).compare(QStringView(other.Text()), Qt::CaseInsensitive));
}

bool String::EqualsNoCase(u32 pos, u32 len, const String& other) const
{
    return CompareNoCase(pos, len, other) == 0;
}

s32 String::CompareNoCase(u32 pos, u32 len, const String& other, u32 pos2, u32 len2) const
{
    return CompareNoCase(pos, len, other.SubString(pos2, len2));
}

bool String::EqualsNoCase(u32 pos, u32 len, const String& other, u32 pos2, u32 len2) const
{
    return CompareNoCase(pos, len, other, pos2, len2) == 0;
}

bool String::StartsWith(const String& prefix) const
{
    return ViewOf(Text()).starts_with(ViewOf(prefix.Text()));
}

bool String::StartsWith(const UniChar* units, u32 count) const
{
    // Null units make an empty view, and a text starts with that whatever it holds, so the result
    // is true.
    return ViewOf(Text()).starts_with(ViewOf(units, count));
}

bool String::StartsWith(UniChar c) const
{
    return !Text().isEmpty() && GetAt(0) == c;
}

bool String::EndsWith(const UniChar* units, u32 count) const
{
    return ViewOf(Text()).ends_with(ViewOf(units, count));
}

bool String::EndsWith(UniChar c) const
{
    return !Text().isEmpty() && GetAt(GetLength() - 1) == c;
}

u32 String::Find(const String& s, u32 pos) const
{
    // Makes a search in empty text a miss, even when `s` is empty as well.
    if (pos >= GetLength())
        return npos;
    return ToPosition(Text().indexOf(s.Text(), pos));
}

u32 String::FindNoCase(const String& s, u32 pos) const
{
    if (pos >= GetLength())
        return npos;
    return ToPosition(Text().indexOf(s.Text(), pos, Qt::CaseInsensitive));
}

u32 String::Find(UniChar c, u32 pos) const
{
    if (pos >= GetLength())
        return npos;
    return ToPosition(Text().indexOf(QChar(c), pos));
}

u32 String::ReverseFind(const UniChar* units, u32 pos, u32 count) const
{
    const u32 length = GetLength();
    // Also keeps length - count below from wrapping. Null units are accepted with a count of 0, as
    // an empty pattern.
    if (count > length || (units == nullptr && count != 0))
        return npos;
    const std::u16string_view sought = ViewOf(units, count);
    const std::u16string_view all = ViewOf(Text());
    // The last start at which the pattern still fits is length - count. With seven units, a count
    // of 3 and a pos of npos, the walk goes from 4 down to 0. An empty pattern is found at once,
    // at min(pos, length).
    for (u32 start = std::min(pos, length - count) + 1; start-- > 0;)
    {
        if (all.substr(start, count) == sought)
            return start;
    }
    return npos;
}

u32 String::ReverseFind(UniChar c, u32 pos) const
{
    return FindLastOf(c, pos);
}

u32 String::FindFirstOf(const String& set, u32 pos) const
{
    if (set.IsEmpty() || pos >= GetLength())
        return npos;
    const std::u16string_view all = ViewOf(Text());
    const std::size_t found = all.find_first_of(ViewOf(set.Text()), pos);
    return found == std::u16string_view::npos ? npos : static_cast<u32>(found);
}

u32 String::FindLastOf(const String& set, u32 pos) const
{
    return LastOf(ViewOf(Text()), ViewOf(set.Text()), pos);
}

u32 String::FindLastOf(const UniChar* set, u32 pos, u32 count) const
{
    return LastOf(ViewOf(Text()), ViewOf(set, count), pos);
}

u32 String::FindLastOf(UniChar c, u32 pos) const
{
    // The view covers the parameter itself and serves as a set of one unit; it is not kept beyond
    // this call.
    return LastOf(ViewOf(Text()), std::u16string_view(&c, 1), pos);
}

u32 String::FindFirstNotOf(const String& set, u32 pos) const
{
    return FirstNotOf(ViewOf(Text()), ViewOf(set.Text()), pos);
}

u32 String::FindFirstNotOf(const UniChar* set, u32 pos, u32 count) const
{
    return FirstNotOf(ViewOf(Text()), ViewOf(set, count), pos);
}

u32 String::FindFirstNotOf(const UniChar* set, u32 pos) const
{
    return FirstNotOf(ViewOf(Text()), ViewOf(set), pos);
}

u32 String::FindLastNotOf(const String& set, u32 pos) const
{
    return LastNotOf(ViewOf(Text()), ViewOf(set.Text()), pos);
}

u32 String::FindLastNotOf(const UniChar* set, u32 pos, u32 count) const
{
    return LastNotOf(ViewOf(Text()), ViewOf(set, count), pos);
}

u32 String::FindLastNotOf(const UniChar* set, u32 pos) const
{
    return LastNotOf(ViewOf(Text()), ViewOf(set), pos);
}

String& String::Append(const String& s)
{
    Text().append(s.Text());
    return *this;
}

String& String::Append(const char* ascii)
{
    Text().append(AsciiToQString(ascii));
    return *this;
}

String& String::Append(const AString& ascii)
{
    Text().append(AsciiToQString(ascii));
    return *this;
}

String& String::Append(UniChar c)
{
    Text().append(QChar(c));
    return *this;
}

String& String::Append(char asciiChar)
{
    // One byte gives one unit, and bytes from 0x80 up become the replacement character, so UTF-8
    // sequences cannot be appended byte by byte.
    Text().append(AsciiToQChar(asciiChar));
    return *this;
}

String& String::Append(u32 count, UniChar c)
{
    if (count != 0)
        Text().append(QString(static_cast<qsizetype>(count), QChar(c)));
    return *this;
}

String& String::Insert(u32 pos, const String& s)
{
    // A pos past the end appends; without the clamp QString would first fill the gap with spaces.
    Text().insert(std::min(pos, GetLength()), s.Text());
    return *this;
}

String& String::Insert(u32 pos, u32 count, UniChar c)
{
    if (count != 0)
        Text().insert(std::min(pos, GetLength()), QString(static_cast<qsizetype>(count), QChar(c)));
    return *this;
}

String& String::Replace(u32 pos, u32 len, const String& with)
{
    const u32 length = GetLength();
    // At or past the end there is nothing to replace, so the new text is appended. Erase leaves
    // the string alone in that case.
    if (pos >= length)
        return Append(with);
    Text().replace(pos, std::min(len, length - pos), with.Text());
    return *this;
}

String& String::Erase(u32 pos, u32 len)
{
    const u32 length = GetLength();
    if (pos < length && len != 0)
        Text().remove(pos, std::min(len, length - pos));
    return *this;
}

String& String::ReplaceAll(const String& find, const String& with)
{
    // An empty pattern occurs everywhere; replacing it would be meaningless.
    if (!find.IsEmpty())
        Text().replace(find.Text(), with.Text(), Qt::CaseSensitive);
    return *this;
}

String& String::ReplaceAll(const String& find, u32 pos1, u32 len1, const String& with, u32 pos2, u32 len2)
{
    // Both pieces are separate Strings before anything is replaced, so `find` or `with` may be
    // this string. If the piece of `find` is empty, nothing changes.
    return ReplaceAll(find.SubString(pos1, len1), with.SubString(pos2, len2));
}

String& String::Trim()
{
    const std::u16string_view units = ViewOf(Text());
    u32 first = 0;
    u32 last = static_cast<u32>(units.size());
    // For a tab, a space, "ab", a space and a line feed, six units in all, first stops at 2 and
    // last at 4, which leaves the two units "ab".
    while (first < last && IsWhitespaceOrLineEnd(units[first]))
        ++first;
    while (last > first && IsWhitespaceOrLineEnd(units[last - 1]))
        --last;
    // Text of nothing but blanks ends with first equal to last, because the first loop stops
    // there. Text without blanks at its ends is left as it is, sparing a copy.
    if (first == last)
        Clear();
    else if (first != 0 || last != units.size())
        Text() = Text().mid(first, last - first);
    return *this;
}

String& String::TrimRight(const String& set)
{
    // For "1.500" and the set "0" the last other unit is at 2, so the text is cut to three units,
    // "1.5". An empty set removes nothing.
    const u32 last = FindLastNotOf(set);
    if (last == npos)
        Clear();
    else
        Text().truncate(last + 1);
    return *this;
}

String& String::ToLower()
{
    Text() = Text().toLower();
    return *this;
}

String& String::Append(u32 value)
{
    AppendDecimal(Text(), value);
    return *this;
}

String& String::Append(u16 value)
{
    AppendDecimal(Text(), value);
    return *this;
}

String& String::Append(u64 value)
{
    AppendDecimal(Text(), value);
    return *this;
}

String& String::Append(s32 value)
{
    AppendDecimal(Text(), value);
    return *this;
}

String& String::Append(s64 value)
{
    AppendDecimal(Text(), value);
    return *this;
}

String& String::Append(float value)
{
    // The test is on the magnitude, so -1e-6 is written as 0 without a sign. NaN compares false
    // and goes on to be written as NAN.
    if (std::fabs(value) < kSmallestWrittenFloat)
        return Append('0');
    // Nine significant digits are enough to tell two floats apart, so 30 let the value be read
    // back unchanged. 0.1f is written as 0.100000001490116119384765625.
    AppendGeneralFormat(Text(), static_cast<double>(value), 30);
    return *this;
}

String& String::Append(double value)
{
    if (std::fabs(value) < kSmallestWrittenDouble)
        return Append('0');
    AppendGeneralFormat(Text(), value, 60);
    return *this;
}

String& String::Append(bool value)
{
    // The conditional has type char, which selects the overload that appends one character.
    return Append(value ? '1' : '0');
}

bool String::ParseBool(bool& out, u32& pos) const
{
    // Empty text sets `out` to false; an unknown word leaves both `out` and `pos` untouched.
    if (Text().isEmpty())
    {
        out = false;
        return false;
    }
    struct Word
    {
        const char16_t* text;
        bool value;
    };
    static constexpr Word kWords[] = {{u"0", false},  {u"1", true},      {u"no", false},
                                      {u"yes", true}, {u"false", false}, {u"true", true}};
    for (const Word& word : kWords)
    {
        const String wordText(word.text);
        // Just the word's own length is compared and what follows is not looked at, so "10" reads
        // as true and leaves pos at 1.
        if (EqualsNoCase(pos, wordText.GetLength(), wordText))
        {
            out = word.value;
            pos += wordText.GetLength();
            return true;
        }
    }
    return false;
}

bool String::ParseUInt64(u64& out, u32& pos) const
{
    // Text before the first sign or digit is skipped: "id=42" gives 42 and leaves pos at 5.
    const u32 start = FindFirstOf(String(u"+-0123456789"), pos);
    if (start == npos)
        return false;
    const u32 length = GetLength();
    pos = start;
    const bool negative = GetAt(pos) == u'-';
    if (negative)
        ++pos;
    if (pos < length && GetAt(pos) == u'+')
        ++pos;
    if (pos >= length)
        return false;

    // Blanks and line ends may stand between the sign and the digits, so "+ 5" reads as 5.
    u32 digitsStart = pos;
    while (digitsStart < length && IsWhitespaceOrLineEnd(GetAt(digitsStart)))
        ++digitsStart;
    u32 digitsEnd = digitsStart;
    while (digitsEnd < length && IsAsciiDigit(GetAt(digitsEnd)))
        ++digitsEnd;
    // Without digits pos stays just behind the sign: "+x" fails with pos at 1.
    if (digitsEnd == digitsStart)
        return false;
    pos = digitsEnd;
    // A negative number is passed over as a whole before it is refused, so "-7,8" fails with pos
    // at 2 and the next call reads 8.
    if (negative)
        return false;

    // The largest u64 is 18446744073709551615, so 1844674407370955161 is the largest value that
    // can take one more digit, and that digit may be at most 5.
    constexpr u64 kLargestBeforeLastDigit = 0xFFFFFFFFFFFFFFFFull / 10;
    constexpr u64 kLargestLastDigit = 0xFFFFFFFFFFFFFFFFull % 10;
    u64 value = 0;
    for (u32 i = digitsStart; i < digitsEnd; ++i)
    {
        const u64 digit = GetAt(i) - u'0';
        // Tested before the multiplication, because u64 arithmetic wraps silently. On overflow pos
        // is already past the digits and `out` is unchanged.
        if (value > kLargestBeforeLastDigit ||
            (value == kLargestBeforeLastDigit && digit > kLargestLastDigit))
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

bool String::ParseUInt32(u32& out, u32& pos) const
{
    u64 value = 0;
    if (!ParseUInt64(value, pos) || value > 0xFFFFFFFFull)
        return false;
    out = static_cast<u32>(value);
    return true;
}

bool String::ParseUInt8(u8& out, u32& pos) const
{
    u64 value = 0;
    // 300 passes the 64-bit parse and fails here, with pos behind it and `out` untouched.
    if (!ParseUInt64(value, pos) || value > 0xFF)
        return false;
    out = static_cast<u8>(value);
    return true;
}

bool String::ParseFloat(float& out, u32& pos) const
{
    // The number has to begin at pos itself. Unlike ParseUInt64 nothing is skipped, so a leading
    // blank fails.
    if (pos >= GetLength())
        return false;
    // Kept per thread so that long numbers do not allocate each time.
    thread_local std::string number;
    number.clear();
    if (!ScanDecimalNumber(ScannedStringText(*this), pos, number))
        return false;
    return ConvertDecimalNumber(number, out, strtof_l);
}

bool ParseFloatASCII(const char* bytes, u32 length, float& out, u32& pos)
{
    // The bytes need no terminator, as the scan is bounded by `length` and the converter reads the
    // copy in `number`.
    if (pos >= length)
        return false;
    thread_local std::string number;
    number.clear();
    if (!ScanDecimalNumber(ScannedASCIIText(bytes, length), pos, number))
        return false;
    return ConvertDecimalNumber(number, out, strtof_l);
}

bool String::ParseDouble(double& out, u32& pos) const
{
    if (pos >= GetLength())
        return false;
    // Kept per thread so that long numbers do not allocate each time.
    thread_local std::string number;
    number.clear();
    if (!ScanDecimalNumber(ScannedStringText(*this), pos, number))
        return false;
    return ConvertDecimalNumber(number, out, strtod_l);
}

void String::Split(const String& separator, BasicArray<String>& out) const
{
    SplitAt(*this, ViewOf(Text()), ViewOf(separator.Text()), out);
}

void String::Split(UniChar separator, BasicArray<String>& out) const
{
    SplitAt(*this, ViewOf(Text()), std::u16string_view(&separator, 1), out);
}

String& String::Join(const String& separator, const BasicArray<String>& parts)
{
    // This string is emptied first, so neither the separator nor one of the parts may be this
    // string.
    Clear();
    for (u32 i = 0; i < parts.GetSize(); ++i)
    {
        if (i != 0)
            Text().append(separator.Text());
        Text().append(parts[i].Text());
    }
    return *this;
}

String& String::Join(UniChar separator, const BasicArray<String>& parts)
{
    return Join(String(1, separator), parts);
}

void String::SplitLines(BasicArray<String>& out) const
{
    String unified(*this);
    // The two-unit line ends must go before the lone carriage return; otherwise "a\r\nb" would
    // turn into "a\n\nb" and gain an empty line.
    unified.ReplaceAll(u"\n\r", u"\n");
    // Two line ends in a row, "\r\n\r\n", have become "\r\n\n" in the step above and turn into
    // "\n\n" here, so their number is kept.
    unified.ReplaceAll(u"\r\n", u"\n");
    unified.ReplaceAll(u"\r", u"\n");
    // Split's special cases apply: empty text gives no line, and a text that is a single line end
    // gives one empty line.
    unified.Split(kLineFeed, out);
}

String String::GetNextToken(u32* pos) const
{
    const u32 length = GetLength();
    u32 start = pos != nullptr ? *pos : 0;
    if (start >= length)
        return String();
    while (start < length && IsWhitespaceOrLineEnd(GetAt(start)))
        ++start;
    u32 end = start;
    while (end < length && !IsWhitespace(GetAt(end)))
        ++end;
    // Left at the blank that ended the token, which the next call skips: " ab cd" gives "ab" with
    // pos 3, then "cd" with pos 6. With a null pos the search starts at the beginning on each
    // call.
    if (pos != nullptr)
        *pos = end;
    return SubString(start, end - start);
}

String String::EscapeXML() const
{
    String escaped(*this);
    // The ampersand must go first, or it would escape those that the other replacements add and
    // "<" would end as "&amp;lt;".
    escaped.ReplaceAll(u"&", u"&amp;");
    escaped.ReplaceAll(u"<", u"&lt;");
    escaped.ReplaceAll(u">", u"&gt;");
    escaped.ReplaceAll(u"'", u"&apos;");
    escaped.ReplaceAll(u"\"", u"&quot;");
    return escaped;
}

} // namespace VARO
