#pragma once

// Shape builders in model units (stud pitch 0.8, plate 0.32, brick 0.96), y up, outward
// normals, counter-clockwise front faces. Shapes with an axis take any unit direction; a
// round shape's segment count is the number of sides around that axis.

#include "Base/Geometry/Vector2.h"
#include "BrickMesh/BrickMesh.h"

#include <functional>
#include <limits>

namespace VARO {

// The half space n . p <= offset.
struct ClipPlane
{
    Vector3 normal;
    float offset = 0.0f;
};

class MeshShapes
{
public:
    static constexpr float StudPitch = 0.8f;
    static constexpr float PlateHeight = 0.32f;
    static constexpr float BrickHeight = 0.96f;
    static constexpr float StudRadius = 0.24f;
    static constexpr float StudHeight = 0.17f;
    static constexpr float AxleWidth = 0.48f;
    static constexpr float AxleArmThickness = 0.18f;
    static constexpr u32 StudSegments = 16;
    // A pin hole: a little wider than a pin, so that a pin's polygon fits inside the hole's.
    static constexpr float PinHoleRadius = 0.245f;
    // Pieces of one part that would meet only along an edge, or on part of a face, reach this
    // far into each other: their surfaces then cross instead of four faces sharing one edge.
    static constexpr float PieceOverlap = 0.002f;

    // Half a unit of the exchange format: a moulded body's outer edges are this much off
    // square, so that neighbours of one colour show a groove where they meet.
    static constexpr float EdgeBevel = 0.02f;
    // How open a bevel between two bricks' faces is to light (see BrickMesh's normals).
    static constexpr float BevelOpenness = 0.55f;

    // A closed box.
    static BrickMesh MakeBox(const Vector3& min, const Vector3& max);

    // The shell of a brick: a box open at min.y, with side walls of wallThickness and a
    // top of topThickness. The underside is a cavity, reachable from below.
    static BrickMesh MakeHollowBox(const Vector3& min, const Vector3& max, float wallThickness,
                                   float topThickness);

    // A brick's body with its outer edges bevelled by bevel (the four upright edges and the four
    // round the top), as moulded bricks are: two bodies side by side then show a groove where
    // they meet. Hollow like MakeHollowBox when wallThickness is above zero, else closed. The
    // bounding box stays min to max.
    static BrickMesh MakeBevelledBox(const Vector3& min, const Vector3& max, float bevel, float wallThickness,
                                     float topThickness);

    // A closed cylinder whose base centre is baseCenter and which runs length along axis.
    static BrickMesh MakeCylinder(const Vector3& baseCenter, const Vector3& axis, float radius, float length,
                                  u32 segments = StudSegments);

    // A closed hollow cylinder: outer and inner walls joined by flat rings at both ends.
    static BrickMesh MakeTube(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                              float innerRadius, float length, u32 segments = StudSegments);

    // A round brick's shell: a cylinder open at its base with a wall and a closed top of
    // topThickness (a cup upside down when axis is +y).
    static BrickMesh MakeHollowCylinder(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                                        float innerRadius, float length, float topThickness,
                                        u32 segments = StudSegments);

    // A solid of revolution about axis from baseCenter: profile points are (radius, height
    // along axis), running round the section so that the solid lies on their left (outward
    // along the bottom, up the outside, inward over the top); a profile that starts and ends
    // on the axis closes. Corners turning less than 40 degrees are shaded round.
    static BrickMesh MakeRevolved(const Vector3& baseCenter, const Vector3& axis,
                                  const BasicArray<Vector2>& profile, u32 segments = StudSegments);

    // A closed solid standing on the y axis whose section at each level is a rounded
    // rectangle: the superellipse |x / halfX| ^ squareness + |z / halfZ| ^ squareness = 1
    // (2 an ellipse; larger, squarer). Levels are (y, halfX, halfZ), rising; the lowest and
    // the highest are closed flat. A crown longer than it is wide, a cap's top.
    static BrickMesh MakeRoundedLoft(const BasicArray<Vector3>& levels, float squareness, u32 segments = 32);

    // Part of a tube: the ring between innerRadius and outerRadius, length long along axis,
    // from fromAngle to toAngle (radians, from the axis rotation's x direction towards its z;
    // see GetAxisRotation), closed by flat ends. Open clips, rims, peaks.
    static BrickMesh MakeTubeSector(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                                    float innerRadius, float length, float fromAngle, float toAngle,
                                    u32 segments = StudSegments);

    // MakeTubeSector whose lower edge lies at startAt(angle) along axis from baseCenter instead
    // of at it, up to length: hair that hangs lower at the back than over the forehead.
    static BrickMesh MakeSkirt(const Vector3& baseCenter, const Vector3& axis, float outerRadius,
                               float innerRadius, float length, float fromAngle, float toAngle,
                               const std::function<float(float angle)>& startAt, u32 segments = StudSegments);

    // A worm's thread: a ridge winding round axis from baseCenter for length, turn after turn
    // pitch apart, from innerRadius (base halfBase wide along the axis) out to outerRadius
    // (crest halfCrest wide), closed by flat ends. segments is the number of steps a turn.
    // The thread winds left-handed about axis unless rightHanded.
    static BrickMesh MakeThread(const Vector3& baseCenter, const Vector3& axis, float innerRadius,
                                float outerRadius, float halfBase, float halfCrest, float pitch, float length,
                                u32 segments = 24, bool rightHanded = false);

    // A closed prism of + section (width across each arm pair, arms armThickness wide),
    // running length along axis from baseCenter. The arms lie along the two directions
    // perpendicular to axis that are closest to the model axes.
    static BrickMesh MakeCrossAxle(const Vector3& baseCenter, const Vector3& axis, float length,
                                   float width = AxleWidth, float armThickness = AxleArmThickness);

    // A closed sphere of rings x segments quads (poles as triangle fans).
    static BrickMesh MakeSphere(const Vector3& center, float radius, u32 segments = 16, u32 rings = 8);

    // A ball socket: a spherical shell (outer and inner radius) with the cap around
    // openingDirection removed; openingHalfAngle (radians, 0..pi) is the cap's half angle
    // measured from the centre. A closed surface: the opening's rim is a flat ring.
    static BrickMesh MakeSocket(const Vector3& center, const Vector3& openingDirection, float outerRadius,
                                float innerRadius, float openingHalfAngle, u32 segments = 16, u32 rings = 8);

    // A slope: the box min..max whose top falls at 45 degrees towards +z. The top is flat at
    // max.y from min.z until the slope starts, and the front face at max.z is lowHeight
    // high (measured from min.y). With wallThickness > 0 the part is hollow underneath
    // (open at min.y), the inner top following the outer one wallThickness below it.
    // Turn it with BrickMesh::Append for other directions.
    static BrickMesh MakeSlope(const Vector3& min, const Vector3& max, float lowHeight,
                               float wallThickness = 0.0f);

    // An inverted slope: the box min..max whose underside rises at 45 degrees towards +z.
    // The underside is flat at min.y from min.z until the slope starts, and the front face
    // at max.z is highThickness high (measured down from max.y). Closed.
    static BrickMesh MakeInvertedSlope(const Vector3& min, const Vector3& max, float highThickness);

    // A closed block from x0 to x1 between a bottom and a top outline in the z-y plane
    // (points as (z, y), ascending z, both spanning the same z range, top never below
    // bottom): slopes of any angle, curved slopes and arches.
    static BrickMesh MakeProfileBlock(float x0, float x1, const BasicArray<Vector2>& bottom,
                                      const BasicArray<Vector2>& top);

    // The block of MakeProfileBlock on a flat bottom at bottomY, hollow underneath: open at
    // the bottom inside walls of wallThickness, its cavity's ceiling topThickness below the
    // top outline (never lower than just above the bottom) and never above ceilingLimit.
    // Closed.
    static BrickMesh MakeHollowProfileBlock(float x0, float x1, float bottomY, const BasicArray<Vector2>& top,
                                            float wallThickness, float topThickness,
                                            float ceilingLimit = std::numeric_limits<float>::max());
    // The height of the cavity of MakeHollowProfileBlock at z.
    static float GetCavityCeiling(float bottomY, const BasicArray<Vector2>& top, float topThickness, float z);

    // The box min..max cut by every plane (the part of it on each plane's inner side): hip
    // and valley roofs, wedges. Closed; empty when nothing is left.
    static BrickMesh MakeClippedBox(const Vector3& min, const Vector3& max,
                                    const BasicArray<ClipPlane>& planes);
    // The same solid hollow underneath: open at min.y inside side walls of wallThickness,
    // its ceiling topThickness under every face that looks upwards. Closed.
    static BrickMesh MakeHollowClippedBox(const Vector3& min, const Vector3& max,
                                          const BasicArray<ClipPlane>& planes, float wallThickness,
                                          float topThickness);

    // A closed stud standing on the surface point (radius 0.24, height 0.17 along +y),
    // with flat caps.
    static BrickMesh MakeStud(const Vector3& surfacePoint, u32 segments = StudSegments);

    // A wheel: a thick closed tube around axis, centred at center and width long, whose
    // hole is a + section that an axle fits.
    static BrickMesh MakeWheel(const Vector3& center, const Vector3& axis, float outerRadius, float width,
                               u32 segments = 24);

    // A solid block min..max pierced along z by round holes of holeRadius whose centres lie
    // at height holeY, one at each of holeX. With roundedEnds, and where an end hole sits
    // half the block's height from its end at mid-height, that end is a half cylinder
    // around the hole (a studless beam); otherwise the ends are square. Closed.
    static BrickMesh MakeBlockWithHoles(const Vector3& min, const Vector3& max, float holeY,
                                        const BasicArray<float>& holeX, bool roundedEnds = false,
                                        float holeRadius = PinHoleRadius, u32 segments = StudSegments);

    // The rotation taking +y to the unit direction axis (identity for +y, a half turn
    // about x for -y); translation zero.
    static Matrix3D GetAxisRotation(const Vector3& axis);
};

} // namespace VARO
