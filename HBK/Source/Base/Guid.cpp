/*
 * Makes, compares and converts 16-byte identifiers, with QUuid doing the generation, formatting
 * and parsing. The bytes pass to and from Qt in RFC 4122 order, so they run in the same order as
 * the digits of the text.
 */
#include "Base/Guid.h"

#include "Base/String.h"

#include <QByteArray>
#include <QStringView>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace VARO {

namespace {

constexpr u32 textLength = 36;

QUuid ToUuid(const u8 (&bytes)[16])
{
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

void StoreUuid(const QUuid& uuid, u8 (&bytes)[16])
{
    const QByteArray raw = uuid.toRfc4122();
    std::memcpy(bytes, raw.constData(), sizeof(bytes));
}

} // namespace

void Guid::Generate()
{
    QUuid uuid;
    while (uuid.isNull())
        uuid = QUuid::createUuid();
    StoreUuid(uuid, bytes);
}

bool Guid::IsNull() const
{
    return std::all_of(std::begin(bytes), std::end(bytes), [](u8 byte) { return byte == 0; });
}

void Guid::ToString(String& out) const
{
    out.Clear();
    if (IsNull())
        return;
    const QByteArray text = ToUuid(bytes).toByteArray(QUuid::WithoutBraces).toUpper();
    out.Assign(text.constData(), static_cast<u32>(text.size()));
}

bool Guid::operator==(const Guid& other) const
{
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

String& operator<<(String& text, const Guid& guid)
{
    ToString(guid, text);
    return text;
}

void ToString(const Guid& guid, String& out)
{
    // The member ToString clears its target, so a temporary is needed to keep what out already
    // holds.
    String text;
    guid.ToString(text);
    out.Append(text);
}

bool FromString(Guid& guid, const String& text, u32& pos)
{
    // Cleared first, so both failing returns leave the guid null.
    std::fill(std::begin(guid.bytes), std::end(guid.bytes), u8(0));
    // The first test keeps the unsigned subtraction from wrapping: with pos 40 and length 38 the
    // difference would be huge and pass as long enough.
    if (pos > text.GetLength() || text.GetLength() - pos < textLength)
        return false;
    const QStringView candidate(text.GetUTF16() + pos, textLength);
    const QUuid uuid = QUuid::fromString(candidate);
    if (uuid.isNull())
        return false;
    StoreUuid(uuid, guid.bytes);
    pos += textLength;
    return true;
}

} // namespace VARO
