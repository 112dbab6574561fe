#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "BrickDatabase/BrickDatabase.h"

namespace VARO {

// The wires of the brick database: multi-part designs whose "wire" annotation lists the
// part designs that belong together, and the frames that part designs give in their
// "wireMarker" annotation. Decoded once when made; each object has tables of its own.
class ConnectivityWorldLookupTables : public virtual Object
{
public:
    // Reads every design of the database, in ascending order.
    explicit ConnectivityWorldLookupTables(BrickDatabase* database);
    ~ConnectivityWorldLookupTables() override;

    virtual void ProcessBrick(const BrickDatabase::Brick* record);

    // The design IDs a wire design lists; null for a design that is no wire.
    const BasicArray<u32>* FindWire(u32 designID) const;
    // False, leaving out as it was, for a design without a marker.
    bool GetWireMarkerTransformation(u32 designID, Matrix3D& out) const;

    // The design IDs of a "wire" value, up to the first that is not a number above 0.
    static void ParseWire(const String& value, BasicArray<u32>& out);
    // The frame of a "wireMarker" value: yaw, pitch and roll in degrees, then the
    // translation, each number followed by one separator. False, with the index of the
    // first number that could not be read, when there are not six.
    static bool ParseWireMarker(const String& value, Matrix3D& out, u32& failedNumber);

private:
    void ReadWire(const BrickDatabase::Brick& record);
    void ReadWireMarker(u32 partDesignID);

    BrickDatabase* database;
    BasicMap<u32, BasicArray<u32>, Less<u32>> wires;
    BasicMap<u32, Matrix3D, Less<u32>> wireMarkers;
};

} // namespace VARO
