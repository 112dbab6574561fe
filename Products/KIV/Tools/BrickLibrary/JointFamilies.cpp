#include "BrickLibrary/JointFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MechanicalShapes.h"
#include "BrickMesh/MeshShapes.h"
#include "BrickMesh/SkeletonShapes.h"
#include "BrickMesh/UndersideShapes.h"
#include "BrickMesh/WheelShapes.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ModelIO/LDrawUnits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <tuple>

namespace VARO {

namespace {

using B = DesignBuilder;

const Vector3 UpOfJointFamilies(0.0f, 1.0f, 0.0f);
const Vector3 AxisXJointFamilies(1.0f, 0.0f, 0.0f);
const Vector3 AxisZ(0.0f, 0.0f, 1.0f);
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float QuarterTurn = Pi * 0.5f;

// Hinge pairs: the even half carries the turning limits.
constexpr u32 SwivelHingeBase = 2;
constexpr u32 SwivelHingeTop = 3;
constexpr u32 BrickHingeBase = 4;
constexpr u32 BrickHingeTop = 5;
constexpr u32 SwivelBrickBase = 6;
constexpr u32 SwivelBrickTop = 7;
constexpr u32 TurntableBase = 8;
constexpr u32 TurntableTop = 9;
constexpr u32 FingerHingeThree = 10;
constexpr u32 FingerHingeTwo = 11;
constexpr u32 LeverBase = 12;
constexpr u32 LeverStick = 13;
constexpr u32 SteeringColumn = 16;
constexpr u32 SteeringWheel = 17;
constexpr u32 DoorFrameHinge = 18;
constexpr u32 DoorHinge = 19;
// Ball joints: the ball is even, its socket odd. A regular pair, below the flexible
// elements' range, so that the hinge tool turns them; the plates' own volumes limit the
// swing.
constexpr u32 JointBall = 2;
constexpr u32 JointSocket = 3;
// The rail of a rail plate is even, the groove that rides it odd.
constexpr u32 DoorRail = 2;
constexpr u32 DoorRailGroove = 3;
// Telescopic parts: the rod is even, the cylinder it slides in odd.
constexpr u32 TelescopeRod = 0;
constexpr u32 TelescopeCylinder = 1;
// Line types of bars and the clips that hold them, which let a bar turn and slide.
constexpr u32 BarType = 14;
constexpr u32 ClipType = 15;
// Fixed pairs: a tyre on its wheel (the tyre may sit at any turn about the axle), a pane
// in its frame.
constexpr u32 WheelRim = 40;
constexpr u32 TyreInside = 41;
constexpr u32 FrameSlot = 42;
constexpr u32 PaneEdge = 43;
constexpr u32 SmallWheelRim = 44;
constexpr u32 SmallTyreInside = 45;
constexpr u32 AxisYOnlyJointFamilies = ConnectionFieldFixed::AxisYOnly;
constexpr u32 BothAxesJointFamilies = ConnectionFieldFixed::BothAxes;

constexpr float BarRadius = 0.16f;
// Plates hollow underneath, where the studs of the part below go in.
constexpr float PlateWall = 0.12f;
constexpr float PlateTop = 0.1f;

// A swivel's two halves turn about a vertical pivot at the corner where they meet, each
// with a round lug about the pivot: the base's in the lower half of the height, the top's
// in the upper half, each hidden in the other's body while the swivel is straight. The
// base lies at +x, -z of its pivot, the top at +x, +z of its own; the top swings out
// towards -x, through all but the last few degrees of half a turn, to lie beside the base.
constexpr float SwivelLug = 0.32f;
constexpr float SwivelHalfTurn = Pi - 0.05f;

// A half's body, hollow underneath; its collision leaves room for the other half's lug.
void AddSwivelBody(B& builder, const Vector3& min, const Vector3& max)
{
    builder.AddMesh(MeshShapes::MakeBevelledBox(min, max, MeshShapes::EdgeBevel, PlateWall, PlateTop));
    builder.ExtendOutline(min, max);
}

// The base's body: one stud wide along z from its pivot, height tall.
void AddSwivelBase(B& builder, float height, float cavityHeight)
{
    const Vector3 pivot(-0.4f, 0.0f, 0.8f);
    const float middle = height * 0.5f;
    AddSwivelBody(builder, Vector3(-0.4f, 0.0f, -0.8f), Vector3(0.4f, height, 0.8f));
    builder.AddMesh(MeshShapes::MakeCylinder(pivot, UpOfJointFamilies, SwivelLug, middle, 24));
    builder.ExtendOutline(pivot - Vector3(SwivelLug, 0.0f, 0.0f), pivot + Vector3(0.0f, middle, SwivelLug));
    // The body clear of the top's lug, which turns in the upper half round the pivot, and
    // the lug under it.
    const float notch = SwivelLug + 0.02f;
    const float top = height - 0.04f;
    builder.AddExactCollisionBox(Vector3(-0.38f, 0.04f, -0.78f), Vector3(0.38f, top, 0.78f - notch));
    builder.AddExactCollisionBox(Vector3(-0.38f + notch, 0.04f, 0.0f), Vector3(0.38f, top, 0.78f));
    builder.AddExactCollisionBox(Vector3(pivot.x - 0.22f, 0.04f, pivot.z - 0.22f),
                                 Vector3(pivot.x + 0.22f, middle - 0.02f, pivot.z + 0.22f));
    builder.AddStuds(-0.4f, height, -0.8f, 1, 2);
    builder.AddBottom(-0.4f, 0.0f, -0.8f, 1, 2, cavityHeight);
}

// The top's body, placed by its pivot at the bottom of the part.
void AddSwivelTop(B& builder, float height, float cavityHeight)
{
    const float middle = height * 0.5f;
    AddSwivelBody(builder, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.8f, height, 1.6f));
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(0.0f, middle, 0.0f), UpOfJointFamilies, SwivelLug, middle, 24));
    builder.ExtendOutline(Vector3(-SwivelLug, middle, -SwivelLug), Vector3(0.0f, height, 0.0f));
    // The body clear of the base's lug in the lower half, and the lug over it.
    const float notch = SwivelLug + 0.02f;
    const float top = height - 0.04f;
    builder.AddExactCollisionBox(Vector3(0.02f, 0.04f, notch), Vector3(0.78f, top, 1.58f));
    builder.AddExactCollisionBox(Vector3(notch, 0.04f, 0.02f), Vector3(0.78f, top, notch));
    builder.AddExactCollisionBox(Vector3(-0.22f, middle + 0.02f, -0.22f), Vector3(0.22f, top, 0.22f));
    builder.AddStuds(0.0f, height, 0.0f, 1, 2);
    builder.AddBottom(0.0f, 0.0f, 0.0f, 1, 2, cavityHeight);
}

// Swivel plates and bricks 1x4: two 1x2 plates or bricks.
void AddSwivels(BrickCatalog& catalog)
{
    const struct
    {
        u32 base;
        const char* baseName;
        u32 top;
        const char* topName;
        float height;
        float cavityHeight;
        u32 baseType;
        u32 topType;
    } swivels[] = {{2429, "Hinge Plate 1x4 Swivel Base", 2430, "Hinge Plate 1x4 Swivel Top", B::PlateHeight,
                    0.0f, SwivelHingeBase, SwivelHingeTop},
                   {3831, "Hinge Brick 1x4 Swivel Base", 3830, "Hinge Brick 1x4 Swivel Top", B::BrickHeight,
                    B::BrickHeight - 0.1f, SwivelBrickBase, SwivelBrickTop}};
    for (const auto& swivel : swivels)
    {
        const float middle = swivel.height * 0.5f;
        {
            B builder(swivel.base, swivel.baseName);
            AddSwivelBase(builder, swivel.height, swivel.cavityHeight);
            builder.AddLimitedHinge(swivel.baseType, DesignFrame::At(Vector3(-0.4f, middle, 0.8f)), 0.0f,
                                    SwivelHalfTurn, -SwivelHalfTurn, 0.0f);
            catalog.Add(builder);
        }
        {
            B builder(swivel.top, swivel.topName);
            AddSwivelTop(builder, swivel.height, swivel.cavityHeight);
            builder.AddHinge(swivel.topType, DesignFrame::At(Vector3(0.0f, middle, 0.0f)));
            catalog.Add(builder);
        }
    }
}

// Points of the upper or lower half of a round of radius about the pivot, from -across to
// across, in a cross-section across the hinge: (across, up).
BasicArray<Vector2> RoundAboutPivot(float pivotY, float radius, float across, bool above)
{
    BasicArray<Vector2> points;
    const u32 steps = 10;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float a = -across + 2.0f * across * static_cast<float>(k) / steps;
        const float height = std::sqrt(std::max(radius * radius - a * a, 0.0f));
        points.Append(Vector2(a, above ? pivotY + height : pivotY - height));
    }
    return points;
}

// A block along z from z0 to z1 whose cross-section across it, (x, y), lies between the
// outlines bottom and top; MakeProfileBlock builds it along x and it is turned a quarter.
void AddAcrossProfile(B& builder, float z0, float z1, const BasicArray<Vector2>& bottom,
                      const BasicArray<Vector2>& top)
{
    Matrix3D alongZ;
    alongZ.SetRotationY(-QuarterTurn);
    builder.AddMesh(MeshShapes::MakeProfileBlock(z0, z1, bottom, top), alongZ);
}

// Hinge brick 1x2: a low base whose cheeks at the ends hold the top plate's pins 0.56 above
// its bottom, and a thin plate with a fin along the middle and a tab at each end under it,
// which turn between the cheeks. The fin's notch turns round the base's post. Everything of
// the base above its rim stays inside the round the plate's underside sweeps about the pin,
// so that the plate folds down a quarter turn to either side.
void AddHingeBrick(BrickCatalog& catalog)
{
    const float pivotY = 0.56f;
    const float sweep = 0.32f;
    const float rim = 0.16f;
    const float floorTop = pivotY - 0.24f;
    const float cheek = 0.64f;
    const float pin = 0.16f;
    const float post = 0.08f;
    {
        B builder(3937, "Hinge Brick 1x2 Base");
        const BasicArray<Vector2> floor = {Vector2(-0.4f, rim),         Vector2(-sweep - 0.01f, rim),
                                           Vector2(-sweep, floorTop),   Vector2(sweep, floorTop),
                                           Vector2(sweep + 0.01f, rim), Vector2(0.4f, rim)};
        Matrix3D alongZ;
        alongZ.SetRotationY(-QuarterTurn);
        const float topThickness = 0.1f;
        builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-0.8f, 0.8f, 0.0f, floor, 0.12f, topThickness),
                        alongZ);
        builder.AddBottom(-0.4f, 0.0f, -0.8f, 1, 2, floorTop - topThickness);
        // Each cheek rises round the pivot, with a slot down its top as far as the pin in it.
        const float slot = 0.06f;
        const float slotBottom = pivotY + pin - 0.02f;
        const float below = floorTop - 0.02f;
        BasicArray<Vector2> cheekTop = {Vector2(-sweep, pivotY)};
        for (const Vector2& point : RoundAboutPivot(pivotY, sweep, sweep, true))
            if (point.x > -sweep && point.x < -slot)
                cheekTop.Append(point);
        const float slotEdge = pivotY + std::sqrt(sweep * sweep - slot * slot);
        cheekTop.Append(Vector2(-slot, slotEdge));
        cheekTop.Append(Vector2(-slot + 0.005f, slotBottom));
        cheekTop.Append(Vector2(slot - 0.005f, slotBottom));
        cheekTop.Append(Vector2(slot, slotEdge));
        for (const Vector2& point : RoundAboutPivot(pivotY, sweep, sweep, true))
            if (point.x > slot && point.x < sweep)
                cheekTop.Append(point);
        cheekTop.Append(Vector2(sweep, pivotY));
        const BasicArray<Vector2> cheekBottom = {Vector2(-sweep, below), Vector2(sweep, below)};
        AddAcrossProfile(builder, -0.8f, -cheek, cheekBottom, cheekTop);
        AddAcrossProfile(builder, cheek, 0.8f, cheekBottom, cheekTop);
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-post, below, -post), Vector3(post, pivotY, post)));
        // Pieces that meet overlap a little, so that no two share an edge.
        const float overlap = 0.002f;
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, pivotY, overlap - post), AxisZ, post,
                                                 2.0f * (post - overlap)));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -0.8f), Vector3(0.4f, slotEdge, 0.8f));
        // The collision of the low body the plate folds down beside.
        const float inner = 0.6f;
        const float endHeight = 0.3f;
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, -inner), Vector3(0.4f, 0.4f, inner));
        for (const float side : {-1.0f, 1.0f})
            builder.AddCollisionBox(Vector3(-0.4f, 0.0f, side > 0 ? inner : -0.8f),
                                    Vector3(0.4f, endHeight, side > 0 ? 0.8f : -inner));
        builder.AddLimitedHinge(BrickHingeBase, DesignFrame::AlongZ(Vector3(0.0f, pivotY, 0.0f)),
                                -QuarterTurn, QuarterTurn, -QuarterTurn, QuarterTurn);
        catalog.Add(builder);
    }
    {
        // Placed by its pivot.
        B builder(3938, "Hinge Brick 1x2 Top Plate");
        const float top = B::BrickHeight - pivotY;
        const float underside = sweep;
        const float fin = 0.08f;
        const float tab = 0.24f;
        const float tabEnd = 0.56f;
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, underside, -0.8f), Vector3(0.4f, top, 0.8f)));
        const float join = underside + 0.01f;
        const BasicArray<Vector2> finTop = {Vector2(-fin, join), Vector2(fin, join)};
        const BasicArray<Vector2> finBottom = RoundAboutPivot(0.0f, tab, fin, false);
        // Pieces that meet overlap a little, so that no two share an edge.
        const float overlap = 0.005f;
        AddAcrossProfile(builder, -tabEnd - overlap, -post, finBottom, finTop);
        AddAcrossProfile(builder, post, tabEnd + overlap, finBottom, finTop);
        const BasicArray<Vector2> notchBottom = {Vector2(-fin, post), Vector2(fin, post)};
        AddAcrossProfile(builder, -post - overlap, post + overlap, notchBottom, finTop);
        const BasicArray<Vector2> tabTop = {Vector2(-tab, join), Vector2(tab, join)};
        BasicArray<Vector2> tabBottom = RoundAboutPivot(0.0f, tab, tab, false);
        AddAcrossProfile(builder, -cheek, -tabEnd, tabBottom, tabTop);
        AddAcrossProfile(builder, tabEnd, cheek, tabBottom, tabTop);
        for (const float end : {-0.8f, cheek - overlap})
            builder.AddMesh(
                MeshShapes::MakeCylinder(Vector3(0.0f, 0.0f, end), AxisZ, pin, 0.8f - cheek + overlap));
        builder.ExtendOutline(Vector3(-0.4f, -tab, -0.8f), Vector3(0.4f, top, 0.8f));
        builder.AddExactCollisionBox(Vector3(-0.18f, 0.14f, -0.78f), Vector3(0.18f, top - 0.04f, 0.78f));
        builder.AddStuds(-0.4f, top, -0.8f, 1, 2);
        builder.AddHinge(BrickHingeTop, DesignFrame::AlongZ(Vector3()));
        catalog.Add(builder);
    }
}

// Hinge plates 1x2 with fingers on the end: three fingers on one, two on the other, which
// meet on an axis across the end, half a plate up and 0.4 beyond it, so that the plates'
// ends stay that far apart. Each plate's collision stops short of the axis so the pair
// folds a quarter turn either way.
void AddFingerHinges(BrickCatalog& catalog)
{
    const float half = B::PlateHeight * 0.5f;
    const float pivotZ = 1.2f;
    const struct
    {
        u32 designID;
        const char* name;
        u32 type;
        u32 fingers;
    } plates[] = {{4275, "Hinge Plate 1x2 with 3 Fingers", FingerHingeThree, 3},
                  {4276, "Hinge Plate 1x2 with 2 Fingers", FingerHingeTwo, 2}};
    for (const auto& plate : plates)
    {
        B builder(plate.designID, plate.name);
        builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-0.4f, 0.0f, -0.8f),
                                                  Vector3(0.4f, B::PlateHeight, 0.8f), PlateWall, PlateTop));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -0.8f), Vector3(0.4f, B::PlateHeight, pivotZ + half));
        // Five fingers' widths across the plate: two-finger plates fill the gaps of
        // three-finger ones once turned round.
        const float width = 0.8f / 5.0f;
        for (u32 i = 0; i < plate.fingers; ++i)
        {
            const float x = -0.4f + width * 2.0f * i + (plate.fingers == 2 ? width : 0.0f);
            builder.AddMesh(
                MeshShapes::MakeCylinder(Vector3(x, half, pivotZ), AxisXJointFamilies, half, width));
            builder.AddMesh(MeshShapes::MakeBox(Vector3(x, 0.04f, 0.8f), Vector3(x + width, 0.28f, pivotZ)));
        }
        builder.AddExactCollisionBox(Vector3(-0.38f, 0.04f, -0.78f), Vector3(0.38f, 0.28f, 0.78f));
        builder.AddStuds(-0.4f, B::PlateHeight, -0.8f, 1, 2);
        builder.AddBottom(-0.4f, 0.0f, -0.8f, 1, 2, 0.0f);
        const DesignFrame axis = DesignFrame::AlongX(Vector3(0.0f, half, pivotZ));
        if (plate.type % 2 == 0)
            builder.AddLimitedHinge(plate.type, axis, -QuarterTurn, QuarterTurn, -QuarterTurn, QuarterTurn);
        else
            builder.AddHinge(plate.type, axis);
        catalog.Add(builder);
    }
}

// A square frame, half wide about the y axis from bottom to top, round a round hole of
// radius: the corner of each step round the hole joins the square's edge where the same
// direction meets it, so that the square's corners fall on steps at 45 degrees. Closed.
BrickMesh MakeSquareRimRoundHole(float half, float radius, float bottom, float top, u32 segments)
{
    BrickMesh mesh;
    auto inner = [&](u32 k, float y) {
        const float angle = 2.0f * Pi * static_cast<float>(k % segments) / static_cast<float>(segments);
        return Vector3(radius * std::cos(angle), y, radius * std::sin(angle));
    };
    auto outer = [&](u32 k, float y) {
        const float angle = 2.0f * Pi * static_cast<float>(k % segments) / static_cast<float>(segments);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float reach = half / std::max(std::abs(c), std::abs(s));
        return Vector3(reach * c, y, reach * s);
    };
    for (u32 k = 0; k < segments; ++k)
    {
        mesh.AddFlatQuad(inner(k, top), inner(k + 1, top), outer(k + 1, top), outer(k, top));
        mesh.AddFlatQuad(inner(k, bottom), outer(k, bottom), outer(k + 1, bottom), inner(k + 1, bottom));
        mesh.AddFlatQuad(outer(k, bottom), outer(k, top), outer(k + 1, top), outer(k + 1, bottom));
        // The hole's wall, shaded round: its normals point in towards the axis.
        const Vector3 a = inner(k, bottom);
        const Vector3 b = inner(k + 1, bottom);
        const Vector3 na(-a.x / radius, 0.0f, -a.z / radius);
        const Vector3 nb(-b.x / radius, 0.0f, -b.z / radius);
        const u32 first = mesh.AddVertex(a, na);
        mesh.AddVertex(b, nb);
        mesh.AddVertex(inner(k + 1, top), nb);
        mesh.AddVertex(inner(k, top), na);
        mesh.AddQuad(first, first + 1, first + 2, first + 3);
    }
    return mesh;
}

// A prism standing on bottom over a convex outline (x, z), counter-clockwise seen from
// above, cut off at the top by the plane y = top + rise z. Closed.
BrickMesh MakeSlopedPrism(const BasicArray<Vector2>& outline, float bottom, float top, float rise)
{
    BrickMesh mesh;
    const u32 count = outline.GetSize();
    auto low = [&](u32 k) { return Vector3(outline[k % count].x, bottom, outline[k % count].y); };
    auto high = [&](u32 k) {
        const Vector2& point = outline[k % count];
        return Vector3(point.x, top + rise * point.y, point.y);
    };
    for (u32 k = 0; k < count; ++k)
        mesh.AddFlatQuad(low(k), low(k + 1), high(k + 1), high(k));
    for (u32 k = 1; k + 1 < count; ++k)
    {
        mesh.AddFlatTriangle(high(0), high(k), high(k + 1));
        mesh.AddFlatTriangle(low(0), low(k + 1), low(k));
    }
    return mesh;
}

// Turntable 2x2: a base plate and a round top that turns on it all the way round.
void AddTurntable(BrickCatalog& catalog)
{
    {
        // A plate whose upper part is a square rim round a round well that the top turns in.
        // The well is as deep as the room underneath leaves: studs below reach up under its
        // floor.
        B builder(3680, "Turntable 2x2 Base");
        const float cavity = MeshShapes::StudHeight + 0.005f;
        const float floor = cavity + 0.015f;
        const float wellRadius = 0.7f;
        // Square edged, as the rim over it, so that no groove runs round at the well's floor.
        builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, floor, 0.8f),
                                                  PlateWall, floor - cavity));
        builder.AddMesh(
            MakeSquareRimRoundHole(0.8f, wellRadius, floor - MeshShapes::PieceOverlap, B::PlateHeight, 32));
        builder.ExtendOutline(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, B::PlateHeight, 0.8f));
        // The top's disc turns in the well: the collision keeps to the floor under it and
        // the rim round it.
        builder.AddCollisionBox(Vector3(-0.8f, 0.0f, -0.8f), Vector3(0.8f, floor, 0.8f));
        for (const float side : {-1.0f, 1.0f})
        {
            builder.AddExactCollisionBox(Vector3(side > 0.0f ? wellRadius + 0.02f : -0.78f, floor, -0.78f),
                                         Vector3(side > 0.0f ? 0.78f : -wellRadius - 0.02f, 0.3f, 0.78f));
            builder.AddExactCollisionBox(Vector3(-0.78f, floor, side > 0.0f ? wellRadius + 0.02f : -0.78f),
                                         Vector3(0.78f, 0.3f, side > 0.0f ? 0.78f : -wellRadius - 0.02f));
        }
        builder.AddBottom(-0.8f, 0.0f, -0.8f, 2, 2, cavity);
        builder.AddLimitedHinge(TurntableBase, DesignFrame::At(Vector3(0.0f, B::PlateHeight, 0.0f)), -Pi, Pi,
                                -Pi, Pi);
        catalog.Add(builder);
    }
    {
        // Placed by the middle of its top, which turns level with the base's: the disc sits
        // in the base's well, its snap ring down through the well's floor.
        B builder(3679, "Turntable 2x2 Top");
        const float radius = 0.7f;
        const float disc = 0.16f;
        builder.AddMesh(UndersideShapes::MakeTurntableTop(radius, disc));
        builder.ExtendOutline(Vector3(-radius, -2.0f * disc, -radius), Vector3(radius, 0.0f, radius));
        builder.AddExactCollisionBox(Vector3(-0.47f, 0.02f - disc, -0.47f), Vector3(0.47f, -0.03f, 0.47f));
        builder.AddStuds(-0.8f, 0.0f, -0.8f, 2, 2);
        builder.AddHinge(TurntableTop, DesignFrame::At(Vector3()));
        catalog.Add(builder);
    }
}

// Plates with ball joints and sockets. Balls stand off the middle of a long side or off an
// end; sockets have a box of their own behind the ball's place.
void AddBallJoints(BrickCatalog& catalog)
{
    const float ballRadius = 0.32f;
    const float jointY = B::PlateHeight * 0.5f;
    const float reach = 0.4f;
    // The socket is a band round the ball as wide as the ball, flattened top and bottom and
    // open towards the ball's stalk; its middle stands as far off the edge as a ball's.
    const float cupRadius = ballRadius;
    const float cupInside = ballRadius - 0.06f;
    const float cupHalfHeight = 0.254f;
    const float cupOpening = 0.9f;
    const float socketReach = reach;
    // A ball on a stalk, standing off the edge at edge along direction.
    auto addBall = [&](B& builder, const Vector3& edge, const Vector3& direction) {
        const Vector3 center = edge + direction * reach;
        builder.AddMesh(MeshShapes::MakeCylinder(edge, direction, 0.12f, reach));
        builder.AddMesh(MeshShapes::MakeSphere(center, ballRadius));
        builder.ExtendOutline(center - Vector3(ballRadius, ballRadius, ballRadius),
                              center + Vector3(ballRadius, ballRadius, ballRadius));
        builder.AddCollisionSphere(center, ballRadius - 0.04f);
        builder.AddBall(JointBall, center);
    };
    auto addSocket = [&](B& builder, const Vector3& center, const Vector3& opening) {
        const float stalk = socketReach - cupInside + 2.0f * MeshShapes::PieceOverlap;
        builder.AddMesh(MeshShapes::MakeCylinder(center - opening * (socketReach + MeshShapes::PieceOverlap),
                                                 opening, 0.16f, stalk));
        // Angles about y run from x towards z.
        const float facing = std::atan2(opening.z, opening.x);
        const BrickMesh socket = MeshShapes::MakeTubeSector(
            center - Vector3(0.0f, cupHalfHeight, 0.0f), UpOfJointFamilies, cupRadius, cupInside,
            2.0f * cupHalfHeight, facing + cupOpening, facing + 2.0f * Pi - cupOpening, 24);
        builder.AddMesh(socket);
        const BoundingBox box = socket.GetBoundingBox();
        builder.ExtendOutline(box.min, box.max);
        // The back of the cup, clear of the ball.
        const Vector3 back = center - opening * (ballRadius + 0.04f);
        const Vector3 along(std::fabs(opening.x), std::fabs(opening.y), std::fabs(opening.z));
        const Vector3 extent = Vector3(0.24f, 0.24f, 0.24f) - along * 0.2f;
        builder.AddExactCollisionBox(back - extent, back + extent);
        builder.AddBall(JointSocket, center);
    };
    {
        B builder(14417, "Plate 1x2 with Ball Joint on Side");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addBall(builder, Vector3(0.4f, jointY, 0.0f), AxisXJointFamilies);
        catalog.Add(builder);
    }
    {
        B builder(14418, "Plate 1x2 with Ball Socket");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addSocket(builder, Vector3(0.0f, jointY, 0.8f + socketReach), AxisZ);
        catalog.Add(builder);
    }
    {
        B builder(14419, "Plate 1x2 with Ball Joint and Ball Socket");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addBall(builder, Vector3(0.0f, jointY, 0.8f), AxisZ);
        addSocket(builder, Vector3(0.0f, jointY, -0.8f - socketReach), -AxisZ);
        catalog.Add(builder);
    }
    {
        B builder(14704, "Plate 1x2 with Ball Socket on Side");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addSocket(builder, Vector3(0.4f + socketReach, jointY, 0.0f), AxisXJointFamilies);
        catalog.Add(builder);
    }
}

// Plates with a door rail: the rail's lip stands on one long side at the top and reaches
// 0.36 past it. A brick with a groove along the foot of one side sits beside the plate
// with the lip in its groove and slides along it.
void AddRails(BrickCatalog& catalog)
{
    const float lipOut = 0.36f;
    const float lipBottom = B::PlateHeight - 0.1f;
    const float railX = 0.4f + lipOut * 0.5f;
    const struct
    {
        u32 designID;
        const char* name;
        u32 units;
    } rails[] = {{32028, "Plate 1x2 with Door Rail", 2}, {4510, "Plate 1x8 with Door Rail", 8}};
    for (const auto& rail : rails)
    {
        B builder(rail.designID, rail.name);
        const float z = B::GridStep * rail.units;
        builder.AddStandardBody(1, rail.units, B::PlateHeight, true);
        const Vector3 lipMin(0.4f - MeshShapes::PieceOverlap, lipBottom, -z);
        const Vector3 lipMax(0.4f + lipOut, B::PlateHeight, z);
        builder.AddMesh(MeshShapes::MakeBox(lipMin, lipMax));
        builder.ExtendOutline(lipMin, lipMax);
        // Rails run along their -z axis, from the front end.
        builder.AddRail(DoorRail, 2.0f * z, DesignFrame::At(Vector3(railX, lipBottom, z)));
        catalog.Add(builder);
    }
    B builder(2653, "Brick 1x4 with Groove");
    const float z = 1.6f;
    const float grooveTop = B::PlateHeight + 0.02f;
    // Under the groove's ceiling the brick is open towards the groove, with a wall on the
    // other side and at both ends: studs of the part below go in there.
    const float ceiling = 0.2f;
    const float in = MeshShapes::PieceOverlap;
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, grooveTop, -z), Vector3(0.4f, B::BrickHeight, z)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.04f, ceiling, -z), Vector3(0.4f, grooveTop + in, z)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(0.4f - PlateWall, 0.0f, -z), Vector3(0.4f, ceiling + in, z)));
    for (const float end : {-z, z - PlateWall})
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.04f, 0.0f, end),
                                            Vector3(0.4f - PlateWall + in, ceiling + in, end + PlateWall)));
    builder.ExtendOutline(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, B::BrickHeight, z));
    builder.AddExactCollisionBox(Vector3(-0.02f, ceiling + 0.02f, -z + 0.02f),
                                 Vector3(0.38f, grooveTop, z - 0.02f));
    builder.AddExactCollisionBox(Vector3(0.4f - PlateWall, 0.04f, -z + 0.02f),
                                 Vector3(0.38f, ceiling, z - 0.02f));
    builder.AddExactCollisionBox(Vector3(-0.38f, grooveTop, -z + 0.02f), Vector3(0.38f, 0.92f, z - 0.02f));
    builder.AddStuds(-0.4f, B::BrickHeight, -z, 1, 4);
    builder.AddBottom(-0.4f, 0.0f, -z, 1, 4, ceiling);
    // The groove's line lies where the lip of a rail plate beside the brick runs.
    builder.AddRail(DoorRailGroove, 2.0f * z, DesignFrame::At(Vector3(railX - 0.8f, lipBottom, z)));
    catalog.Add(builder);
}

// Shock absorber 6.5L: a cylinder and the rod that slides in it, each with a pin hole at
// its outer end; fully extended the holes stand 5.2 apart. Both stand along y, placed by
// the middle of their pin hole.
void AddShockAbsorber(BrickCatalog& catalog)
{
    const float eye = 0.4f;
    const float tube = 1.92f;
    const float rod = 2.8f;
    // The rod's tip may travel from 0.8 up the cylinder to 2.08: its hole then stands 4.0
    // to 5.28 from the cylinder's.
    const float lowestTip = 0.8f;
    const float travel = 1.28f;
    {
        B builder(4255, "Shock Absorber 6.5L Cylinder");
        builder.AddBodyWithHolesAlongX(Vector3(-0.4f, -eye, -0.4f), Vector3(0.4f, eye, 0.4f), 0.0f, {0.0f},
                                       true);
        builder.AddPinHoleAlongX(Vector3(), B::StudPitch);
        builder.AddRingCollisionAlongX(Vector3(), B::StudPitch, 0.4f);
        builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, eye, 0.0f), UpOfJointFamilies, 0.3f, 0.2f, tube));
        builder.ExtendOutline(Vector3(-0.3f, eye, -0.3f), Vector3(0.3f, eye + tube, 0.3f));
        builder.AddSlider(TelescopeCylinder, travel, DesignFrame::At(Vector3(0.0f, lowestTip, 0.0f)), true,
                          false);
        catalog.Add(builder);
    }
    {
        B builder(731, "Shock Absorber 6.5L Piston Rod");
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(0.0f, -rod - eye, 0.0f), UpOfJointFamilies, 0.12f, rod));
        builder.ExtendOutline(Vector3(-0.12f, -rod - eye, -0.12f), Vector3(0.12f, -eye, 0.12f));
        builder.AddExactCollisionBox(Vector3(-0.1f, -rod - eye, -0.1f), Vector3(0.1f, -eye - 0.02f, 0.1f));
        builder.AddBodyWithHolesAlongX(Vector3(-0.4f, -eye, -0.4f), Vector3(0.4f, eye, 0.4f), 0.0f, {0.0f},
                                       true);
        builder.AddPinHoleAlongX(Vector3(), B::StudPitch);
        builder.AddRingCollisionAlongX(Vector3(), B::StudPitch, 0.4f);
        // The spring winds round the rod from the eye to its tip, outside the cylinder it
        // slides into, so it has no collision.
        builder.AddMesh(MeshShapes::MakeThread(Vector3(0.0f, -rod - eye, 0.0f), UpOfJointFamilies, 0.31f,
                                               0.39f, 0.04f, 0.04f, 0.24f, rod, 16));
        builder.ExtendOutline(Vector3(-0.38f, -rod - eye, -0.38f), Vector3(0.38f, -eye, 0.38f));
        builder.AddSlider(TelescopeRod, rod, DesignFrame::At(Vector3(0.0f, -rod - eye, 0.0f)), false, false);
        catalog.Add(builder);
    }
}

// A tyre's body round x: the running surface at radius, shoulders rounding down to the
// sidewalls, which reach in to the rim at inside.
BrickMesh MakeTyreBody(float radius, float inside, float halfWidth, u32 segments)
{
    const float round = std::min(0.2f, (radius - inside) * 0.5f);
    BasicArray<Vector2> outline;
    outline.Append(Vector2(inside, -halfWidth));
    for (u32 k = 0; k <= 4; ++k)
    {
        const float angle = QuarterTurn * static_cast<float>(k) / 4.0f;
        outline.Append(
            Vector2(radius - round + round * std::sin(angle), -halfWidth + round - round * std::cos(angle)));
    }
    for (u32 k = 0; k <= 4; ++k)
    {
        const float angle = QuarterTurn * static_cast<float>(k) / 4.0f;
        outline.Append(
            Vector2(radius - round + round * std::cos(angle), halfWidth - round + round * std::sin(angle)));
    }
    outline.Append(Vector2(inside, halfWidth));
    outline.Append(Vector2(inside, -halfWidth));
    return MeshShapes::MakeRevolved(Vector3(), AxisXJointFamilies, outline, segments);
}

// A profile in LDraw units (radius, along the axis) in ours.
BasicArray<Vector2> ProfileFromLDrawUnits(std::initializer_list<Vector2> points)
{
    BasicArray<Vector2> profile;
    for (const Vector2& point : points)
        profile.Append(point * LDrawUnits::ModelUnitsPerLDU);
    return profile;
}

// The small wheel: a rim with a flange either side of a drum, open through between the rim
// and the hub but for two webs that join them above and below, each waisted by a round
// notch either side.
void AddSmallWheel(BrickCatalog& catalog)
{
    B builder(3482, "Wheel with Axle Hole");
    const float radius = 0.88f;
    const float rimHalf = 0.36f;
    const float hubRadius = 0.36f;
    const float width = 0.8f;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), AxisXJointFamilies,
                                             ProfileFromLDrawUnits({{15.0f, -9.0f},
                                                                    {22.0f, -9.0f},
                                                                    {22.0f, -6.0f},
                                                                    {20.0f, -5.333f},
                                                                    {19.0f, -5.0f},
                                                                    {19.0f, 5.0f},
                                                                    {20.0f, 5.333f},
                                                                    {22.0f, 6.0f},
                                                                    {22.0f, 9.0f},
                                                                    {15.0f, 9.0f},
                                                                    {15.0f, -9.0f}}),
                                             32));
    builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisXJointFamilies, hubRadius, width, 24));
    // The web above the hub as (z, y): from inside the hub out into the rim, between the
    // notches either side, round about (5.54, 10.45) with a radius of 3.
    const float notchAngles[] = {56.0f, 90.0f, 120.0f, 150.0f, 180.0f};
    BasicArray<Vector2> left;
    for (const float angle : notchAngles)
    {
        const float turn = angle * Pi / 180.0f;
        left.Append(Vector2(-5.54f - 3.0f * std::cos(turn), 10.45f + 3.0f * std::sin(turn)) *
                    LDrawUnits::ModelUnitsPerLDU);
    }
    left.Append(Vector2(-2.4f, 8.6f) * LDrawUnits::ModelUnitsPerLDU);
    BasicArray<Vector2> bottom = left;
    for (u32 k = left.GetSize(); k-- > 0;)
        bottom.Append(Vector2(-left[k].x, left[k].y));
    BasicArray<Vector2> top;
    const float webTop = 15.4f * LDrawUnits::ModelUnitsPerLDU;
    for (const Vector2& point : bottom)
        top.Append(Vector2(point.x, std::sqrt(webTop * webTop - point.x * point.x)));
    // An LDraw unit thinner than the rim either side: its ends reach into the rim, and ends
    // in the rim's own end planes would fight it for depth there.
    const float webHalf = rimHalf - LDrawUnits::ModelUnitsPerLDU;
    const BrickMesh web = MeshShapes::MakeProfileBlock(-webHalf, webHalf, bottom, top);
    builder.AddMesh(web);
    Matrix3D below;
    below.SetRotationX(Pi);
    builder.AddMesh(web, below);
    builder.ExtendOutline(Vector3(-0.5f * width, -radius, -radius), Vector3(0.5f * width, radius, radius));
    builder.AddRingCollisionAlongX(Vector3(), width, radius);
    builder.AddAxleHoleAlongX(Vector3(), width);
    catalog.Add(builder);
}

// The belt wheel: a rim with a vee round it for the belt, on a thin web with six round
// windows, round a hub that stands out of the web either side.
void AddBeltWheel(BrickCatalog& catalog)
{
    B builder(4185, "Wedge Belt Wheel");
    const float radius = 1.2f;
    const float width = 0.4f;
    const float hubRadius = 0.325f;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), AxisXJointFamilies,
                                             ProfileFromLDrawUnits({{24.375f, -3.0f},
                                                                    {26.25f, -4.375f},
                                                                    {30.0f, -4.375f},
                                                                    {30.0f, -3.25f},
                                                                    {27.5f, -1.625f},
                                                                    {27.5f, 1.625f},
                                                                    {30.0f, 3.25f},
                                                                    {30.0f, 4.375f},
                                                                    {26.25f, 4.375f},
                                                                    {24.375f, 3.0f},
                                                                    {24.375f, -3.0f}}),
                                             48));
    builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisXJointFamilies, hubRadius, width, 24));
    // The web: a ring round the hub inside the windows, and spokes between them out to the
    // rim, a little thinner than the rim's inside so that no faces meet on its edges.
    const float web = 0.118f;
    const float windowsInside = 0.56f;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(-web, 0.0f, 0.0f), AxisXJointFamilies, windowsInside,
                                         hubRadius - 0.02f, 2.0f * web, 48));
    const BrickMesh spoke =
        MeshShapes::MakeBox(Vector3(-web, windowsInside - 0.02f, -0.14f), Vector3(web, 0.985f, 0.14f));
    for (u32 k = 0; k < 6; ++k)
    {
        Matrix3D turn;
        turn.SetRotationX(2.0f * Pi * (static_cast<float>(k) + 0.5f) / 6.0f);
        builder.AddMesh(spoke, turn);
    }
    builder.ExtendOutline(Vector3(-0.5f * width, -radius, -radius), Vector3(0.5f * width, radius, radius));
    builder.AddRingCollisionAlongX(Vector3(), width, radius);
    builder.AddAxleHoleAlongX(Vector3(), width);
    catalog.Add(builder);
}

// Wheels turn with their axle: an axle hole along x through the hub. A tyre sits on a
// wheel by a fixed pair at their common middle, free to sit at any turn.
void AddWheels(BrickCatalog& catalog)
{
    AddSmallWheel(catalog);
    AddBeltWheel(catalog);
    {
        // A deep drum with ribs either side of its well, its spokes set back behind a dish.
        B builder(56145, "Wheel 30.4x20 with Axle Hole");
        const float radius = 1.52f;
        const float half = 1.0f;
        builder.AddMesh(WheelShapes::MakeDrumWheel());
        builder.ExtendOutline(Vector3(-half, -radius, -radius), Vector3(half, radius, radius));
        // The ring's boxes make a square whose corners stay inside the rim, clear of the
        // tyre at every turn.
        builder.AddRingCollisionAlongX(Vector3(), 2.0f * half, radius * 0.7f);
        builder.AddAxleHoleAlongX(Vector3(), 2.0f * half);
        builder.AddFixed(WheelRim, AxisYOnlyJointFamilies, DesignFrame::AlongX(Vector3()));
        catalog.Add(builder);
    }
    {
        // A solid wheel with flanges round its rim and its hub recessed in front.
        B builder(55982, "Wheel 18x14 with Axle Hole");
        const float radius = 0.84f;
        const float width = 1.48f;
        builder.AddMesh(WheelShapes::MakeFlangedWheel());
        builder.ExtendOutline(Vector3(-0.5f * width, -radius, -radius),
                              Vector3(0.5f * width, radius, radius));
        builder.AddRingCollisionAlongX(Vector3(), width, radius);
        builder.AddAxleHoleAlongX(Vector3(), width);
        catalog.Add(builder);
    }
    {
        // A small wheel that snaps onto a pin: a hub between two flanges that keep the
        // tyre on.
        B builder(4624, "Wheel 8x6 with Pin Hole");
        const float radius = 0.4f;
        const float width = 0.64f;
        const float flange = 0.08f;
        builder.AddMesh(MeshShapes::MakeTube(Vector3(-width * 0.5f, 0.0f, 0.0f), AxisXJointFamilies,
                                             radius - 0.06f, MeshShapes::PinHoleRadius, width, 24));
        for (const float start : {-0.5f * width, 0.5f * width - flange})
            builder.AddMesh(MeshShapes::MakeTube(Vector3(start, 0.0f, 0.0f), AxisXJointFamilies, radius,
                                                 radius - 0.1f, flange, 24));
        builder.ExtendOutline(Vector3(-width * 0.5f, -radius, -radius),
                              Vector3(width * 0.5f, radius, radius));
        builder.AddPinHoleAlongX(Vector3(), width);
        builder.AddFixed(SmallWheelRim, AxisYOnlyJointFamilies, DesignFrame::AlongX(Vector3()));
        builder.AddExactCollisionBox(Vector3(-0.2f, 0.28f, -0.1f), Vector3(0.2f, 0.38f, 0.1f));
        catalog.Add(builder);
    }
    // A tyre holds on its wheel by a fixed pair at their common middle; four blocks of tread
    // round the rim, clear of the wheel inside, keep other parts out.
    const auto fitTyre = [&catalog](B& builder, float outerRadius, float innerRadius, float width,
                                    u32 fixedType) {
        const float x = width * 0.5f;
        builder.ExtendOutline(Vector3(-x, -outerRadius, -outerRadius), Vector3(x, outerRadius, outerRadius));
        const float inner = innerRadius + 0.02f;
        const float outer = outerRadius - 0.02f;
        const float side = inner * 0.7f;
        builder.AddExactCollisionBox(Vector3(-x + 0.02f, inner, -side), Vector3(x - 0.02f, outer, side));
        builder.AddExactCollisionBox(Vector3(-x + 0.02f, -outer, -side), Vector3(x - 0.02f, -inner, side));
        builder.AddExactCollisionBox(Vector3(-x + 0.02f, -side, inner), Vector3(x - 0.02f, side, outer));
        builder.AddExactCollisionBox(Vector3(-x + 0.02f, -side, -outer), Vector3(x - 0.02f, side, -inner));
        builder.AddFixed(fixedType, AxisYOnlyJointFamilies, DesignFrame::AlongX(Vector3()));
        catalog.Add(builder);
    };
    {
        B builder(3641, "Tyre 8x6 Offset Tread");
        const float outerRadius = 0.72f;
        const float width = 0.64f;
        const u32 treadBlocks = 24;
        const float x = width * 0.5f;
        const float body = outerRadius - 0.06f;
        builder.AddMesh(MakeTyreBody(body, 0.4f, x, 32));
        // The tread: blocks across the running surface, clear of the shoulders.
        const BrickMesh block = MeshShapes::MakeBox(Vector3(-0.8f * x, body - 0.02f, -0.05f),
                                                    Vector3(0.8f * x, outerRadius, 0.05f));
        for (u32 k = 0; k < treadBlocks; ++k)
        {
            Matrix3D turn;
            turn.SetRotationX(2.0f * Pi * static_cast<float>(k) / static_cast<float>(treadBlocks));
            builder.AddMesh(block, turn);
        }
        fitTyre(builder, outerRadius, 0.4f, width, SmallTyreInside);
    }
    {
        B builder(44309, "Tyre 43.2x22");
        builder.AddMesh(WheelShapes::MakeBalloonTyre());
        fitTyre(builder, 2.16f, 1.52f, 2.16f, TyreInside);
    }
}

// Wheel holders: 2x2 plates with short pins along x on which the small wheel turns. The
// pins are thinner than a pin hole, as on the real parts; the pair of fields holds the
// wheel.
void AddWheelHolders(BrickCatalog& catalog)
{
    const float pinRadius = 0.16f;
    const float pinLength = 0.56f;
    {
        B builder(4600, "Plate 2x2 with Two Wheel Pins");
        builder.AddStandardBody(2, 2, B::PlateHeight, true);
        const float pinY = 0.08f;
        for (const float side : {-1.0f, 1.0f})
        {
            const Vector3 start(side * 0.8f, pinY, 0.0f);
            builder.AddMesh(
                MeshShapes::MakeCylinder(start, Vector3(side, 0.0f, 0.0f), pinRadius, pinLength, 16));
            builder.AddAxleField(B::PinType, pinLength,
                                 side > 0.0f ? DesignFrame::AlongX(start) : DesignFrame::AlongMinusX(start));
        }
        builder.ExtendOutline(Vector3(-0.8f - pinLength, pinY - pinRadius, -pinRadius),
                              Vector3(0.8f + pinLength, pinY + pinRadius, pinRadius));
        catalog.Add(builder);
    }
    {
        // One pin on +x, on a block under the plate.
        B builder(4488, "Plate 2x2 with One Wheel Pin");
        builder.AddStandardBody(2, 2, B::PlateHeight, true);
        const float pinY = -0.16f;
        const Vector3 blockMin(0.4f, -B::PlateHeight, -0.2f);
        const Vector3 blockMax(0.8f, 0.0f, 0.2f);
        // The block has no collision of its own, so that plates fit under both rows of the
        // plate as they do under the real part.
        builder.AddMesh(MeshShapes::MakeBox(blockMin, blockMax));
        builder.ExtendOutline(blockMin, blockMax);
        const Vector3 start(0.8f, pinY, 0.0f);
        builder.AddMesh(MeshShapes::MakeCylinder(start, AxisXJointFamilies, pinRadius, pinLength, 16));
        builder.AddAxleField(B::PinType, pinLength, DesignFrame::AlongX(start));
        builder.ExtendOutline(Vector3(0.8f, pinY - pinRadius, -pinRadius),
                              Vector3(0.8f + pinLength, pinY + pinRadius, pinRadius));
        catalog.Add(builder);
    }
    {
        // A 2x2 plate between two raised holders, each carrying a pin outwards; the
        // holders stand half a plate lower underneath than the plate's bottom, over it.
        B builder(6157, "Plate 2x2 with Two Wheel Pins Extended");
        builder.AddStandardBody(2, 2, B::PlateHeight, true);
        const float holderBottom = 0.24f;
        const float holderTop = 2.0f * B::PlateHeight;
        const float holderEnd = 1.28f;
        const float pinY = 0.44f;
        const float pinEnd = 1.76f;
        for (const float side : {-1.0f, 1.0f})
        {
            const Vector3 min(side > 0.0f ? 0.8f - MeshShapes::PieceOverlap : -holderEnd, holderBottom,
                              -0.8f);
            const Vector3 max(side > 0.0f ? holderEnd : -0.8f + MeshShapes::PieceOverlap, holderTop, 0.8f);
            builder.AddMesh(MeshShapes::MakeBevelledBox(min, max, MeshShapes::EdgeBevel, 0.0f, 0.0f));
            builder.AddCollisionBox(Vector3(side > 0.0f ? 0.8f : -holderEnd, holderBottom, -0.8f),
                                    Vector3(side > 0.0f ? holderEnd : -0.8f, holderTop, 0.8f));
            const Vector3 start(side * holderEnd, pinY, 0.0f);
            builder.AddMesh(MeshShapes::MakeCylinder(
                start - Vector3(side * MeshShapes::PieceOverlap, 0.0f, 0.0f), Vector3(side, 0.0f, 0.0f),
                pinRadius, pinEnd - holderEnd + MeshShapes::PieceOverlap, 16));
            builder.AddAxleField(B::PinType, pinEnd - holderEnd,
                                 side > 0.0f ? DesignFrame::AlongX(start) : DesignFrame::AlongMinusX(start));
        }
        builder.ExtendOutline(Vector3(-holderEnd, holderBottom, -0.8f), Vector3(holderEnd, holderTop, 0.8f));
        builder.ExtendOutline(Vector3(-pinEnd, pinY - pinRadius, -pinRadius),
                              Vector3(pinEnd, pinY + pinRadius, pinRadius));
        catalog.Add(builder);
    }
}

// The bar holder's clip as the real one, seen from the front (LDraw units, right half from
// the bottom of the hold up to the tip, y down): the hold round a bar's section, its inner
// sides straight up to the tips, and wings spreading out and down to 11 either side. A
// closed band from the tip on one side round the hold to the tip on the other, length long
// along z from frontZ.
BrickMesh MakeBarHolderClip(float frontZ, float length)
{
    const float hold[][2] = {{0.0f, 4.0f},  {0.69f, 3.94f}, {1.37f, 3.76f}, {2.0f, 3.46f}, {2.83f, 2.83f},
                             {3.46f, 2.0f}, {3.86f, 1.04f}, {4.0f, 0.0f},   {3.4f, -2.1f}, {3.4f, -3.5f},
                             {3.4f, -5.0f}, {3.4f, -6.2f},  {3.4f, -7.0f}};
    const float wing[][2] = {{0.0f, 7.0f},  {1.0f, 6.8f},  {6.2f, 6.0f}, {10.7f, 6.4f}, {11.0f, 6.0f},
                             {11.0f, 5.6f}, {10.6f, 3.4f}, {9.7f, 1.0f}, {8.5f, -1.4f}, {7.25f, -3.5f},
                             {6.0f, -5.2f}, {4.5f, -6.9f}, {3.8f, -7.3f}};
    const u32 half = static_cast<u32>(std::size(hold)) - 1;
    const float perUnit = LDrawUnits::ModelUnitsPerLDU;
    BasicArray<Vector3> inner;
    BasicArray<Vector3> outer;
    // From the tip at -x round the hold to the tip at +x.
    for (u32 k = 0; k <= 2 * half; ++k)
    {
        const u32 index = k < half ? half - k : k - half;
        const float side = k < half ? -1.0f : 1.0f;
        inner.Append(Vector3(side * hold[index][0] * perUnit, -hold[index][1] * perUnit, frontZ));
        outer.Append(Vector3(side * wing[index][0] * perUnit, -wing[index][1] * perUnit, frontZ));
    }
    const Vector3 along(0.0f, 0.0f, length);
    BrickMesh mesh;
    for (u32 k = 0; k < 2 * half; ++k)
    {
        const Vector3& i0 = inner[k];
        const Vector3& i1 = inner[k + 1];
        const Vector3& o0 = outer[k];
        const Vector3& o1 = outer[k + 1];
        mesh.AddFlatQuad(i0, i1, o1, o0);
        mesh.AddFlatQuad(i0 + along, o0 + along, o1 + along, i1 + along);
        mesh.AddFlatQuad(o0, o1, o1 + along, o0 + along);
        mesh.AddFlatQuad(i0, i0 + along, i1 + along, i1);
    }
    mesh.AddFlatQuad(inner[0], outer[0], outer[0] + along, inner[0] + along);
    const u32 last = 2 * half;
    mesh.AddFlatQuad(inner[last], inner[last] + along, outer[last] + along, outer[last]);
    return mesh;
}

// The thick U clip lying flat off the +z side of a 1x1 plate, as thick as the plate: it holds
// an upright bar round the back of its hole, and its prongs reach past the bar and close in
// to a mouth a little narrower than the bar, so that the bar snaps in from the front.
constexpr float FlatClipHoleZ = 0.8f;
constexpr float FlatClipTip = 0.96f;
constexpr float FlatClipHalfWidth = 0.30336f;

BrickMesh MakeFlatUClip(float height)
{
    // The right half (x, z) in LDraw units from the plate's face, from the prong's tip round
    // to the middle: the hole's side and the outside that faces it.
    const float hole = BarRadius * LDrawUnits::PerModelUnit;
    const float mouth = 3.696f;
    const float holeFromFace = (FlatClipHoleZ - 0.4f) * LDrawUnits::PerModelUnit;
    const float tipFromFace = (FlatClipTip - 0.4f) * LDrawUnits::PerModelUnit;
    const float outside = FlatClipHalfWidth * LDrawUnits::PerModelUnit;
    const float intoPlate = -MeshShapes::PieceOverlap * LDrawUnits::PerModelUnit;
    BasicArray<Vector2> inner{Vector2(mouth, tipFromFace), Vector2(mouth, holeFromFace + 1.531f)};
    const BasicArray<Vector2> outer{Vector2(outside, tipFromFace),
                                    Vector2(outside, holeFromFace + 1.531f),
                                    Vector2(outside, holeFromFace),
                                    Vector2(outside, holeFromFace - 1.0f),
                                    Vector2(7.2f, 7.5f),
                                    Vector2(6.5f, 6.0f),
                                    Vector2(5.4f, 4.5f),
                                    Vector2(4.75f, 3.0f),
                                    Vector2(4.75f, intoPlate),
                                    Vector2(0.0f, intoPlate)};
    // Round the back of the hole, a quarter turn from its side to its middle.
    constexpr u32 arcSteps = 7;
    for (u32 k = 0; k <= arcSteps; ++k)
    {
        const float angle = QuarterTurn * static_cast<float>(k) / arcSteps;
        inner.Append(Vector2(hole * std::cos(angle), holeFromFace - hole * std::sin(angle)));
    }
    BasicArray<Vector2> sideA;
    BasicArray<Vector2> sideB;
    const auto mirrored = [](const BasicArray<Vector2>& half, BasicArray<Vector2>& side) {
        for (u32 k = 0; k < half.GetSize(); ++k)
            side.Append(half[k]);
        for (u32 k = half.GetSize() - 1; k-- > 0;)
            side.Append(Vector2(-half[k].x, half[k].y));
    };
    mirrored(inner, sideA);
    mirrored(outer, sideB);
    for (Vector2& point : sideA)
        point = Vector2(point.x, 0.4f * LDrawUnits::PerModelUnit + point.y) * LDrawUnits::ModelUnitsPerLDU;
    for (Vector2& point : sideB)
        point = Vector2(point.x, 0.4f * LDrawUnits::PerModelUnit + point.y) * LDrawUnits::ModelUnitsPerLDU;
    // Drawn in the x-y plane and stood up: its y becomes our z, its depth our height.
    BrickMesh clip = SkeletonShapes::MakeBand(sideA, sideB, -height, 0.0f);
    Matrix3D standUp;
    standUp.SetRotationX(QuarterTurn);
    clip.Transform(standUp);
    return clip;
}

// Clips hold bars: the bar turns and slides in the clip, and an open clip grabs its bar from
// the side as well as along it. Clips stand off the +z side of a 1x1 plate, holding a bar
// upright (along y): the vertical clip lies flat at the plate's height, the horizontal one
// stands on a short neck.
void AddClipsAndBars(BrickCatalog& catalog)
{
    const float clipOuter = 0.24f;
    const float clipZ = 0.96f - clipOuter;
    const auto addNeck = [&](B& builder, float width) {
        builder.AddMesh(
            MeshShapes::MakeBox(Vector3(-0.5f * width, 0.0f, 0.4f - MeshShapes::PieceOverlap),
                                Vector3(0.5f * width, B::PlateHeight, clipZ - clipOuter + 0.02f)));
    };
    {
        B builder(4085, "Plate 1x1 with Clip Vertical");
        builder.AddStandardBody(1, 1, B::PlateHeight, true);
        builder.AddMesh(MakeFlatUClip(B::PlateHeight));
        builder.ExtendOutline(Vector3(-FlatClipHalfWidth, 0.0f, 0.4f),
                              Vector3(FlatClipHalfWidth, B::PlateHeight, FlatClipTip));
        builder.AddAxleField(ClipType, B::PlateHeight, DesignFrame::At(Vector3(0.0f, 0.0f, FlatClipHoleZ)))
            .Set("grabbing", 1u);
        catalog.Add(builder);
    }
    {
        // The upright clip is taller than the plate, a little below its bottom and up to
        // its stud's top.
        B builder(61252, "Plate 1x1 with Clip Horizontal");
        const float clipLength = 0.592f;
        builder.AddStandardBody(1, 1, B::PlateHeight, true);
        addNeck(builder, 2.0f * BarRadius);
        const float y0 = -0.056f;
        builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, y0, clipZ), UpOfJointFamilies, clipOuter,
                                             BarRadius, clipLength));
        builder.ExtendOutline(Vector3(-clipOuter, y0, 0.4f),
                              Vector3(clipOuter, y0 + clipLength, clipZ + clipOuter));
        builder.AddAxleField(ClipType, clipLength, DesignFrame::At(Vector3(0.0f, y0, clipZ)))
            .Set("grabbing", 1u);
        catalog.Add(builder);
    }
    {
        // A clip on the plate's end (+x) that holds a bar across, along z; the ring reaches
        // into the plate's end.
        B builder(63868, "Plate 1x2 with Clip on End");
        builder.AddStandardBody(2, 1, B::PlateHeight, true);
        const float outer = 0.296f;
        const float centerX = 0.8f + 0.264f;
        const float centerY = 0.24f;
        const float length = 0.32f;
        const Vector3 start(centerX, centerY, -0.5f * length);
        // The clip opens away from the plate, a little narrower than the bar it snaps round.
        const float gap = 0.45f;
        const BrickMesh ring =
            MeshShapes::MakeTubeSector(start, AxisZ, outer, BarRadius, length, gap, 2.0f * Pi - gap, 24);
        builder.AddMesh(ring);
        builder.ExtendOutline(Vector3(0.8f, centerY - outer, -0.5f * length),
                              Vector3(ring.GetBoundingBox().max.x, centerY + outer, 0.5f * length));
        builder.AddAxleField(ClipType, length, DesignFrame::AlongZ(start)).Set("grabbing", 1u);
        catalog.Add(builder);
    }
    {
        // A plate 1x1 with a thick ring off its +z side whose hole runs along x.
        B builder(4081, "Plate 1x1 with Clip Light");
        builder.AddStandardBody(1, 1, B::PlateHeight, true);
        const float outer = 0.32f;
        const Vector3 center(0.0f, 0.24f, 0.8f);
        const Vector3 start = center - AxisXJointFamilies * 0.4f;
        builder.AddMesh(MeshShapes::MakeTube(start, AxisXJointFamilies, outer, BarRadius, 0.8f));
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.3f, 0.04f, 0.4f - MeshShapes::PieceOverlap),
                                            Vector3(0.3f, 0.28f, center.z - outer + 0.04f)));
        builder.ExtendOutline(Vector3(-0.4f, center.y - outer, 0.4f),
                              Vector3(0.4f, center.y + outer, center.z + outer));
        builder.AddAxleField(ClipType, 0.8f, DesignFrame::AlongX(start));
        catalog.Add(builder);
    }
    {
        // A clip on top of a bar 1.5 long with a rounded end: the clip holds a bar along z
        // and its wings spread to either side; placed by the middle of the clip's hold.
        B builder(48729, "Bar Holder with Clip");
        const float length = 0.32f;
        const Vector3 clip(0.0f, 0.0f, -0.5f * length);
        builder.AddMesh(MakeBarHolderClip(-0.5f * length, length));
        // The bar reaches from inside the clip's bottom down to its rounded end.
        const float barTop = -0.256f;
        const float barEnd = -1.24f;
        const float endHeight = 0.08f;
        BasicArray<Vector2> bar;
        bar.Append(Vector2(0.0f, 0.0f));
        for (u32 k = 1; k <= 4; ++k)
        {
            const float angle = QuarterTurn * static_cast<float>(k) / 4.0f;
            bar.Append(Vector2(BarRadius * std::sin(angle), endHeight * (1.0f - std::cos(angle))));
        }
        bar.Append(Vector2(BarRadius, barTop - barEnd));
        bar.Append(Vector2(0.0f, barTop - barEnd));
        builder.AddMesh(MeshShapes::MakeRevolved(Vector3(0.0f, barEnd, 0.0f), UpOfJointFamilies, bar, 16));
        builder.ExtendOutline(Vector3(-0.44f, barEnd, -0.5f * length), Vector3(0.44f, 0.292f, 0.5f * length));
        builder.AddExactCollisionBox(Vector3(-0.1f, barEnd + 0.12f, -0.1f),
                                     Vector3(0.1f, barTop - 0.04f, 0.1f));
        builder.AddAxleField(ClipType, length, DesignFrame::AlongZ(clip)).Set("grabbing", 1u);
        // Nothing slides up the bar past the clip.
        builder.AddAxleField(BarType, barTop - 0.024f - barEnd, DesignFrame::At(Vector3(0.0f, barEnd, 0.0f)))
            .Set("endCapped", 1u);
        catalog.Add(builder);
    }
    {
        B builder(87994, "Bar 3L");
        const float length = 3.0f * B::StudPitch;
        const Vector3 start(-length * 0.5f, 0.0f, 0.0f);
        builder.AddMesh(MeshShapes::MakeCylinder(start, AxisXJointFamilies, BarRadius, length));
        builder.ExtendOutline(Vector3(start.x, -BarRadius, -BarRadius),
                              Vector3(-start.x, BarRadius, BarRadius));
        builder.AddExactCollisionBox(Vector3(start.x + 0.02f, -0.1f, -0.1f),
                                     Vector3(-start.x - 0.02f, 0.1f, 0.1f));
        builder.AddAxleField(BarType, length, DesignFrame::AlongX(start));
        catalog.Add(builder);
    }
}

// Plates 1x2 with a handle: a bar on two short arms, at the plate's mid-height, standing off
// its long side (-z) or its end (+x). Clips hold the bar between the arms.
void AddPlatesWithHandles(BrickCatalog& catalog)
{
    const float y = B::PlateHeight * 0.5f;
    const float arm = 0.16f;
    const float in = MeshShapes::PieceOverlap;
    const float barOut = 0.48f;
    // The second handle's arms stand at the plate's very ends.
    const struct
    {
        u32 designID;
        const char* name;
        float reach;
    } sideHandles[] = {{2540, "Plate 1x2 with Handle", 0.64f}, {48336, "Plate 1x2 with Handle Type 2", 0.8f}};
    for (const auto& handle : sideHandles)
    {
        B builder(handle.designID, handle.name);
        builder.AddStandardBody(2, 1, B::PlateHeight, true);
        const float barZ = -0.4f - barOut;
        const float reach = handle.reach;
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(-reach, y, barZ), AxisXJointFamilies, BarRadius, 2.0f * reach));
        for (const float x : {-reach, reach - arm})
            builder.AddMesh(
                MeshShapes::MakeBox(Vector3(x, y - 0.1f, barZ), Vector3(x + arm, y + 0.1f, -0.4f + in)));
        builder.ExtendOutline(Vector3(-reach, y - BarRadius, barZ - BarRadius),
                              Vector3(reach, y + BarRadius, -0.4f));
        const float grip = reach - arm;
        builder.AddExactCollisionBox(Vector3(-grip + 0.02f, y - 0.1f, barZ - 0.1f),
                                     Vector3(grip - 0.02f, y + 0.1f, barZ + 0.1f));
        builder.AddAxleField(BarType, 2.0f * grip, DesignFrame::AlongX(Vector3(-grip, y, barZ)));
        catalog.Add(builder);
    }
    {
        B builder(60478, "Plate 1x2 with Handle on End");
        builder.AddStandardBody(2, 1, B::PlateHeight, true);
        const float barX = 0.8f + barOut;
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(barX, y, -0.4f), AxisZ, BarRadius, 0.8f));
        for (const float z : {-0.4f, 0.4f - arm})
            builder.AddMesh(
                MeshShapes::MakeBox(Vector3(0.8f - in, y - 0.1f, z), Vector3(barX, y + 0.1f, z + arm)));
        builder.ExtendOutline(Vector3(0.8f, y - BarRadius, -0.4f),
                              Vector3(barX + BarRadius, y + BarRadius, 0.4f));
        const float grip = 0.4f - arm;
        builder.AddExactCollisionBox(Vector3(barX - 0.1f, y - 0.1f, -grip + 0.02f),
                                     Vector3(barX + 0.1f, y + 0.1f, grip - 0.02f));
        builder.AddAxleField(BarType, 2.0f * grip, DesignFrame::AlongZ(Vector3(barX, y, -grip)));
        catalog.Add(builder);
    }
    {
        // A bar at either end of the plate, running across it, low beside the plate and
        // reaching a stud beyond its -z side; a strip along each end carries its bar.
        B builder(3839, "Plate 1x2 with Handles");
        builder.AddStandardBody(2, 1, B::PlateHeight, true);
        const float low = 0.08f;
        const float barX = 1.04f;
        const float back = -1.2f;
        const float front = 0.4f;
        for (const float side : {-1.0f, 1.0f})
        {
            builder.AddMesh(
                MeshShapes::MakeCylinder(Vector3(side * barX, low, back), AxisZ, BarRadius, front - back));
            const float inner = side * (0.8f - in);
            const float outer = side * (barX - BarRadius + in);
            builder.AddMesh(MeshShapes::MakeBox(Vector3(std::min(inner, outer), low - 0.04f, -0.4f),
                                                Vector3(std::max(inner, outer), low + 0.04f, 0.4f)));
            // Beyond the plate a clip may take the bar.
            builder.AddExactCollisionBox(Vector3(side * barX - 0.1f, low - 0.1f, back + 0.02f),
                                         Vector3(side * barX + 0.1f, low + 0.1f, front - 0.02f));
            builder.AddAxleField(BarType, -0.4f - back, DesignFrame::AlongZ(Vector3(side * barX, low, back)));
        }
        builder.ExtendOutline(Vector3(-barX - BarRadius, low - BarRadius, back),
                              Vector3(barX + BarRadius, low + BarRadius, front));
        catalog.Add(builder);
    }
    {
        // A ladder hanging from the long side: two rails and four round rungs.
        B builder(4175, "Plate 1x2 with Ladder");
        builder.AddStandardBody(2, 1, B::PlateHeight, true);
        const float bottom = -1.6f;
        const float back = -0.4f;
        const float front = -0.72f;
        for (const float x : {-0.8f, 0.64f})
            builder.AddMesh(MeshShapes::MakeBox(Vector3(x, bottom, front),
                                                Vector3(x + 0.16f, B::PlateHeight, back + in)));
        for (const float rungY : {-1.4f, -1.0f, -0.6f, -0.2f})
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-0.64f - in, rungY, 0.5f * (front + back)),
                                                     AxisXJointFamilies, 0.08f, 1.28f + 2.0f * in));
        builder.ExtendOutline(Vector3(-0.8f, bottom, front), Vector3(0.8f, B::PlateHeight, back));
        builder.AddExactCollisionBox(Vector3(-0.78f, bottom + 0.04f, front + 0.02f),
                                     Vector3(0.78f, -0.04f, back - 0.02f));
        catalog.Add(builder);
    }
    {
        // A plate 1x1 with a C lying flat off its +z side, open away from the plate, that
        // holds an upright bar; it reaches a little below the plate and above its top.
        B builder(6019, "Plate 1x1 with Clip Horizontal");
        builder.AddStandardBody(1, 1, B::PlateHeight, true);
        const float outer = 0.32f;
        const float bottom = -0.08f;
        const float length = 0.64f;
        const Vector3 start(0.0f, bottom, 0.64f);
        // About y, angles run from +x towards +z: the C opens at +z.
        const float gap = 0.45f;
        const float away = 0.5f * Pi;
        const BrickMesh ring = MeshShapes::MakeTubeSector(start, UpOfJointFamilies, outer, BarRadius, length,
                                                          away + gap - 2.0f * Pi, away - gap, 24);
        builder.AddMesh(ring);
        builder.ExtendOutline(Vector3(-outer, bottom, 0.4f),
                              Vector3(outer, bottom + length, ring.GetBoundingBox().max.z));
        builder.AddAxleField(ClipType, length, DesignFrame::At(start)).Set("grabbing", 1u);
        catalog.Add(builder);
    }
}

// A window frame 1xN along z, some bricks high: a sill that is hollow underneath, two posts
// and a lintel with studs.
void AddWindowFrame(B& builder, u32 studsZ, u32 bricksHigh)
{
    const float height = B::BrickHeight * static_cast<float>(bricksHigh);
    const float z = B::GridStep * static_cast<float>(studsZ);
    const float lintel = 0.16f;
    const float post = 0.12f;
    builder.AddMesh(MeshShapes::MakeHollowBox(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, B::PlateHeight, z),
                                              PlateWall, PlateTop));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.4f, height - lintel, -z), Vector3(0.4f, height, z)));
    // The posts reach a little into the sill and the lintel, so that their surfaces cross.
    for (float postZ : {-z, z - post})
        builder.AddMesh(
            MeshShapes::MakeBox(Vector3(-0.4f, B::PlateHeight - MeshShapes::PieceOverlap, postZ),
                                Vector3(0.4f, height - lintel + MeshShapes::PieceOverlap, postZ + post)));
    builder.ExtendOutline(Vector3(-0.4f, 0.0f, -z), Vector3(0.4f, height, z));
    builder.AddExactCollisionBox(Vector3(-0.38f, 0.04f, -z + 0.02f), Vector3(0.38f, 0.16f, z - 0.02f));
    builder.AddExactCollisionBox(Vector3(-0.38f, height - lintel, -z + 0.02f),
                                 Vector3(0.38f, height - 0.04f, z - 0.02f));
    builder.AddStuds(-0.4f, height, -z, 1, studsZ);
    builder.AddBottom(-0.4f, 0.0f, -z, 1, studsZ, 0.0f);
}

// Where the door 1x4x6 turns in its frame: just inside the near post.
constexpr float DoorHingeZ = -1.33f;

// The door 1x4x6: a smooth thin panel turning about x = 0 on a knuckle at each end (their
// pins stand in the frame's sill and lintel), with a stud on a square plinth on each face to
// open it by.
void AddDoor(BrickCatalog& catalog)
{
    B builder(60616, "Door 1x4x6 with Stud Handle");
    const float height = 5.34f;
    const float width = 2.68f;
    const float hingeRadius = 0.15f;
    const float panel = 0.08f;
    const float studOut = 0.31f;
    builder.AddMesh(UndersideShapes::MakeSmoothDoor(width, height, panel, hingeRadius,
                                                    Vector3(width - 0.4f, 0.5f * height, 0.0f), studOut));
    builder.ExtendOutline(Vector3(-hingeRadius, 0.0f, -hingeRadius), Vector3(width, height, hingeRadius));
    // Short of the frame's sill and lintel and of its posts, whichever way the door turns.
    builder.AddExactCollisionBox(Vector3(hingeRadius + 0.02f, 0.06f, -0.06f),
                                 Vector3(width - 0.04f, height - 0.12f, 0.06f));
    builder.AddHinge(DoorHinge, DesignFrame::At(Vector3()));
    catalog.Add(builder);
}

// Window frames, and the glass of the 1x2x2 frame, which stands in that frame's slot.
void AddWindow(BrickCatalog& catalog)
{
    const float height = 2.0f * B::BrickHeight;
    // LDraw's window 1x2x2 and its glass share one origin: by their measured frames the pane's
    // lower edge stands 7.5 LDU above the sill's underside and 5.5 behind the frame's middle.
    const Vector3 paneSlot(-0.22f, 0.3f, 0.0f);
    {
        B builder(60592, "Window 1x2x2 Frame");
        AddWindowFrame(builder, 2, 2);
        // The pane stands in a slot of the sill, behind the middle, where LDraw's window
        // holds its glass.
        builder.AddFixed(FrameSlot, BothAxesJointFamilies, DesignFrame::At(paneSlot));
        catalog.Add(builder);
    }
    for (const auto& [designID, name, studsZ, bricksHigh] :
         {std::tuple{60593u, "Window 1x2x3 Frame", 2u, 3u}, std::tuple{60594u, "Window 1x4x3 Frame", 4u, 3u},
          std::tuple{60596u, "Door Frame 1x4x6", 4u, 6u}})
    {
        B builder(designID, name);
        AddWindowFrame(builder, studsZ, bricksHigh);
        // The door turns about an upright beside the near (-z) post, standing on the sill.
        if (designID == 60596)
            builder.AddLimitedHinge(
                DoorFrameHinge,
                DesignFrame::Turned(UpOfJointFamilies, -90.0f, Vector3(0.0f, B::PlateHeight, DoorHingeZ)),
                -QuarterTurn, QuarterTurn, -QuarterTurn, QuarterTurn);
        catalog.Add(builder);
    }
    AddDoor(catalog);
    {
        // Placed by the middle of its lower edge.
        B builder(60601, "Glass for Window 1x2x2");
        // A little short of the opening in both directions, as the real pane is; its top edge
        // reaches into the frame's lintel, whose volume the pane's keeps clear of.
        const float glassHeight = height - 0.36f;
        const Vector3 paneMin(-0.08f, 0.0f, -0.66f);
        const Vector3 paneMax(0.08f, glassHeight, 0.66f);
        builder.AddMesh(MeshShapes::MakeBevelledBox(paneMin, paneMax, MeshShapes::EdgeBevel, 0.0f, 0.0f));
        builder.ExtendOutline(paneMin, paneMax);
        const float lintelBottom = height - 0.16f - paneSlot.y;
        builder.AddCollisionBox(paneMin, Vector3(paneMax.x, std::min(paneMax.y, lintelBottom), paneMax.z));
        builder.AddFixed(PaneEdge, BothAxesJointFamilies, DesignFrame::At(Vector3()));
        catalog.Add(builder);
    }
}

// A lever on a small round base that takes a stud from below and tips 45 degrees either way
// along the slot that splits the base's dome, and a steering wheel on a column over a 2x1
// plate, leaning back 30 degrees, which turns all the way round.
void AddLeverAndSteering(BrickCatalog& catalog)
{
    // The lever's pivot, on the pins either side of the slot.
    constexpr float pivotY = 0.4f;
    constexpr float knobRadius = 0.16f;
    constexpr float slotHalfWidth = 0.08f;
    {
        // A short tube round the stud it takes, closed by a floor that a hole runs through
        // into the slot, under a dome as round as the tube, split by the slot across its top.
        B builder(4592, "Lever Small Base");
        const float radius = 0.32f;
        const float cavity = 0.24f;
        const float floorTop = B::PlateHeight;
        const float floorHole = 0.2f;
        const Vector3 domeCenter(0.0f, cavity, 0.0f);
        const float rimAtFloor = std::sqrt(radius * radius - (floorTop - cavity) * (floorTop - cavity));
        const BasicArray<Vector2> section = {Vector2(cavity, 0.0f),        Vector2(radius, 0.0f),
                                             Vector2(radius, cavity),      Vector2(rimAtFloor, floorTop),
                                             Vector2(floorHole, floorTop), Vector2(floorHole, cavity),
                                             Vector2(cavity, cavity),      Vector2(cavity, 0.0f)};
        builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfJointFamilies, section, 24));
        const BrickMesh half = MechanicalShapes::MakeDomeHalf(domeCenter, radius, slotHalfWidth,
                                                              floorTop - MeshShapes::PieceOverlap);
        builder.AddMesh(half);
        Matrix3D mirror;
        mirror.SetScaling(-1.0f, 1.0f, 1.0f);
        builder.AddMesh(half, mirror);
        const float top = cavity + std::sqrt(radius * radius - slotHalfWidth * slotHalfWidth);
        builder.ExtendOutline(Vector3(-radius, 0.0f, -radius), Vector3(radius, top, radius));
        builder.AddCollisionBox(Vector3(-0.3f, 0.0f, -0.3f), Vector3(0.3f, floorTop, 0.3f));
        for (const float side : {-1.0f, 1.0f})
        {
            const Vector3 min(side > 0 ? slotHalfWidth : -0.26f, floorTop, -0.18f);
            const Vector3 max(side > 0 ? 0.26f : -slotHalfWidth, top - 0.06f, 0.18f);
            builder.AddCollisionBox(min, max);
        }
        builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, cavity);
        builder.AddLimitedHinge(LeverBase, DesignFrame::AlongX(Vector3(0.0f, pivotY, 0.0f)), -Pi / 4, Pi / 4,
                                -Pi / 4, Pi / 4);
        catalog.Add(builder);
    }
    {
        // Placed by its pivot, the middle of the flat knuckle that turns in the base's slot;
        // the stick stands up along y to a round knob.
        B builder(4593, "Lever Small");
        const float length = 1.52f;
        const float knuckle = slotHalfWidth - 0.01f;
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-knuckle, 0.0f, 0.0f), AxisXJointFamilies,
                                                 knobRadius, 2.0f * knuckle));
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), UpOfJointFamilies, 0.08f, length - knobRadius));
        builder.AddMesh(MeshShapes::MakeSphere(Vector3(0.0f, length - knobRadius, 0.0f), knobRadius, 12, 6));
        builder.ExtendOutline(Vector3(-knobRadius, -knobRadius, -knobRadius),
                              Vector3(knobRadius, length, knobRadius));
        // Clear of the slot's sides however far it tips.
        builder.AddCollisionBox(Vector3(-0.08f, 0.3f, -0.08f), Vector3(0.08f, length, 0.08f));
        builder.AddHinge(LeverStick, DesignFrame::AlongX(Vector3()));
        catalog.Add(builder);
    }
    {
        // A plate without studs carrying a wall across its back and, before the wall, a
        // column round at the front whose top slopes square to the wheel's axis; a short post
        // stands out of the slope along that axis, leaning 53 degrees to the front, and the
        // wheel turns at its end.
        B builder(3829, "Steering Column Base");
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -0.4f), Vector3(0.8f, B::PlateHeight, 0.4f), true);
        builder.AddBottom(-0.8f, 0.0f, -0.4f, 2, 1, B::PlateHeight - 0.1f);
        const float foot = B::PlateHeight - MeshShapes::PieceOverlap;
        const float wallFront = 0.24f;
        const float wallTop = 1.28f;
        const Vector3 wallMin(-0.4f, foot, wallFront);
        const Vector3 wallMax(0.4f, wallTop, 0.4f);
        builder.AddMesh(MeshShapes::MakeBevelledBox(wallMin, wallMax, MeshShapes::EdgeBevel, 0.0f, 0.0f));
        // The post's axis, up and to the front, and the foot of the post on the column's top.
        const Vector3 axis(0.0f, 0.6f, -0.8f);
        const Vector3 postFoot(0.0f, 1.2288f, 0.2016f);
        const float postRadius = 0.16f;
        const float postLength = 0.24f;
        BasicArray<Vector2> outline;
        const float halfWidth = 0.24f;
        const float bulge = 0.144f;
        for (u32 k = 0; k <= 12; ++k)
        {
            const float angle = Pi * static_cast<float>(k) / 12.0f;
            outline.Append(Vector2(halfWidth * std::cos(angle), postFoot.z - bulge * std::sin(angle)));
        }
        outline.Append(Vector2(-halfWidth, wallFront + MeshShapes::PieceOverlap));
        outline.Append(Vector2(halfWidth, wallFront + MeshShapes::PieceOverlap));
        // The slope rises towards the back as the axis leans to the front.
        const float rise = -axis.z / axis.y;
        builder.AddMesh(MakeSlopedPrism(outline, foot, postFoot.y - rise * postFoot.z, rise));
        builder.AddMesh(
            MeshShapes::MakeCylinder(postFoot - axis * 0.05f, axis, postRadius, postLength + 0.05f));
        const Vector3 wheelPivot = postFoot + axis * postLength;
        builder.ExtendOutline(Vector3(-0.4f, B::PlateHeight, wheelPivot.z - postRadius * axis.y),
                              Vector3(0.4f, wheelPivot.y + postRadius * -axis.z, 0.4f));
        builder.AddCollisionBox(wallMin, wallMax);
        builder.AddCollisionBox(Vector3(-halfWidth, B::PlateHeight, postFoot.z - bulge),
                                Vector3(halfWidth, postFoot.y - 0.2f, wallFront));
        const float lean = std::atan2(-axis.z, axis.y) * 180.0f / Pi;
        builder.AddLimitedHinge(SteeringColumn,
                                DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), -lean, wheelPivot), -Pi, Pi,
                                -Pi, Pi);
        catalog.Add(builder);
    }
    {
        // Placed by the middle of its rim's underside. The hub stands a plate high above the
        // rim and is a sleeve that the column's post goes into from above, so the wheel turns
        // about its y axis at the post's end, half the rim's height up, facing down: there
        // LDraw's wheel has its origin, and its shortcut turns that origin's x to where our
        // z points on the post.
        B builder(3828, "Steering Wheel");
        const float rim = 0.56f;
        const float hub = B::PlateHeight;
        const float postEnd = 0.08f;
        builder.AddMesh(
            MeshShapes::MakeTube(Vector3(0.0f, 0.04f, 0.0f), UpOfJointFamilies, rim, rim - 0.1f, 0.1f));
        builder.AddMesh(MeshShapes::MakeTube(Vector3(), UpOfJointFamilies, 0.24f, 0.16f, hub));
        builder.AddMesh(
            MeshShapes::MakeBox(Vector3(-rim + 0.08f, 0.06f, -0.04f), Vector3(rim - 0.08f, 0.12f, 0.04f)));
        builder.ExtendOutline(Vector3(-rim, 0.0f, -rim), Vector3(rim, hub, rim));
        builder.AddCollisionBox(Vector3(-0.4f, 0.04f, -0.4f), Vector3(0.4f, 0.14f, 0.4f));
        builder.AddHinge(SteeringWheel, DesignFrame::Turned(Vector3(1.0f, 0.0f, 1.0f), 180.0f,
                                                            Vector3(0.0f, postEnd, 0.0f)));
        catalog.Add(builder);
    }
}

} // namespace

void JointFamilies::AddTo(BrickCatalog& catalog)
{
    AddSwivels(catalog);
    AddHingeBrick(catalog);
    AddFingerHinges(catalog);
    AddTurntable(catalog);
    AddBallJoints(catalog);
    AddRails(catalog);
    AddShockAbsorber(catalog);
    AddWheels(catalog);
    AddWheelHolders(catalog);
    AddClipsAndBars(catalog);
    AddPlatesWithHandles(catalog);
    AddWindow(catalog);
    AddLeverAndSteering(catalog);
}

} // namespace VARO
