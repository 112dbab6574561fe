/*
 * Decodes the wire annotations of the brick database into two maps: from a wire design to the
 * designs it lists, and from a part design to its marker frame. The constructor sends each design
 * through ProcessBrick, which lets only multi-part designs with a wire key reach ReadWire and
 * ReadWireMarker. The later queries read the maps alone and do not go back to the database.
 */
#include "Connectivity/ConnectivityWorldLookupTables.h"

#include "Base/TraceHook.h"
#include "BrickDatabase/Primitive.h"

#include <numbers>

namespace VARO {

namespace {

// The first key in order that names a wire, whatever its letter case.
const String* FindWireValue(const BasicMap<String, String, Less<String>>& keyValues)
{
    const String wireKey("wire");
    for (const auto& [key, value] : keyValues)
    {
        if (key.EqualsNoCase(wireKey))
            return &value;
    }
    return nullptr;
}

// The marker's six numbers as the trace names them.
constexpr const char16_t* MarkerValueNames[6] = {u"yaw",           u"pitch",         u"roll",
                                                  u"translation.x", u"translation.y", u"translation.z"};

} // namespace

ConnectivityWorldLookupTables::ConnectivityWorldLookupTables(BrickDatabase* brickDatabase) : database(brickDatabase)
{
    BasicArray<u32> designIDs;
    database->GetDesignIDs(designIDs);
    // During construction this virtual call reaches this class's own ProcessBrick, even when a
    // derived class overrides it.
    for (u32 designID : designIDs)
        ProcessBrick(database->GetBrick(designID));
}

ConnectivityWorldLookupTables::~ConnectivityWorldLookupTables() = default;

void ConnectivityWorldLookupTables::ProcessBrick(const BrickDatabase::Brick* record)
{
    // Only designs of several parts are wires.
    if (!record || record->parts.GetSize() < 2)
        return;
    if (!FindWireValue(record->keyValues))
        return;
    ReadWire(*record);
    for (const BrickDatabase::Part& part : record->parts)
        ReadWireMarker(part.designID);
}

void ConnectivityWorldLookupTables::ReadWire(const BrickDatabase::Brick& record)
{
    // ProcessBrick has already found the key, which is why the result is dereferenced without a
    // test.
    ParseWire(*FindWireValue(record.keyValues), wires[record.designID]);
}

void ConnectivityWorldLookupTables::ParseWire(const String& value, BasicArray<u32>& out)
{
    u32 position = 0;
    u32 designID = 0;
    // The parse moves position past the number and the increment steps over one separator,
    // whatever character it is. "12,34,0,56" gives 12 and 34, because the zero ends the list.
    while (value.ParseUInt32(designID, position) && designID != 0)
    {
        out.Append(designID);
        ++position;
    }
}

bool ConnectivityWorldLookupTables::ParseWireMarker(const String& value, Matrix3D& out, u32& failedNumber)
{
    float numbers[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    u32 position = 0;
    for (u32 i = 0; i < 6; ++i)
    {
        // "90,0,0" fails at index 3, which the trace names translation.x. The frame is written
        // only after all six numbers are read, so a failure leaves out untouched.
        if (!value.ParseFloat(numbers[i], position))
        {
            failedNumber = i;
            return false;
        }
        ++position;
    }
    // Only the angles are scaled: 90 becomes about 1.5708 radians, while the translation is taken
    // as it stands.
    const float degrees = std::numbers::pi_v<float> / 180.0f;
    out.SetEulerRotation(numbers[0] * degrees, numbers[1] * degrees, numbers[2] * degrees);
    out.SetTranslation(Vector3(numbers[3], numbers[4], numbers[5]));
    return true;
}

void ConnectivityWorldLookupTables::ReadWireMarker(u32 partDesignID)
{
    const Primitive* primitive = database->GetPrimitive(partDesignID);
    if (!primitive)
        return;
    const String* found = primitive->GetAnnotations().Lookup(String("wireMarker"));
    if (!found)
        return;
    Matrix3D marker;
    u32 failedNumber = 0;
    if (ParseWireMarker(*found, marker, failedNumber))
    {
        // A part used by several wires is decoded once for each, and the later result replaces the
        // earlier one.
        wireMarkers[partDesignID] = marker;
        return;
    }
    // A marker that cannot be read is traced and stored nowhere; the remaining parts are still
    // processed.
    String message(u"Error decoding ");
    message += String(MarkerValueNames[failedNumber]);
    message += String(u" part wire marker for part: ");
    message.Append(partDesignID);
    message += String(u", data is '");
    message += *found;
    message += String(u"'");
    Trace(message);
}

const BasicArray<u32>* ConnectivityWorldLookupTables::FindWire(u32 designID) const
{
    return wires.Lookup(designID);
}

bool ConnectivityWorldLookupTables::GetWireMarkerTransformation(u32 designID, Matrix3D& out) const
{
    const Matrix3D* marker = wireMarkers.Lookup(designID);
    if (!marker)
        return false;
    out = *marker;
    return true;
}

} // namespace VARO
