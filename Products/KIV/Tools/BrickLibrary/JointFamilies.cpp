#include "BrickLibrary/JointFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MeshShapes.h"

#include <numbers>

namespace VARO {

namespace {

using B = DesignBuilder;

const Vector3 Up(0.0f, 1.0f, 0.0f);
const Vector3 AxisX(1.0f, 0.0f, 0.0f);
const Vector3 AxisZ(0.0f, 0.0f, 1.0f);
constexpr float QuarterTurn = std::numbers::pi_v<float> * 0.5f;

// Hinge pairs: the even half carries the turning limits.
constexpr u32 SwivelHingeBase = 2;
constexpr u32 SwivelHingeTop = 3;
constexpr u32 BrickHingeBase = 4;
constexpr u32 BrickHingeTop = 5;
// Ball joints: the ball is even, its socket odd.
constexpr u32 JointBall = 4;
constexpr u32 JointSocket = 5;
// The rail of a rail plate is even, the runner that rides it odd.
constexpr u32 DoorRail = 2;
constexpr u32 DoorRailRunner = 3;
// Telescopic parts: the rod is even, the cylinder it slides in odd.
constexpr u32 TelescopeRod = 0;
constexpr u32 TelescopeCylinder = 1;

constexpr float LobeRadius = 0.4f;
constexpr float LobeHeight = 0.16f;

// Swivel plates: a 1x2 plate with a round lobe at +z; the top half turns on the lobe about
// the vertical axis, so that together they cover 1x4 studs.
void AddSwivelPlates(BrickCatalog& catalog)
{
    const float pivotZ = 1.2f;
    {
        B builder(2429, "Hinge Plate 1x4 Swivel Base");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(0.0f, 0.0f, pivotZ), Up, LobeRadius, LobeHeight, 24));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, 0.8f), Vector3(0.4f, LobeHeight, 1.6f));
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, 0.8f), Vector3(0.4f, LobeHeight, 1.6f));
        builder.AddLimitedHinge(SwivelHingeBase, DesignFrame::At(Vector3(0.0f, LobeHeight, pivotZ)),
                                -QuarterTurn, QuarterTurn, -QuarterTurn, QuarterTurn);
        catalog.Add(builder);
    }
    {
        // Placed by its pivot: the origin is the centre of the lobe's underside.
        B builder(2430, "Hinge Plate 1x4 Swivel Top");
        const Vector3 min(-0.4f, -LobeHeight, 0.4f);
        const Vector3 max(0.4f, LobeHeight, 2.0f);
        builder.AddBlockBody(min, max, true);
        builder.AddStuds(-0.4f, LobeHeight, 0.4f, 1, 2);
        builder.AddBottom(-0.4f, -LobeHeight, 0.4f, 1, 2, 0.22f);
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), Up, LobeRadius, LobeHeight, 24));
        builder.ExtendOutline(Vector3(-0.4f, 0.0f, -0.4f), Vector3(0.4f, LobeHeight, 0.4f));
        builder.AddCollisionBox(Vector3(-0.4f, 0.0f, -0.4f), Vector3(0.4f, LobeHeight, 0.4f));
        builder.AddHinge(SwivelHingeTop, DesignFrame::At(Vector3()));
        catalog.Add(builder);
    }
}

// Hinge bricks: a low brick with a hinge along its length on top, and a plate that tilts
// on it. The top is placed by its pivot.
void AddHingeBricks(BrickCatalog& catalog, u32 baseID, u32 topID, u32 units, const char* baseName,
                    const char* topName)
{
    const float z = B::GridStep * units;
    const float bodyHeight = 0.64f;
    const float pivotY = 0.8f;
    {
        B builder(baseID, baseName);
        const Vector3 min(-0.4f, 0.0f, -z);
        const Vector3 max(0.4f, bodyHeight, z);
        builder.AddBlockBody(min, max, true);
        builder.AddBottom(-0.4f, 0.0f, -z, 1, units, bodyHeight - 0.1f);
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, pivotY, -z), AxisZ, 0.16f, 2.0f * z));
        builder.ExtendOutline(Vector3(-0.16f, bodyHeight, -z), Vector3(0.16f, B::BrickHeight, z));
        builder.AddLimitedHinge(BrickHingeBase, DesignFrame::AlongZ(Vector3(0.0f, pivotY, 0.0f)),
                                -QuarterTurn, QuarterTurn, -QuarterTurn, QuarterTurn);
        catalog.Add(builder);
    }
    {
        B builder(topID, topName);
        const float half = B::PlateHeight * 0.5f;
        builder.AddBlockBody(Vector3(-0.4f, -half, -z), Vector3(0.4f, half, z), false);
        builder.AddStuds(-0.4f, half, -z, 1, units);
        builder.AddHinge(BrickHingeTop, DesignFrame::AlongZ(Vector3()));
        catalog.Add(builder);
    }
}

// Plates with ball joints and sockets. Joints stand off the +z end (or -z, or the top).
void AddBallJoints(BrickCatalog& catalog)
{
    const float ballRadius = 0.24f;
    const float jointY = B::PlateHeight * 0.5f;
    const float jointZ = 1.24f;
    auto addBall = [&](B& builder, float direction) {
        const Vector3 center(0.0f, jointY, direction * jointZ);
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, jointY, direction * 0.8f), AxisZ * direction,
                                                 0.12f, jointZ - 0.8f));
        builder.AddMesh(MeshShapes::MakeSphere(center, ballRadius));
        builder.ExtendOutline(center - Vector3(ballRadius, ballRadius, ballRadius),
                              center + Vector3(ballRadius, ballRadius, ballRadius));
        builder.AddCollisionSphere(center, ballRadius - 0.04f);
        builder.AddBall(JointBall, center);
    };
    auto addSocket = [&](B& builder, const Vector3& center, const Vector3& opening) {
        // A short stalk joins the socket's back to the plate.
        builder.AddMesh(MeshShapes::MakeCylinder(center - opening * 0.46f, opening, 0.12f, 0.16f));
        const BrickMesh socket = MeshShapes::MakeSocket(center, opening, 0.32f, ballRadius, 0.9f);
        builder.AddMesh(socket);
        const BoundingBox box = socket.GetBoundingBox();
        builder.ExtendOutline(box.min, box.max);
        builder.AddBall(JointSocket, center);
    };
    {
        B builder(14417, "Plate 1x2 with Ball Joint");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addBall(builder, 1.0f);
        catalog.Add(builder);
    }
    {
        B builder(14418, "Plate 1x2 with Ball Socket");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addSocket(builder, Vector3(0.0f, jointY, jointZ), AxisZ);
        catalog.Add(builder);
    }
    {
        B builder(14419, "Plate 1x2 with Ball Joint and Ball Socket");
        builder.AddStandardBody(1, 2, B::PlateHeight, true);
        addBall(builder, 1.0f);
        addSocket(builder, Vector3(0.0f, jointY, -jointZ), -AxisZ);
        catalog.Add(builder);
    }
    {
        B builder(14704, "Plate 1x2 with Socket on Top");
        builder.AddStandardBody(1, 2, B::PlateHeight, false);
        addSocket(builder, Vector3(0.0f, B::PlateHeight + 0.3f, 0.0f), Up);
        catalog.Add(builder);
    }
}

// Rail plates carry a rail along their length; a runner plate rides on it.
void AddRails(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 units;
    } rails[] = {{2653, "Plate 1x4 with Door Rail", 4}, {4510, "Plate 1x8 with Door Rail", 8}};
    for (const auto& rail : rails)
    {
        B builder(rail.designID, rail.name);
        const float z = B::GridStep * rail.units;
        builder.AddStandardBody(1, rail.units, B::PlateHeight, false);
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.08f, B::PlateHeight, -z), Vector3(0.08f, 0.4f, z)));
        // Rails run along their -z axis, from the front end.
        builder.AddRail(DoorRail, 2.0f * z, DesignFrame::At(Vector3(0.0f, B::PlateHeight, z)));
        catalog.Add(builder);
    }
    B builder(32028, "Plate 1x2 Door Rail Runner");
    builder.AddBlockBody(Vector3(-0.4f, 0.0f, -0.8f), Vector3(0.4f, B::PlateHeight, 0.8f), true);
    builder.AddStuds(-0.4f, B::PlateHeight, -0.8f, 1, 2);
    builder.AddRail(DoorRailRunner, 1.6f, DesignFrame::At(Vector3(0.0f, 0.0f, 0.8f)));
    catalog.Add(builder);
}

// A telescopic shock absorber: a cylinder and the rod that slides in it, each with a pin
// hole at its outer end. Both stand along y.
void AddTelescope(BrickCatalog& catalog)
{
    const float eye = 0.8f;
    const float stroke = 1.6f;
    {
        B builder(731, "Shock Absorber Cylinder");
        builder.AddBodyWithHolesAlongX(Vector3(-0.4f, 0.0f, -0.4f), Vector3(0.4f, eye, 0.4f), eye * 0.5f, {0.0f});
        builder.AddPinHoleAlongX(Vector3(0.0f, eye * 0.5f, 0.0f), B::StudPitch);
        builder.AddRingCollisionAlongX(Vector3(0.0f, eye * 0.5f, 0.0f), B::StudPitch, 0.4f);
        builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, eye, 0.0f), Up, 0.3f, 0.2f, stroke));
        builder.ExtendOutline(Vector3(-0.3f, eye, -0.3f), Vector3(0.3f, eye + stroke, 0.3f));
        builder.AddSlider(TelescopeCylinder, stroke, DesignFrame::At(Vector3(0.0f, eye, 0.0f)), true, false);
        catalog.Add(builder);
    }
    {
        B builder(732, "Shock Absorber Rod");
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), Up, 0.12f, stroke));
        builder.ExtendOutline(Vector3(-0.12f, 0.0f, -0.12f), Vector3(0.12f, stroke, 0.12f));
        builder.AddExactCollisionBox(Vector3(-0.1f, 0.02f, -0.1f), Vector3(0.1f, stroke, 0.1f));
        builder.AddBodyWithHolesAlongX(Vector3(-0.4f, stroke, -0.4f), Vector3(0.4f, stroke + eye, 0.4f),
                                       stroke + eye * 0.5f, {0.0f});
        builder.AddPinHoleAlongX(Vector3(0.0f, stroke + eye * 0.5f, 0.0f), B::StudPitch);
        builder.AddRingCollisionAlongX(Vector3(0.0f, stroke + eye * 0.5f, 0.0f), B::StudPitch, 0.4f);
        builder.AddSlider(TelescopeRod, stroke, DesignFrame::At(Vector3()), false, false);
        catalog.Add(builder);
    }
}

// Wheels turn with their axle: an axle hole along x through the hub.
void AddWheels(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        float radius;
        float width;
    } wheels[] = {{3482, "Wheel with Axle Hole", 0.9f, 0.96f},
                  {4185, "Wedge Belt Wheel", 0.96f, 0.32f},
                  {55982, "Wheel 18x14 with Axle Hole", 0.9f, 1.4f},
                  {56145, "Wheel 30.4x20 with Axle Hole", 1.52f, 2.0f}};
    for (const auto& wheel : wheels)
    {
        B builder(wheel.designID, wheel.name);
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, wheel.radius, wheel.width, 32));
        builder.ExtendOutline(Vector3(-wheel.width * 0.5f, -wheel.radius, -wheel.radius),
                              Vector3(wheel.width * 0.5f, wheel.radius, wheel.radius));
        builder.AddRingCollisionAlongX(Vector3(), wheel.width, wheel.radius);
        builder.AddAxleHoleAlongX(Vector3(), wheel.width);
        catalog.Add(builder);
    }
}

} // namespace

void JointFamilies::AddTo(BrickCatalog& catalog)
{
    AddSwivelPlates(catalog);
    AddHingeBricks(catalog, 3937, 3938, 2, "Hinge Brick 1x2 Base", "Hinge Brick 1x2 Top Plate");
    AddHingeBricks(catalog, 3830, 3831, 4, "Hinge Brick 1x4 Base", "Hinge Brick 1x4 Top Plate");
    AddBallJoints(catalog);
    AddRails(catalog);
    AddTelescope(catalog);
    AddWheels(catalog);
}

} // namespace VARO
