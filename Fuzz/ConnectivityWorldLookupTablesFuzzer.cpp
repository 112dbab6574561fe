// The wire annotations of the brick database: a "wire" list of design IDs and a
// "wireMarker" frame, decoded from texts made of the input as the database's
// annotation values could hold them.

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/String.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

#include <cmath>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(ConnectivityWorldLookupTablesFuzzer)
{
    const String text = Fuzz::FuzzText::FromBytes(data, size, 4096);

    BasicArray<u32> wire;
    ConnectivityWorldLookupTables::ParseWire(text, wire);
    Fuzz::Check(wire.GetSize() <= text.GetLength(), "every listed design takes at least one character");
    for (u32 designID : wire)
        Fuzz::Check(designID != 0, "a wire lists no design 0");

    Matrix3D marker;
    u32 failedNumber = 0;
    if (ConnectivityWorldLookupTables::ParseWireMarker(text, marker, failedNumber))
    {
        const Vector3 across = Vector3(1.0f, 0.0f, 0.0f).GetRotated(marker);
        Fuzz::Check(!std::isfinite(across.GetLength()) || std::fabs(across.GetLength() - 1.0f) < 1e-3f,
                    "a marker frame turns without stretching");
        return;
    }
    Fuzz::Check(failedNumber < 6, "a refused marker names one of its six numbers");
}
