#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

// Where an element of a primitive file sits: a turn by degrees about axis, then a move.
struct DesignFrame
{
    Vector3 axis{0.0f, 1.0f, 0.0f};
    float degrees = 0.0f;
    Vector3 translation;

    static DesignFrame At(const Vector3& translation);
    static DesignFrame Turned(const Vector3& axis, float degrees, const Vector3& translation);
    // A frame whose y axis (the main axis of line and point fields) runs along +x, -x or +z.
    static DesignFrame AlongX(const Vector3& translation);
    static DesignFrame AlongMinusX(const Vector3& translation);
    static DesignFrame AlongZ(const Vector3& translation);
};

struct DesignAttribute
{
    AString name;
    AString value;
};

// From where pictures of a design look at it: latitude and longitude in radians, as the
// palette's model control turns its eye (latitude below 0 looks from above, longitude 0
// from the front, +z).
struct DesignCamera
{
    static constexpr float DefaultLatitude = -0.80046701f;
    static constexpr float DefaultLongitude = 0.76566267f;

    float latitude = DefaultLatitude;
    float longitude = DefaultLongitude;

    bool IsDefault() const { return latitude == DefaultLatitude && longitude == DefaultLongitude; }
};

// One connectivity element ("Simple2DField", "Axel", "Hinge", ...) of a design.
struct DesignField
{
    AString element;
    DesignFrame frame;
    BasicArray<DesignAttribute> attributes;
    // The grid text of a "Custom2DField".
    AString text;

    DesignField& Set(const char* name, const AString& value);
    DesignField& Set(const char* name, u32 value);
    DesignField& Set(const char* name, float value);
};

struct DesignVolume
{
    static constexpr u32 Box = 0;
    static constexpr u32 Sphere = 1;

    u32 type = Box;
    // Box: half extents; sphere: the radius in x.
    Vector3 size;
    Vector3 center;
};

// One corner of a print's mesh; the image's top-left is texture point (0, 0).
struct DecorationVertex
{
    Vector3 position;
    Vector3 normal;
    Vector2 texturePoint;
};

// A printable surface. The image fills the quad corner, corner + edgeU, corner + edgeU +
// edgeV, corner + edgeV, facing along edgeU x edgeV, its left-right along edgeU; the print
// is that quad cast straight back onto the part, so it lies on round and bevelled faces
// as on flat ones.
struct DesignDecorationSurface
{
    Vector3 corner;
    Vector3 edgeU;
    Vector3 edgeV;
    // The part's faces under the quad, just off them; filled when the design is taken.
    BasicArray<DecorationVertex> vertices;
    BasicArray<u32> indices;
};

// One bone of a flexible part: its rest frame in the part, and its outline, volumes and
// fields in its own coordinates.
struct DesignBone
{
    DesignFrame frame;
    BoundingBox outline;
    BasicArray<DesignVolume> collision;
    BasicArray<DesignField> fields;
};

// Everything the library says about one brick design; the writer turns it into a
// primitive file and geometry files.
struct BrickDesign
{
    u32 designID = 0;
    AString name;
    // Other numbers that name the same design, separated by commas.
    AString aliases;
    // The palette heading the design is shown under (MainGroupTable).
    u32 mainGroup = 0;
    // The part without its studs, in its own coordinates.
    BoundingBox outline;
    BasicArray<DesignVolume> collision;
    BasicArray<DesignField> fields;
    BrickMesh mesh;
    BasicArray<DesignDecorationSurface> decorationSurfaces;
    // A flexible part's bones, two or more; a rigid part has none and keeps its volumes
    // and fields above.
    BasicArray<DesignBone> bones;
    // Mass per cubic unit of the outline; the play ball sets its own.
    float density = 1.0f;
    // Written only when it differs from the default that readers assume.
    DesignCamera camera;
    // Annotations beyond the name, aliases and main group (a wire part's "wireMarker").
    BasicArray<DesignAttribute> annotations;
};

} // namespace VARO
