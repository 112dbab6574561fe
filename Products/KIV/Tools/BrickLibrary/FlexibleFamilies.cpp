#include "BrickLibrary/FlexibleFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>

namespace VARO {

namespace {

using B = DesignBuilder;

const Vector3 AxisXFlexibleFamilies(1.0f, 0.0f, 0.0f);

// Neighbouring bones meet in a ball joint of the flexible range, which may bend 30
// degrees each way and twist a little.
constexpr u32 BoneBall = 999002;
constexpr u32 BoneSocket = 999003;
constexpr const char* BoneFlex = "-10,10,30,0,0";

struct FlexiblePart
{
    u32 designID;
    const char* name;
    u32 bones;
    float boneLength;
    float radius;
    // How far each end is narrowed to a pin that goes into a pin hole.
    float endLength = 0.0f;
};

DesignField MakeField(const char* element, const DesignFrame& frame)
{
    DesignField field;
    field.element = AString(element);
    field.frame = frame;
    return field;
}

DesignVolume MakeBox(const Vector3& min, const Vector3& max)
{
    DesignVolume volume;
    volume.type = DesignVolume::Box;
    volume.size = (max - min) * 0.5f;
    volume.center = (min + max) * 0.5f;
    return volume;
}

// The bones lie along +x from the origin, each in its own coordinates from 0 to its
// length; each bone but the last ends in a ball, each but the first starts in its socket.
void AddBones(BrickDesign& design, const FlexiblePart& part)
{
    for (u32 i = 0; i < part.bones; ++i)
    {
        DesignBone bone;
        bone.frame = DesignFrame::At(Vector3(part.boneLength * i, 0.0f, 0.0f));
        const float r = part.radius;
        bone.outline = BoundingBox(0.0f, -r, -r, part.boneLength, r, r);
        const float inner = r * 0.7f;
        // The narrowed ends are left out, so that they go into a hole without touching it.
        const float start = (i == 0 ? part.endLength : 0.0f) + 0.04f;
        const float stop = part.boneLength - (i + 1 == part.bones ? part.endLength : 0.0f) - 0.04f;
        bone.collision.Append(MakeBox(Vector3(start, -inner, -inner), Vector3(stop, inner, inner)));
        if (i > 0)
            bone.fields.Append(MakeField("Ball", DesignFrame::At(Vector3()))
                                   .Set("type", BoneSocket)
                                   .Set("flexAttributes", AString(BoneFlex)));
        if (i + 1 < part.bones)
            bone.fields.Append(MakeField("Ball", DesignFrame::At(Vector3(part.boneLength, 0.0f, 0.0f)))
                                   .Set("type", BoneBall)
                                   .Set("flexAttributes", AString(BoneFlex)));
        design.bones.Append(bone);
    }
}

// The body as one cylinder per bone, so it has rings at every joint and bends with its bones.
void AddBoneCylinders(B& builder, const FlexiblePart& part, u32 segments = MeshShapes::StudSegments)
{
    for (u32 i = 0; i < part.bones; ++i)
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(part.boneLength * i, 0.0f, 0.0f),
                                                 AxisXFlexibleFamilies, part.radius, part.boneLength,
                                                 segments));
}

// A hose as thin as the real one, with a round end piece at either end as thick as the
// real one's, and beyond it a stub that goes into a pin hole like a pin.
void AddHose(BrickCatalog& catalog)
{
    const float end = B::GridStep;
    const float collarRadius = 0.32f;
    const float collarLength = 0.24f;
    const FlexiblePart hose{73590, "Flexible Hose 8.5L", 8, 0.86f, 0.16f, end};
    B builder(hose.designID, hose.name);
    const float length = hose.bones * hose.boneLength;
    for (u32 i = 0; i < hose.bones; ++i)
    {
        float x0 = hose.boneLength * i;
        float x1 = x0 + hose.boneLength;
        if (i == 0)
        {
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), AxisXFlexibleFamilies, B::HoleRadius, end));
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(end, 0.0f, 0.0f), AxisXFlexibleFamilies,
                                                     collarRadius, collarLength));
            x0 += end + collarLength - MeshShapes::PieceOverlap;
        }
        if (i + 1 == hose.bones)
        {
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(length - end, 0.0f, 0.0f), AxisXFlexibleFamilies,
                                                     B::HoleRadius, end));
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(length - end - collarLength, 0.0f, 0.0f),
                                                     AxisXFlexibleFamilies, collarRadius, collarLength));
            x1 -= end + collarLength - MeshShapes::PieceOverlap;
        }
        builder.AddMesh(
            MeshShapes::MakeCylinder(Vector3(x0, 0.0f, 0.0f), AxisXFlexibleFamilies, hose.radius, x1 - x0));
    }
    builder.ExtendOutline(Vector3(0.0f, -collarRadius, -collarRadius), Vector3(length, collarRadius, collarRadius));
    BrickDesign design = builder.Take();
    AddBones(design, hose);
    for (DesignBone* bone : {&design.bones[0], &design.bones.GetLast()})
        bone->outline = BoundingBox(0.0f, -collarRadius, -collarRadius, hose.boneLength, collarRadius, collarRadius);
    design.bones[0].fields.Append(
        MakeField("Axel", DesignFrame::AlongX(Vector3())).Set("type", B::PinType).Set("length", end));
    design.bones.GetLast().fields.Append(
        MakeField("Axel", DesignFrame::AlongX(Vector3(hose.boneLength - end, 0.0f, 0.0f)))
            .Set("type", B::PinType)
            .Set("length", end));
    catalog.Add(std::move(design));
}

// A thin string with a round stud piece at each end: a stud on top and, under a thin
// top, a ring open below that takes a stud. The pieces sit on the string's ends, half over
// the first and the last bone, the string running through their upper part.
void AddString(BrickCatalog& catalog)
{
    const FlexiblePart string{63141, "String 10L with End Studs", 10, B::StudPitch, 0.06f};
    B builder(string.designID, string.name);
    const float length = string.bones * string.boneLength;
    AddBoneCylinders(builder, string, 8);
    const float radius = 0.32f;
    const float top = 0.06f;
    const float bottom = top - B::PlateHeight;
    const float ceiling = top - 0.16f;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    for (float x : {0.0f, length})
    {
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(x, ceiling, 0.0f), up, radius, top - ceiling));
        builder.AddMesh(MeshShapes::MakeTube(Vector3(x, bottom, 0.0f), up, radius, MeshShapes::StudRadius,
                                             ceiling - bottom + MeshShapes::PieceOverlap));
        builder.AddMesh(MeshShapes::MakeStud(Vector3(x, top, 0.0f), B::StudSegments));
    }
    builder.ExtendOutline(Vector3(-radius, bottom, -radius), Vector3(length + radius, top, radius));
    BrickDesign design = builder.Take();
    AddBones(design, string);
    // The end pieces, in the first and the last bone's coordinates.
    for (const float x : {0.0f, string.boneLength})
    {
        DesignBone& bone = x == 0.0f ? design.bones[0] : design.bones.GetLast();
        const float from = std::min(x - radius, 0.0f);
        const float to = std::max(x + radius, string.boneLength);
        bone.outline = BoundingBox(from, bottom, -radius, to, top, radius);
        bone.collision.Append(MakeBox(Vector3(x - radius + 0.04f, bottom + 0.04f, -radius + 0.04f),
                                      Vector3(x + radius - 0.04f, top - 0.02f, radius - 0.04f)));
        bone.fields.Append(
            MakeField("Simple2DField", DesignFrame::At(Vector3(x - B::GridStep, top, -B::GridStep)))
                .Set("type", B::KnobGrid)
                .Set("width", 2u)
                .Set("height", 2u));
        bone.fields.Append(
            MakeField("Simple2DField", DesignFrame::At(Vector3(x - B::GridStep, bottom, -B::GridStep)))
                .Set("type", B::SingleTubeGrid)
                .Set("width", 2u)
                .Set("height", 2u));
    }
    catalog.Add(std::move(design));
}

// A short rod of three bones; building instructions place each bone as a part of its own.
void AddRod(BrickCatalog& catalog)
{
    const FlexiblePart rod{58124, "Flexible Rod 3L", 3, B::StudPitch, 0.16f};
    B builder(rod.designID, rod.name);
    AddBoneCylinders(builder, rod);
    builder.ExtendOutline(Vector3(0.0f, -rod.radius, -rod.radius),
                          Vector3(rod.bones * rod.boneLength, rod.radius, rod.radius));
    BrickDesign design = builder.Take();
    AddBones(design, rod);
    catalog.Add(std::move(design));
}

// The parts of an electric wire: a 2x2 plug at either end and the cable between them, each
// marking where the cable leaves it ("wireMarker": turns about x, y and z in degrees, then
// the move). The cable's ends go half a stud into the plugs' sides; the plug's body is
// solid there, so its sockets take only an end that grabs, the cable's, and no pin.
void AddWireParts(BrickCatalog& catalog)
{
    const float inPlug = B::GridStep;
    const float middle = B::PlateHeight;
    {
        B builder(FlexibleFamilies::WirePlug, "Wire Plug 2x2");
        builder.AddStandardBody(2, 2, 2.0f * B::PlateHeight, true);
        for (const float x : {-0.8f, 0.8f - inPlug})
            builder.AddAxleField(B::PinHoleType, inPlug, DesignFrame::AlongX(Vector3(x, middle, 0.0f)))
                .Set("requireGrabbing", 1u);
        builder.AddAnnotation("wireMarker", AString("0,0,0,0.8,0.32,0"));
        catalog.Add(builder);
    }
    {
        B builder(FlexibleFamilies::WireCable, "Wire Cable 4L");
        const float length = FlexibleFamilies::WireCableLength;
        const float radius = 0.12f;
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), AxisXFlexibleFamilies, radius, length));
        builder.ExtendOutline(Vector3(0.0f, -radius, -radius), Vector3(length, radius, radius));
        builder.AddCollisionBox(Vector3(inPlug, -radius, -radius), Vector3(length - inPlug, radius, radius));
        for (const float x : {0.0f, length - inPlug})
            builder.AddAxleField(B::PinType, inPlug, DesignFrame::AlongX(Vector3(x, 0.0f, 0.0f)))
                .Set("grabbing", 1u);
        builder.AddAnnotation("wireMarker", AString("0,0,0,0,0,0"));
        catalog.Add(builder);
    }
}

} // namespace

void FlexibleFamilies::AddTo(BrickCatalog& catalog)
{
    AddHose(catalog);
    AddString(catalog);
    AddRod(catalog);
    AddWireParts(catalog);
}

} // namespace VARO
