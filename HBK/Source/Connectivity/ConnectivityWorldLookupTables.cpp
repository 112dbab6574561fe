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

// Yaw, pitch and roll in degrees, then the translation; each number is followed by one
// separator character.
constexpr const char16_t* MarkerValueNames[6] = {u"yaw",           u"pitch",         u"roll",
                                                  u"translation.x", u"translation.y", u"translation.z"};

} // namespace

ConnectivityWorldLookupTables::ConnectivityWorldLookupTables(BrickDatabase* brickDatabase) : database(brickDatabase)
{
    BasicArray<u32> designIDs;
    database->GetDesignIDs(designIDs);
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
    const String& value = *FindWireValue(record.keyValues);
    BasicArray<u32>& parts = wires[record.designID];
    u32 position = 0;
    u32 designID = 0;
    while (value.ParseUInt32(designID, position) && designID != 0)
    {
        parts.Append(designID);
        ++position;
    }
}

void ConnectivityWorldLookupTables::ReadWireMarker(u32 partDesignID)
{
    const Primitive* primitive = database->GetPrimitive(partDesignID);
    if (!primitive)
        return;
    const String* found = primitive->GetAnnotations().Lookup(String("wireMarker"));
    if (!found)
        return;
    const String& value = *found;
    float numbers[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    u32 position = 0;
    for (u32 i = 0; i < 6; ++i)
    {
        if (!value.ParseFloat(numbers[i], position))
        {
            String message(u"Error decoding ");
            message += String(MarkerValueNames[i]);
            message += String(u" part wire marker for part: ");
            message.Append(partDesignID);
            message += String(u", data is '");
            message += value;
            message += String(u"'");
            Trace(message);
            return;
        }
        ++position;
    }
    const float degrees = std::numbers::pi_v<float> / 180.0f;
    Matrix3D marker;
    marker.SetEulerRotation(numbers[0] * degrees, numbers[1] * degrees, numbers[2] * degrees);
    marker.SetTranslation(Vector3(numbers[3], numbers[4], numbers[5]));
    wireMarkers[partDesignID] = marker;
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
