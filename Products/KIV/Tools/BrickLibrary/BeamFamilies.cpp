#include "BrickLibrary/BeamFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MechanicalShapes.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>

namespace VARO {

namespace {

using B = DesignBuilder;

const Vector3 UpOfBeamFamilies(0.0f, 1.0f, 0.0f);
const Vector3 AxisX(1.0f, 0.0f, 0.0f);

// Bricks with pin holes carry their holes this high, so that a brick and two plates put
// the holes of stacked bricks two studs apart.
constexpr float BrickHoleHeight = 0.58f;
constexpr float BeamHeight = 0.8f;
// Beams are 18 LDU across, not a whole pitch: their faces keep this far inside the pitch
// lattice around their holes.
constexpr float BeamInset = 0.04f;
constexpr float PinCollarRadius = 0.32f;
// Half the width of the square volume of a pin or an axle: its half diagonal, 0.255, is
// less than a round hole's clearance.
constexpr float AxleVolumeHalfWidth = 0.18f;
// Bricks with pin holes are solid from this height up; below, side walls leave room for studs.
constexpr float PinHoleBrickSkirtHeight = 0.26f;
// The round hole an axle hole's sleeve fills: wide enough for the corners of the cross.
constexpr float AxleSleeveRadius = 0.28f;
constexpr float SkirtWall = 0.12f;
constexpr float PlateTopThickness = 0.1f;
constexpr float PlateTubeRadius = 0.3255f;

struct Length
{
    u32 designID;
    u32 units;
};

std::string Named(const char* family, u32 units, const char* suffix = "")
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s %u%s", family, units, suffix);
    return text;
}

// Collision of the block min..max pierced along x by round holes at holeY, one at each of
// holeZ: slabs above and below the holes and blocks between them, each clear of the
// holes so that pins and axles pass.
void AddPiercedCollision(B& builder, const Vector3& min, const Vector3& max, float holeY,
                         const BasicArray<float>& holeZ)
{
    const float c = B::HoleClearance;
    const float x0 = min.x + B::SideInset;
    const float x1 = max.x - B::SideInset;
    const float bottom = min.y + B::HeightInset;
    const float top = max.y - B::HeightInset;
    if (holeY - c > bottom)
        builder.AddExactCollisionBox(Vector3(x0, bottom, min.z + B::SideInset),
                                     Vector3(x1, holeY - c, max.z - B::SideInset));
    if (holeY + c < top)
        builder.AddExactCollisionBox(Vector3(x0, holeY + c, min.z + B::SideInset),
                                     Vector3(x1, top, max.z - B::SideInset));
    float from = min.z + B::SideInset;
    for (float z : holeZ)
    {
        if (z - c > from)
            builder.AddExactCollisionBox(Vector3(x0, holeY - c, from), Vector3(x1, holeY + c, z - c));
        from = z + c;
    }
    if (max.z - B::SideInset > from)
        builder.AddExactCollisionBox(Vector3(x0, holeY - c, from),
                                     Vector3(x1, holeY + c, max.z - B::SideInset));
}

// The four side walls of an open box min..max under a body that rests on max.y, each a
// closed box reaching a little into its neighbours and into the body.
void AddSkirt(B& builder, const Vector3& min, const Vector3& max)
{
    const float w = SkirtWall;
    const float in = MeshShapes::PieceOverlap;
    builder.ExtendOutline(min, max);
    const float top = max.y + in;
    builder.AddMesh(MeshShapes::MakeBox(min, Vector3(min.x + w, top, max.z)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(max.x - w, min.y, min.z), Vector3(max.x, top, max.z)));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(min.x + w - in, min.y, min.z), Vector3(max.x - w + in, top, min.z + w)));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(min.x + w - in, min.y, max.z - w), Vector3(max.x - w + in, top, max.z)));
}

// Bricks with pin holes 1xN: holes across the brick between the studs.
void AddBricksWithPinHoles(BrickCatalog& catalog)
{
    const Length bricks[] = {{6541, 1}, {3700, 2},  {3701, 4},  {3894, 6},
                             {3702, 8}, {2730, 10}, {3895, 12}, {3703, 16}};
    for (const Length& brick : bricks)
    {
        B builder(
            brick.designID,
            Named("Brick 1x", brick.units, brick.units == 1 ? " with Pin Hole" : " with Pin Holes").c_str());
        const float z = B::GridStep * brick.units;
        const Vector3 min(-B::GridStep, 0.0f, -z);
        const Vector3 max(B::GridStep, B::BrickHeight, z);
        BasicArray<float> holes;
        // A 1x1 brick has its hole under its stud; longer ones between their studs.
        if (brick.units == 1)
            holes.Append(0.0f);
        for (u32 k = 1; k < brick.units; ++k)
            holes.Append(-z + B::StudPitch * k);
        for (float holeZ : holes)
            builder.AddPinHoleAlongX(Vector3(0.0f, BrickHoleHeight, holeZ), B::StudPitch);
        // Solid around the holes, over a skirt that leaves room for the studs underneath.
        builder.AddBodyWithHolesAlongX(Vector3(min.x, PinHoleBrickSkirtHeight, min.z), max, BrickHoleHeight,
                                       holes);
        AddSkirt(builder, min, Vector3(max.x, PinHoleBrickSkirtHeight, max.z));
        builder.AddStuds(-B::GridStep, B::BrickHeight, -z, 1, brick.units);
        builder.AddBottom(-B::GridStep, 0.0f, -z, 1, brick.units, PinHoleBrickSkirtHeight);
        AddPiercedCollision(builder, min, max, BrickHoleHeight, holes);
        catalog.Add(builder);
    }
    // The 1x2 brick whose hole between the studs takes an axle instead of a pin: a sleeve
    // with the axle's cross fills a wider round hole.
    B builder(32064, "Brick 1x2 with Axle Hole");
    const Vector3 min(-B::GridStep, 0.0f, -B::StudPitch);
    const Vector3 max(B::GridStep, B::BrickHeight, B::StudPitch);
    const BasicArray<float> holes = {0.0f};
    builder.AddAxleHoleAlongX(Vector3(0.0f, BrickHoleHeight, 0.0f), B::StudPitch);
    builder.AddBodyWithHolesAlongX(Vector3(min.x, PinHoleBrickSkirtHeight, min.z), max, BrickHoleHeight, holes,
                                   false, AxleSleeveRadius);
    builder.AddMesh(MeshShapes::MakeWheel(Vector3(0.0f, BrickHoleHeight, 0.0f), AxisX,
                                          AxleSleeveRadius + MeshShapes::PieceOverlap, max.x - min.x));
    AddSkirt(builder, min, Vector3(max.x, PinHoleBrickSkirtHeight, max.z));
    builder.AddStuds(-B::GridStep, B::BrickHeight, -B::StudPitch, 1, 2);
    builder.AddBottom(-B::GridStep, 0.0f, -B::StudPitch, 1, 2, PinHoleBrickSkirtHeight);
    AddPiercedCollision(builder, min, max, BrickHoleHeight, holes);
    catalog.Add(builder);
}

// Plates with holes 2xN: holes downwards through the middle line, between the studs.
void AddPlatesWithHoles(BrickCatalog& catalog)
{
    const Length plates[] = {{3709, 4}, {32001, 6}, {3738, 8}};
    for (const Length& plate : plates)
    {
        B builder(plate.designID, Named("Plate 2x", plate.units, " with Holes").c_str());
        const float z = B::GridStep * plate.units;
        const Vector3 min(-B::StudPitch, 0.0f, -z);
        const Vector3 max(B::StudPitch, B::PlateHeight, z);
        const float skirt = B::PlateHeight - PlateTopThickness;
        BasicArray<float> holes;
        for (u32 k = 1; k < plate.units; ++k)
            holes.Append(-z + B::StudPitch * k);
        // The holes go down through the top and through the tubes under it.
        builder.AddBodyWithHolesAlongY(Vector3(min.x, skirt, min.z), max, 0.0f, holes);
        AddSkirt(builder, min, Vector3(max.x, skirt, max.z));
        for (float holeZ : holes)
            builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, 0.0f, holeZ), UpOfBeamFamilies,
                                                 PlateTubeRadius, MeshShapes::PinHoleRadius,
                                                 skirt + MeshShapes::PieceOverlap));
        builder.AddStuds(-B::StudPitch, B::PlateHeight, -z, 2, plate.units);
        builder.AddBottom(-B::StudPitch, 0.0f, -z, 2, plate.units, 0.0f);
        const float c = B::HoleClearance;
        const float bottom = B::HeightInset;
        const float top = B::PlateHeight - B::HeightInset;
        builder.AddExactCollisionBox(Vector3(min.x + B::SideInset, bottom, min.z + B::SideInset),
                                     Vector3(-c, top, max.z - B::SideInset));
        builder.AddExactCollisionBox(Vector3(c, bottom, min.z + B::SideInset),
                                     Vector3(max.x - B::SideInset, top, max.z - B::SideInset));
        float from = min.z + B::SideInset;
        for (u32 k = 1; k < plate.units; ++k)
        {
            const float holeZ = -z + B::StudPitch * k;
            builder.AddAxleField(B::PinHoleType, B::PlateHeight, DesignFrame::At(Vector3(0.0f, 0.0f, holeZ)));
            builder.AddExactCollisionBox(Vector3(-c, bottom, from), Vector3(c, top, holeZ - c));
            from = holeZ + c;
        }
        builder.AddExactCollisionBox(Vector3(-c, bottom, from), Vector3(c, top, max.z - B::SideInset));
        catalog.Add(builder);
    }
}

// Straight beams: holes across the beam, one per unit of length, the beam lying along z.
void AddBeams(BrickCatalog& catalog)
{
    const Length beams[] = {{43857, 2}, {32523, 3},  {32316, 5},  {32524, 7},
                            {40490, 9}, {32525, 11}, {41239, 13}, {32278, 15}};
    for (const Length& beam : beams)
    {
        B builder(beam.designID, Named("Beam", beam.units).c_str());
        const float z = B::GridStep * beam.units;
        const Vector3 min(-B::GridStep, BeamInset, -z + BeamInset);
        const Vector3 max(B::GridStep, BeamHeight - BeamInset, z - BeamInset);
        BasicArray<float> holes;
        for (u32 k = 0; k < beam.units; ++k)
        {
            holes.Append(-z + B::GridStep + B::StudPitch * k);
            builder.AddPinHoleAlongX(Vector3(0.0f, BeamHeight * 0.5f, holes.GetLast()), B::StudPitch);
        }
        builder.AddBodyWithHolesAlongX(min, max, BeamHeight * 0.5f, holes, true);
        AddPiercedCollision(builder, min, max, BeamHeight * 0.5f, holes);
        catalog.Add(builder);
    }
    // The beam 2 with an axle hole at -z and a pin hole at +z.
    B builder(60483, "Beam 2 with Axle Hole");
    const Vector3 min(-B::GridStep, BeamInset, -B::StudPitch + BeamInset);
    const Vector3 max(B::GridStep, BeamHeight - BeamInset, B::StudPitch - BeamInset);
    const BasicArray<float> holes = {-B::GridStep, B::GridStep};
    builder.AddAxleHoleAlongX(Vector3(0.0f, BeamHeight * 0.5f, holes[0]), B::StudPitch);
    builder.AddPinHoleAlongX(Vector3(0.0f, BeamHeight * 0.5f, holes[1]), B::StudPitch);
    // Both holes are cut wide; sleeves give one an axle's cross and the other a pin's round.
    builder.AddBodyWithHolesAlongX(min, max, BeamHeight * 0.5f, holes, true, AxleSleeveRadius);
    const float sleeve = AxleSleeveRadius + MeshShapes::PieceOverlap;
    builder.AddMesh(
        MeshShapes::MakeWheel(Vector3(0.0f, BeamHeight * 0.5f, holes[0]), AxisX, sleeve, max.x - min.x));
    builder.AddMesh(MeshShapes::MakeTube(Vector3(min.x, BeamHeight * 0.5f, holes[1]), AxisX, sleeve,
                                         MeshShapes::PinHoleRadius, max.x - min.x));
    AddPiercedCollision(builder, min, max, BeamHeight * 0.5f, holes);
    catalog.Add(builder);
}

// Axles lie along x, centred on the origin.
void AddAxles(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        u32 units;
        const char* suffix;
        // A stop at the start: the axle cannot pass through a hole beyond it.
        bool stop;
    } axles[] = {
        {3704, 2, "", false},           {32062, 2, " Notched", false},  {4519, 3, "", false},
        {24316, 3, " with Stop", true}, {3705, 4, "", false},           {87083, 4, " with Stop", true},
        {32073, 5, "", false},          {3706, 6, "", false},           {44294, 7, "", false},
        {3707, 8, "", false},           {55013, 8, " with Stop", true}, {60485, 9, "", false},
        {3737, 10, "", false},          {23948, 11, "", false},         {3708, 12, "", false}};
    for (const auto& axle : axles)
    {
        B builder(axle.designID, Named("Axle", axle.units, axle.suffix).c_str());
        const float length = B::StudPitch * axle.units;
        const Vector3 start(-length * 0.5f, 0.0f, 0.0f);
        builder.AddMesh(MeshShapes::MakeCrossAxle(start, AxisX, length));
        const float r = MeshShapes::AxleWidth * 0.5f;
        builder.ExtendOutline(Vector3(start.x, -r, -r), Vector3(-start.x, r, r));
        // Square across the axle, as thin as a pin's: its corners stay inside the clear
        // square of a round hole at any turn, so an axle turns in round holes as freely as
        // a pin does.
        const float half = AxleVolumeHalfWidth;
        builder.AddExactCollisionBox(Vector3(start.x + B::SideInset, -half, -half),
                                     Vector3(-start.x - B::SideInset, half, half));
        if (axle.stop)
        {
            builder.AddMesh(MeshShapes::MakeCylinder(start, AxisX, PinCollarRadius, 0.08f));
            builder.ExtendOutline(Vector3(start.x, -PinCollarRadius, -PinCollarRadius),
                                  Vector3(start.x + 0.08f, PinCollarRadius, PinCollarRadius));
        }
        builder.AddAxleField(B::AxleType, length, DesignFrame::AlongX(start))
            .Set("startCapped", axle.stop ? 1u : 0u);
        catalog.Add(builder);
    }
}

// A round pin section from x0 to x1 (the mesh; the field is added by the caller).
void AddPinSection(B& builder, float x0, float x1)
{
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(x0, 0.0f, 0.0f), AxisX, B::HoleRadius, x1 - x0));
}

void AddPinCollar(B& builder, float x)
{
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(x - 0.04f, 0.0f, 0.0f), AxisX, PinCollarRadius, 0.08f));
}

void FinishPin(B& builder, float x0, float x1)
{
    builder.ExtendOutline(Vector3(x0, -PinCollarRadius, -PinCollarRadius),
                          Vector3(x1, PinCollarRadius, PinCollarRadius));
    builder.AddExactCollisionBox(Vector3(x0 + B::SideInset, -AxleVolumeHalfWidth, -AxleVolumeHalfWidth),
                                 Vector3(x1 - B::SideInset, AxleVolumeHalfWidth, AxleVolumeHalfWidth));
}

// Pins lie along x; the collar sits where two beams meet.
void AddPins(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 units;
    } pins[] = {{3673, "Pin", 2},
                {2780, "Pin with Friction", 2},
                {6558, "Pin 3L with Friction", 3},
                {32556, "Pin 3L", 3}};
    for (const auto& pin : pins)
    {
        B builder(pin.designID, pin.name);
        if (pin.designID == 2780)
            builder.SetAliases("4459");
        const float length = B::StudPitch * pin.units;
        const float x0 = -length * 0.5f;
        AddPinSection(builder, x0, -x0);
        AddPinCollar(builder, x0 + B::StudPitch);
        builder.AddAxleField(B::PinType, length, DesignFrame::AlongX(Vector3(x0, 0.0f, 0.0f)));
        FinishPin(builder, x0, -x0);
        catalog.Add(builder);
    }

    const struct
    {
        u32 designID;
        const char* name;
    } axlePins[] = {{3749, "Axle Pin"}, {43093, "Axle Pin with Friction"}};
    for (const auto& pin : axlePins)
    {
        B builder(pin.designID, pin.name);
        AddPinSection(builder, -B::StudPitch, 0.0f);
        builder.AddMesh(MeshShapes::MakeCrossAxle(Vector3(), AxisX, B::StudPitch));
        AddPinCollar(builder, 0.0f);
        // Either half ends at the collar, which no hole lets through.
        builder.AddAxleField(B::PinType, B::StudPitch, DesignFrame::AlongX(Vector3(-B::StudPitch, 0.0f, 0.0f)))
            .Set("endCapped", 1u);
        builder.AddAxleField(B::AxleType, B::StudPitch, DesignFrame::AlongX(Vector3())).Set("startCapped", 1u);
        FinishPin(builder, -B::StudPitch, B::StudPitch);
        catalog.Add(builder);
    }
}

// Bushes grip an axle; they lie along x.
void AddBushes(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        float length;
    } bushes[] = {{3713, "Bush", B::StudPitch}, {32123, "Bush 1/2", B::GridStep}};
    for (const auto& bush : bushes)
    {
        B builder(bush.designID, bush.name);
        const float radius = 0.36f;
        if (bush.designID == 3713)
        {
            // A round flange at one end and four ribs along a slimmer body.
            const float half = 0.5f * bush.length;
            const float flange = 0.12f;
            const float body = 0.28f;
            builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, body, bush.length));
            builder.AddMesh(
                MeshShapes::MakeTube(Vector3(-half, 0.0f, 0.0f), AxisX, radius, body - 0.02f, flange, 24));
            const BrickMesh rib = MeshShapes::MakeBox(Vector3(-half + flange - MeshShapes::PieceOverlap, body - 0.02f, -0.05f),
                                                      Vector3(half, radius, 0.05f));
            for (u32 k = 0; k < 4; ++k)
            {
                Matrix3D turn;
                turn.SetRotationX(0.5f * std::numbers::pi_v<float> * (static_cast<float>(k) + 0.5f));
                builder.AddMesh(rib, turn);
            }
        }
        else
            builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, radius, bush.length));
        builder.ExtendOutline(Vector3(-bush.length * 0.5f, -radius, -radius),
                              Vector3(bush.length * 0.5f, radius, radius));
        builder.AddRingCollisionAlongX(Vector3(), bush.length, radius);
        builder.AddAxleHoleAlongX(Vector3(), bush.length);
        catalog.Add(builder);
    }
}

// Pins that end in something other than a pin: a half pin with a stud-sized end, a
// three-quarter pin, and a long pin with a bush that stops it.
void AddSpecialPins(BrickCatalog& catalog)
{
    {
        // Half a pin, the collar, and a stud-sized end that stands 12 LDraw units beyond it.
        B builder(4274, "Pin 1/2");
        AddPinSection(builder, -B::GridStep, 0.0f);
        const float endLength = 0.56f;
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.08f, 0.0f, 0.0f), AxisX, MeshShapes::StudRadius,
                                                 endLength - 0.08f));
        AddPinCollar(builder, 0.04f);
        builder.AddAxleField(B::PinType, B::GridStep, DesignFrame::AlongX(Vector3(-B::GridStep, 0.0f, 0.0f)))
            .Set("endCapped", 1u);
        FinishPin(builder, -B::GridStep, endLength);
        catalog.Add(builder);
    }
    {
        // A whole stud of pin on one side of the collar, half a stud on the other.
        B builder(32002, "Pin 3/4");
        AddPinSection(builder, -B::StudPitch, B::GridStep);
        AddPinCollar(builder, 0.0f);
        builder.AddAxleField(B::PinType, B::StudPitch + B::GridStep,
                             DesignFrame::AlongX(Vector3(-B::StudPitch, 0.0f, 0.0f)));
        FinishPin(builder, -B::StudPitch, B::GridStep);
        catalog.Add(builder);
    }
    {
        B builder(32054, "Pin 3L with Stop Bush");
        const float x0 = -1.2f;
        AddPinSection(builder, x0, x0 + 2.0f * B::StudPitch);
        AddPinCollar(builder, x0 + B::StudPitch);
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(x0 + 2.0f * B::StudPitch, 0.0f, 0.0f), AxisX, 0.36f,
                                                 B::StudPitch));
        builder.AddAxleField(B::PinType, 2.0f * B::StudPitch, DesignFrame::AlongX(Vector3(x0, 0.0f, 0.0f)))
            .Set("endCapped", 1u);
        builder.ExtendOutline(Vector3(-0.4f, -0.36f, -0.36f), Vector3(1.2f, 0.36f, 0.36f));
        FinishPin(builder, x0, 1.2f);
        catalog.Add(builder);
    }
}

// A gear's body between its hub and its teeth: a rim under the teeth, width wide, and a web
// a quarter of that across to the hub.
void AddWebbedBody(B& builder, float root, float width, float hubRadius, u32 segments)
{
    const float rim = 0.1f;
    const float half = 0.5f * width;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(-half, 0.0f, 0.0f), AxisX, root, root - rim, width, segments));
    const float web = 0.25f * width;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(-0.5f * web, 0.0f, 0.0f), AxisX, root - rim + 0.02f,
                                         hubRadius - 0.02f, web, segments));
}

// The four quarter turns about x, each with and without the mirror that swaps y and z: the
// eight ways the 40 tooth gear's web repeats.
BasicArray<Matrix3D> WebSymmetries()
{
    BasicArray<Matrix3D> symmetries;
    for (u32 quarter = 0; quarter < 4; ++quarter)
    {
        Matrix3D turn;
        turn.SetRotationX(0.5f * std::numbers::pi_v<float> * static_cast<float>(quarter));
        symmetries.Append(turn);
        const Matrix3D swap(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f);
        symmetries.Append(turn * swap);
    }
    return symmetries;
}

// A diamond of the given half diagonal round a centre in (y, z), counter-clockwise.
BasicArray<Vector2> Diamond(const Vector2& centre, float half)
{
    return {Vector2(centre.x + half, centre.y), Vector2(centre.x, centre.y + half),
            Vector2(centre.x - half, centre.y), Vector2(centre.x, centre.y - half)};
}

// The 40 tooth gear: a toothed rim, a thin web, and a thick plate round the hub pierced by
// the holes on the lattice of its real counterpart: half a stud apart on the diagonals,
// axle holes a stud out on the axes, pin holes between them, and a ring of pin holes
// standing in bosses out of the web. Each piece of plate or web holds one hole.
void AddGear40(BrickCatalog& catalog)
{
    B builder(3649, "Gear 40 Tooth");
    const float rimInner = 1.78f;
    const float root = 1.88f;
    const float tip = 2.094f;
    const float rimHalf = 0.19f;
    const float thickHalf = 0.312f;
    const float webHalf = 0.07f;
    const float hubRadius = 0.28f;
    const float hubWidth = 0.8f;
    const float overlap = 0.01f;
    const float half = B::GridStep;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(-rimHalf, 0.0f, 0.0f), AxisX,
                                         root + MeshShapes::PieceOverlap, rimInner, 2.0f * rimHalf, 80));
    // Teeth narrow from 0.1 either side at the root to 0.036 at the tip.
    const BasicArray<ClipPlane> flanks = {{Vector3(0.0f, 0.3f, 1.0f), 0.664f},
                                          {Vector3(0.0f, 0.3f, -1.0f), 0.664f}};
    const BrickMesh tooth = MeshShapes::MakeClippedBox(Vector3(-rimHalf, root - 0.02f, -0.1f),
                                                       Vector3(rimHalf, tip, 0.1f), flanks);
    for (u32 k = 0; k < 40; ++k)
    {
        Matrix3D turn;
        turn.SetRotationX(2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 40.0f);
        builder.AddMesh(tooth, turn);
    }
    builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, hubRadius, hubWidth));
    // The plate round the hub: the hub's own piece, pin holes on the diagonals and axle
    // holes on the axes, each piece a diamond round its hole, a little larger so that
    // neighbours overlap instead of meeting corner to corner; corners fill the square.
    const float gap = MeshShapes::PieceOverlap;
    const float sleeve = hubRadius - overlap;
    builder.AddMesh(MechanicalShapes::MakePiercedSlab(-thickHalf, thickHalf, Diamond(Vector2(), half + gap),
                                                      Vector2(), sleeve));
    for (u32 quarter = 0; quarter < 4; ++quarter)
    {
        Matrix3D turn;
        turn.SetRotationX(0.5f * std::numbers::pi_v<float> * static_cast<float>(quarter));
        builder.AddMesh(MechanicalShapes::MakePiercedSlab(-thickHalf, thickHalf,
                                                          Diamond(Vector2(half, half), half + gap),
                                                          Vector2(half, half), MeshShapes::PinHoleRadius),
                        turn);
        const Vector2 axle(2.0f * half, 0.0f);
        builder.AddMesh(
            MechanicalShapes::MakePiercedSlab(-thickHalf, thickHalf, Diamond(axle, half + gap), axle, sleeve),
            turn);
        builder.AddMesh(
            MeshShapes::MakeWheel(Vector3(0.0f, axle.x, 0.0f), AxisX, hubRadius, 2.0f * thickHalf), turn);
        builder.AddMesh(MechanicalShapes::MakeSlab(-thickHalf, thickHalf,
                                                   {Vector2(half, 2.0f * half), Vector2(2.0f * half, half),
                                                    Vector2(2.0f * half, 2.0f * half)}),
                        turn);
    }
    // The web in eighths, each between a diagonal and an axis, from the plate out into the
    // rim, round one pin hole whose boss stands as thick as the plate.
    const float diagonal = std::numbers::sqrt2_v<float> * 0.5f;
    const float webOuter = rimInner + overlap;
    BasicArray<Vector2> eighth;
    const float inner = 3.0f * half - overlap;
    eighth.Append(Vector2(0.5f * inner, 0.5f * inner));
    for (u32 k = 0; k <= 6; ++k)
    {
        const float angle = std::numbers::pi_v<float> * (0.25f + 0.25f * static_cast<float>(k) / 6.0f);
        eighth.Append(Vector2(webOuter * std::cos(angle), webOuter * std::sin(angle)));
    }
    // Its outer corners lie exactly on the diagonal and the axis, where the next eighth's do.
    eighth[1] = Vector2(webOuter * diagonal, webOuter * diagonal);
    eighth.GetLast() = Vector2(0.0f, webOuter);
    eighth.Append(Vector2(0.0f, inner));
    const Vector2 pin(half, 3.0f * half);
    const float bossRadius = 0.32f;
    const BrickMesh web =
        MechanicalShapes::MakePiercedSlab(-webHalf, webHalf, eighth, pin, MeshShapes::PinHoleRadius + 0.025f);
    const BrickMesh boss = MeshShapes::MakeTube(Vector3(-thickHalf, pin.x, pin.y), AxisX, bossRadius,
                                                MeshShapes::PinHoleRadius, 2.0f * thickHalf);
    // Ribs stand on the web along the diagonals, from the plate to the rim.
    const float ribHalf = 0.18f;
    const BrickMesh rib =
        MeshShapes::MakeBox(Vector3(-ribHalf, 2.0f * half * std::numbers::sqrt2_v<float> - overlap, -0.03f),
                            Vector3(ribHalf, webOuter, 0.03f));
    for (const Matrix3D& turn : WebSymmetries())
    {
        builder.AddMesh(web, turn);
        builder.AddMesh(boss, turn);
    }
    for (u32 quarter = 0; quarter < 4; ++quarter)
    {
        Matrix3D turn;
        turn.SetRotationX(0.5f * std::numbers::pi_v<float> * (static_cast<float>(quarter) + 0.5f));
        builder.AddMesh(rib, turn);
    }
    builder.ExtendOutline(Vector3(-rimHalf, -tip, -tip), Vector3(rimHalf, tip, tip));
    builder.ExtendOutline(Vector3(-0.5f * hubWidth, -hubRadius, -hubRadius),
                          Vector3(0.5f * hubWidth, hubRadius, hubRadius));
    builder.AddRingCollisionAlongX(Vector3(), B::GridStep, root);
    builder.AddAxleHoleAlongX(Vector3(), hubWidth);
    catalog.Add(builder);
}

// Gears turn with their axle; they lie along x, each tooth a small block on the rim.
void AddGears(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 teeth;
        // The hub round the axle is wider than the teeth.
        float hubWidth;
        // How far the teeth reach beyond the pitch circle: the 16-tooth gear's are shorter.
        float addendum;
        // A thin web between the hub and the toothed rim instead of a solid disc.
        bool webbed;
    } gears[] = {{3647, "Gear 8 Tooth", 8, 0.8f, 0.1f, false},
                 {94925, "Gear 16 Tooth", 16, 0.8f, 0.064f, true},
                 {3648, "Gear 24 Tooth", 24, 0.768f, 0.1f, false}};
    const float width = B::GridStep;
    const float hubRadius = 0.28f;
    // A module of 0.1 (1 mm): the pitch circle of eight teeth is one stud across, and the
    // teeth reach one module below it.
    const float module = 0.1f;
    for (const auto& gear : gears)
    {
        const float toothHeight = module + gear.addendum;
        B builder(gear.designID, gear.name);
        const float pitch = 0.5f * module * gear.teeth;
        const float root = pitch - module;
        if (gear.webbed)
            AddWebbedBody(builder, root, width, hubRadius, std::max(24u, gear.teeth));
        else
            builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, root, width, std::max(24u, gear.teeth)));
        const BrickMesh tooth = MeshShapes::MakeBox(Vector3(-width * 0.5f, root - 0.02f, -0.06f),
                                                    Vector3(width * 0.5f, root + toothHeight, 0.06f));
        for (u32 k = 0; k < gear.teeth; ++k)
        {
            Matrix3D turn;
            turn.SetRotationX(2.0f * std::numbers::pi_v<float> * k / gear.teeth);
            builder.AddMesh(tooth, turn);
        }
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, hubRadius, gear.hubWidth));
        const float outer = root + toothHeight;
        builder.ExtendOutline(Vector3(-width * 0.5f, -outer, -outer), Vector3(width * 0.5f, outer, outer));
        builder.ExtendOutline(Vector3(-gear.hubWidth * 0.5f, -hubRadius, -hubRadius),
                              Vector3(gear.hubWidth * 0.5f, hubRadius, hubRadius));
        builder.AddRingCollisionAlongX(Vector3(), width, root);
        builder.AddAxleHoleAlongX(Vector3(), gear.hubWidth);
        catalog.Add(builder);
    }
    AddGear40(catalog);
}

// A tooth at the top of a gear along x, its outer edge cut by the planes (bevels).
BrickMesh MakeTooth(float x0, float x1, float root, float outer, float halfWidth,
                    const BasicArray<ClipPlane>& cuts)
{
    return MeshShapes::MakeClippedBox(Vector3(x0, root, -halfWidth), Vector3(x1, outer, halfWidth), cuts);
}

void AddTeeth(B& builder, const BrickMesh& tooth, u32 teeth)
{
    for (u32 k = 0; k < teeth; ++k)
    {
        Matrix3D turn;
        turn.SetRotationX(2.0f * std::numbers::pi_v<float> * k / teeth);
        builder.AddMesh(tooth, turn);
    }
}

// Bevel gears: teeth whose outer edge slopes down towards one face (single) or both faces
// (double), so that two gears on crossed axles mesh; along x like the other gears, on a
// wheel with the axle hole.
void AddBevelGears(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 teeth;
        float outer;
        float width;
        bool bothFaces;
    } gears[] = {{32270, "Gear 12 Tooth Double Bevel", 12, 0.68f, 0.8f, true},
                 {32269, "Gear 20 Tooth Double Bevel", 20, 1.08f, 0.8f, true}};
    // The bevel takes this much off the outer radius at the narrow face.
    const float taper = 0.18f;
    const float hubRadius = 0.28f;
    for (const auto& gear : gears)
    {
        B builder(gear.designID, gear.name);
        const float half = 0.5f * gear.width;
        const float root = gear.outer - 0.24f;
        // The large gear is a rim round a web; the small one is solid.
        if (gear.teeth > 12)
        {
            AddWebbedBody(builder, root, gear.width, hubRadius, std::max(24u, gear.teeth));
            builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, hubRadius, gear.width));
        }
        else
            builder.AddMesh(
                MeshShapes::MakeWheel(Vector3(), AxisX, root, gear.width, std::max(24u, gear.teeth)));
        // The teeth's tops fall by the taper from the middle to both faces.
        const float slope = taper / half;
        BasicArray<ClipPlane> cuts;
        cuts.Append(ClipPlane{Vector3(slope, 1.0f, 0.0f), gear.outer});
        cuts.Append(ClipPlane{Vector3(-slope, 1.0f, 0.0f), gear.outer});
        AddTeeth(builder, MakeTooth(-half, half, root - 0.02f, gear.outer, 0.07f, cuts), gear.teeth);
        builder.ExtendOutline(Vector3(-half, -gear.outer, -gear.outer),
                              Vector3(half, gear.outer, gear.outer));
        builder.AddRingCollisionAlongX(Vector3(), gear.width, root);
        builder.AddAxleHoleAlongX(Vector3(), gear.width);
        catalog.Add(builder);
    }
    {
        // The small single bevel gear: a thin flange at the back of a body that narrows to
        // the front, and on it teeth whose ridges fall at 45 degrees from the flange's edge
        // to the front face. Behind the flange a collar stands round a round well.
        B builder(6589, "Gear 12 Tooth Bevel");
        const float back = -0.2f;
        const float flange = -0.08f;
        const float flangeFront = -0.06f;
        const float waist = 0.04f;
        const float front = 0.2f;
        const float core = 0.28f;
        const float outer = 0.64f;
        builder.AddMesh(MeshShapes::MakeTube(Vector3(back, 0.0f, 0.0f), AxisX, 0.48f, 0.36f,
                                             flange - back + MeshShapes::PieceOverlap, 48));
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(0.5f * (flange + front), 0.0f, 0.0f), AxisX, core,
                                              front - flange, 24));
        builder.AddMesh(MeshShapes::MakeRevolved(Vector3(flange, 0.0f, 0.0f), AxisX,
                                                 {{core - 0.01f, 0.0f},
                                                  {outer, 0.0f},
                                                  {outer, flangeFront - flange},
                                                  {0.48f, flangeFront - flange},
                                                  {0.4f, waist - flange},
                                                  {0.4f, front - flange - 0.01f},
                                                  {core - 0.01f, front - flange - 0.01f},
                                                  {core - 0.01f, 0.0f}},
                                                 48));
        // Each tooth is a ridge: its top falls from the outer radius (0.12 along) to 0.52 at
        // the front, and its flanks fall from the ridge to 0.0835 either side at its foot.
        const BasicArray<ClipPlane> cuts = {{Vector3(1.5f, 1.0f, 0.0f), 0.82f},
                                            {Vector3(0.4546f, 0.3031f, 1.0f), 0.2485f},
                                            {Vector3(0.4546f, 0.3031f, -1.0f), 0.2485f}};
        AddTeeth(builder, MakeTooth(flangeFront - 0.01f, front, 0.38f, outer, 0.0835f, cuts), 12);
        builder.ExtendOutline(Vector3(back, -outer, -outer), Vector3(front, outer, outer));
        builder.AddRingCollisionAlongX(Vector3(), front - back, 0.3f);
        builder.AddAxleHoleAlongX(Vector3(), front - back);
        catalog.Add(builder);
    }
    {
        // The large bevel gear: its teeth fall at 45 degrees from the wide face to the narrow
        // one (-x) on a cone, behind which the hub stands out with a round well in its back.
        B builder(32198, "Gear 20 Tooth Bevel");
        const float front = -0.2f;
        const float wide = 0.08f;
        const float back = 0.2f;
        const float core = 0.28f;
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(0.5f * (front + wide), 0.0f, 0.0f), AxisX, core, wide - front, 24));
        builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), AxisX,
                                                 {{core - 0.01f, front + 0.01f},
                                                  {0.52f, front + 0.01f},
                                                  {0.8f, wide},
                                                  {0.48f, wide},
                                                  {0.48f, back},
                                                  {0.36f, back},
                                                  {0.36f, wide - 0.01f},
                                                  {core - 0.01f, wide - 0.01f},
                                                  {core - 0.01f, front + 0.01f}},
                                                 40));
        const float tipFront = 0.76f;
        const float tipWide = 1.04f;
        const float slope = (tipWide - tipFront) / (wide - front);
        BasicArray<ClipPlane> cuts;
        cuts.Append(ClipPlane{Vector3(-slope, 1.0f, 0.0f), tipFront - slope * front});
        AddTeeth(builder, MakeTooth(front, wide, 0.5f, tipWide, 0.085f, cuts), 20);
        builder.ExtendOutline(Vector3(front, -tipWide, -tipWide), Vector3(back, tipWide, tipWide));
        builder.AddRingCollisionAlongX(Vector3(), back - front, 0.62f);
        builder.AddAxleHoleAlongX(Vector3(), back - front);
        catalog.Add(builder);
    }
    {
        // The crown gear: a disc whose teeth stand out round its edge, chamfered off at the
        // back, on two spokes and four ribs that slope up from the disc to the hub, which
        // stands out of the disc further to the front than to the back.
        B builder(3650, "Gear 24 Tooth Crown");
        const float disc = 0.24f;
        const float bore = 0.6f;
        builder.AddMesh(MeshShapes::MakeTube(Vector3(-disc, 0.0f, 0.0f), AxisX, 1.06f, bore, disc, 48));
        const float root = 1.02f;
        const float tip = 1.3f;
        // Narrowing from 0.125 either side at the root, and falling at the back from the tip
        // to 1.195 at the disc's back face.
        const BasicArray<ClipPlane> toothCuts = {{Vector3(0.0f, 0.26f, 1.0f), 0.3855f},
                                                 {Vector3(0.0f, 0.26f, -1.0f), 0.3855f},
                                                 {Vector3(-2.1f, 1.0f, 0.0f), 1.699f}};
        // Teeth and spokes stop a hair inside the disc's faces, which they would otherwise share.
        const float inside = MeshShapes::PieceOverlap;
        AddTeeth(builder, MakeTooth(-disc + inside, -inside, root, tip, 0.13f, toothCuts), 24);
        const float hubBack = -0.32f;
        const float hubFront = 0.48f;
        const float hubRadiusCrown = 0.35f;
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(0.5f * (hubBack + hubFront), 0.0f, 0.0f), AxisX,
                                              hubRadiusCrown, hubFront - hubBack, 24));
        const BrickMesh spoke =
            MeshShapes::MakeBox(Vector3(-disc + inside, hubRadiusCrown - 0.02f, -0.138f),
                                Vector3(-inside, bore + 0.01f, 0.138f));
        Matrix3D halfTurn;
        halfTurn.SetRotationX(std::numbers::pi_v<float>);
        builder.AddMesh(spoke);
        builder.AddMesh(spoke, halfTurn);
        // A rib is drawn as a block across z, its outline (radial, along the axis) laid in
        // the block's (z, y); the turn takes the block's x, y and z to the gear's z, x and y.
        const BrickMesh rib = MeshShapes::MakeProfileBlock(
            -0.04f, 0.04f, {{hubRadiusCrown - 0.02f, -disc + 0.01f}, {bore + 0.01f, -disc + 0.01f}},
            {{hubRadiusCrown - 0.02f, 0.2f}, {bore + 0.01f, -0.01f}});
        const Matrix3D across(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, 1.0f);
        for (const float degrees : {60.0f, 120.0f, 240.0f, 300.0f})
        {
            Matrix3D turn;
            turn.SetRotationX(degrees * std::numbers::pi_v<float> / 180.0f);
            builder.AddMesh(rib, turn * across);
        }
        builder.ExtendOutline(Vector3(hubBack, -tip, -tip), Vector3(hubFront, tip, tip));
        builder.AddRingCollisionAlongX(Vector3(-0.5f * disc, 0.0f, 0.0f), disc, tip);
        builder.AddAxleHoleAlongX(Vector3(0.5f * (hubBack + hubFront), 0.0f, 0.0f), hubFront - hubBack);
        catalog.Add(builder);
    }
    {
        // The worm: a core two studs long with one right-handed thread winding round it.
        B builder(4716, "Gear Worm");
        const float length = 2.0f * B::StudPitch;
        const float core = 0.3f;
        const float outer = 0.508f;
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, core, length));
        // One module's pitch, pi millimetres.
        const float pitch = 0.1f * std::numbers::pi_v<float>;
        BrickMesh thread = MeshShapes::MakeThread(Vector3(-0.5f * length, 0.0f, 0.0f), AxisX, core - 0.02f,
                                                  outer, 0.1f, 0.04f, pitch, length, 24, true);
        // The real worm's crest lies this much further along the axis than that of a thread
        // started at the end; turning the thread back about its axis moves the crest there.
        const float crestShift = 0.135f;
        Matrix3D turn;
        turn.SetRotationX(-2.0f * std::numbers::pi_v<float> * crestShift / pitch);
        thread.Transform(turn);
        builder.AddMesh(thread);
        // The thread's crest reaches the outer radius only where its steps fall.
        const BoundingBox box = thread.GetBoundingBox();
        builder.ExtendOutline(Vector3(-0.5f * length, box.min.y, box.min.z), Vector3(0.5f * length, box.max.y, box.max.z));
        builder.AddRingCollisionAlongX(Vector3(), length, core);
        builder.AddAxleHoleAlongX(Vector3(), length);
        catalog.Add(builder);
    }
}

// Connectors: a smooth axle connector, and blocks that join an axle to a pin or an axle
// at right angles. The second hole stands upright one stud from the first.
void AddConnectors(BrickCatalog& catalog)
{
    {
        B builder(59443, "Axle Connector 2L");
        const float length = 2.0f * B::StudPitch;
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, 0.36f, length));
        builder.ExtendOutline(Vector3(-B::StudPitch, -0.36f, -0.36f), Vector3(B::StudPitch, 0.36f, 0.36f));
        builder.AddRingCollisionAlongX(Vector3(), length, 0.36f);
        builder.AddAxleHoleAlongX(Vector3(), length);
        catalog.Add(builder);
    }
    const struct
    {
        u32 designID;
        const char* name;
        u32 secondHole;
    } blocks[] = {{6536, "Axle and Pin Connector Perpendicular", B::PinHoleType},
                  {32039, "Axle Connector Perpendicular", B::AxleHoleType}};
    for (const auto& block : blocks)
    {
        B builder(block.designID, block.name);
        builder.AddMesh(MeshShapes::MakeWheel(Vector3(), AxisX, 0.36f, B::StudPitch));
        builder.AddRingCollisionAlongX(Vector3(), B::StudPitch, 0.36f);
        builder.AddAxleHoleAlongX(Vector3(), B::StudPitch);
        const Vector3 second(0.0f, -B::GridStep, B::StudPitch);
        // The upright axle hole's ring is wider and lower than the pin hole's tube, as
        // wide as a stud and no taller than the first ring is thick.
        const bool axleRing = block.secondHole == B::AxleHoleType;
        const float radius = axleRing ? B::GridStep : 0.36f;
        const float high = axleRing ? 0.36f : B::GridStep;
        if (axleRing)
            builder.AddMesh(MeshShapes::MakeWheel(second + Vector3(0.0f, B::GridStep, 0.0f), UpOfBeamFamilies,
                                                  radius, 2.0f * high));
        else
            builder.AddMesh(MeshShapes::MakeTube(second, UpOfBeamFamilies, radius, MeshShapes::PinHoleRadius,
                                                 B::StudPitch));
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.2f, -0.3f, 0.3f), Vector3(0.2f, 0.3f, 0.5f)));
        builder.AddCollisionAroundVerticalHole(Vector3(-radius, -high, B::GridStep + 0.04f),
                                               Vector3(radius, high, B::StudPitch + radius));
        builder.AddAxleField(block.secondHole, B::StudPitch, DesignFrame::At(second));
        builder.ExtendOutline(Vector3(-0.4f, -high, -0.36f), Vector3(0.4f, high, B::StudPitch + radius));
        catalog.Add(builder);
    }
}

// Angle connectors: a hub along x and one or two arms standing out of it across x, each with
// an axle hole from its end. The first arm runs along +z; the second is turned from it
// towards +y by the connector's angle.
void AddAngleConnectors(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        // Zero for the connector with one arm.
        float degrees;
    } connectors[] = {{32013, "Angle Connector 1", 0.0f},   {32034, "Angle Connector 2", 180.0f},
                      {32016, "Angle Connector 3", 157.5f}, {32192, "Angle Connector 4", 135.0f},
                      {32015, "Angle Connector 5", 112.5f}, {32014, "Angle Connector 6", 90.0f}};
    const float radius = 0.36f;
    const float hubLength = B::StudPitch;
    const float armLength = 1.5f * B::StudPitch;
    const float holeLength = B::StudPitch;
    for (const auto& connector : connectors)
    {
        B builder(connector.designID, connector.name);
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(-0.5f * hubLength, 0.0f, 0.0f), AxisX, radius, hubLength));
        builder.ExtendOutline(Vector3(-0.5f * hubLength, -radius, -radius),
                              Vector3(0.5f * hubLength, radius, radius));
        builder.AddCollisionBox(Vector3(-0.5f * hubLength, -radius, -radius),
                                Vector3(0.5f * hubLength, radius, radius));
        BasicArray<float> arms;
        arms.Append(0.0f);
        if (connector.degrees > 0.0f)
            arms.Append(connector.degrees);
        for (u32 k = 0; k < arms.GetSize(); ++k)
        {
            const float angle = arms[k] * std::numbers::pi_v<float> / 180.0f;
            const Vector3 along(0.0f, std::sin(angle), std::cos(angle));
            // Each arm starts a little behind the hub's axis, so that two arms in line cross
            // instead of meeting face to face.
            const float start = -MeshShapes::PieceOverlap * static_cast<float>(k + 1);
            const float solid = armLength - holeLength;
            builder.AddMesh(MeshShapes::MakeCylinder(along * start, along, radius,
                                                     solid - start + MeshShapes::PieceOverlap));
            builder.AddMesh(
                MeshShapes::MakeWheel(along * (armLength - 0.5f * holeLength), along, radius, holeLength));
            const Vector3 end = along * armLength;
            builder.ExtendOutline(
                end - Vector3(radius, radius * std::fabs(along.z), radius * std::fabs(along.y)),
                end + Vector3(radius, radius * std::fabs(along.z), radius * std::fabs(along.y)));
            // The hole runs from the end into the arm: the field's y axis turned from +y
            // about x onto the arm.
            builder.AddAxleField(B::AxleHoleType, holeLength,
                                 DesignFrame::Turned(AxisX, -90.0f - arms[k], end));
        }
        catalog.Add(builder);
    }
}

// Bent beams: holes along z and upwards, the corner hole shared by both arms.
void AddBentBeams(BrickCatalog& catalog)
{
    const struct
    {
        u32 designID;
        const char* name;
        u32 holesAlong;
        u32 holesUp;
    } beams[] = {{32140, "Beam 2x4 L-Shape", 4, 2}, {32526, "Beam 3x5 Bent 90", 5, 3}};
    for (const auto& beam : beams)
    {
        B builder(beam.designID, beam.name);
        const float holeY = BeamHeight * 0.5f;
        BasicArray<float> holes;
        for (u32 k = 0; k < beam.holesAlong; ++k)
        {
            holes.Append(B::StudPitch * k);
            builder.AddPinHoleAlongX(Vector3(0.0f, holeY, holes.GetLast()), B::StudPitch);
        }
        const float lastZ = B::StudPitch * static_cast<float>(beam.holesAlong - 1);
        const Vector3 min(-B::GridStep, BeamInset, -B::GridStep + BeamInset);
        const Vector3 max(B::GridStep, BeamHeight - BeamInset, lastZ + B::GridStep - BeamInset);
        builder.AddBodyWithHolesAlongX(min, max, holeY, holes, true);
        AddPiercedCollision(builder, min, max, holeY, holes);
        // The upright rests a little inside the lying beam, so that their surfaces cross. It
        // lies along y as a beam along z would, turned a quarter about x.
        const u32 up = beam.holesUp - 1;
        const float upLength = BeamHeight * static_cast<float>(up);
        BasicArray<float> upHoles;
        for (u32 k = 1; k <= up; ++k)
        {
            upHoles.Append(BeamHeight * static_cast<float>(k));
            builder.AddPinHoleAlongX(Vector3(0.0f, holeY + upHoles.GetLast(), 0.0f), B::StudPitch);
        }
        const Vector3 upMin(-B::GridStep, BeamHeight - BeamInset - MeshShapes::PieceOverlap,
                            -B::GridStep + BeamInset);
        const Vector3 upMax(B::GridStep, BeamHeight + upLength - BeamInset, B::GridStep - BeamInset);
        if (up == 1)
        {
            builder.AddBodyWithHolesAlongX(upMin, upMax, holeY + BeamHeight, {0.0f});
        }
        else
        {
            // A block along its own x with holes along its z, turned so that its x runs up,
            // its y along z and its holes along x; its top end is round.
            BasicArray<float> upHoleHeights;
            for (const float rise : upHoles)
                upHoleHeights.Append(holeY + rise);
            const BrickMesh upright =
                MeshShapes::MakeBlockWithHoles(Vector3(upMin.y, upMin.z, upMin.x),
                                               Vector3(upMax.y, upMax.z, upMax.x), 0.0f, upHoleHeights, true);
            Matrix3D turn;
            turn.SetIdentity();
            const Vector3 images[3] = {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                                       Vector3(1.0f, 0.0f, 0.0f)};
            for (int column = 0; column < 3; ++column)
            {
                turn.m[4 * column + 0] = images[column].x;
                turn.m[4 * column + 1] = images[column].y;
                turn.m[4 * column + 2] = images[column].z;
            }
            builder.AddMesh(upright, turn);
            builder.ExtendOutline(upMin, upMax);
        }
        // Collision hole by hole, each over its own pitch of the upright.
        for (const float rise : upHoles)
        {
            const float low = std::max(upMin.y, rise + holeY - B::GridStep);
            const float high = std::min(upMax.y, rise + holeY + B::GridStep);
            AddPiercedCollision(builder, Vector3(upMin.x, low, upMin.z), Vector3(upMax.x, high, upMax.z),
                                holeY + rise, {0.0f});
        }
        catalog.Add(builder);
    }
}

} // namespace

void BeamFamilies::AddTo(BrickCatalog& catalog)
{
    AddBricksWithPinHoles(catalog);
    AddPlatesWithHoles(catalog);
    AddBeams(catalog);
    AddAxles(catalog);
    AddPins(catalog);
    AddBushes(catalog);
    AddSpecialPins(catalog);
    AddGears(catalog);
    AddBevelGears(catalog);
    AddConnectors(catalog);
    AddAngleConnectors(catalog);
    AddBentBeams(catalog);
}

} // namespace VARO
