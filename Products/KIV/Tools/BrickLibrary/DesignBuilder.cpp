/*
 * Builds a part's geometry and joints by adding to one design step by step. Body, stud and bottom
 * methods queue separate mesh pieces and, where they apply, append collision volumes, widen the
 * outline or add connection fields. Nothing keeps these in step automatically, so a caller that
 * adds only a mesh gets no collision and no joint from it. Field helpers all end in AddField,
 * which returns the stored field so that settings can be chained onto it. Take comes last: it
 * joins the pieces, removes inner faces, lays the prints onto the finished mesh and gives the
 * design away.
 */
#include "BrickLibrary/DesignBuilder.h"

#include "BrickLibrary/DecorationProjection.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <utility>

namespace VARO {

namespace {

// Walls and tops of hollow parts, and the round features underneath.
constexpr float WallThickness = 0.12f;
constexpr float TopThickness = 0.1f;
// Bricks' tops are as thick as the real ones'; a plate's stays thinner, so that the stud of
// the part below still fits under it.
constexpr float BrickTopThickness = 0.16f;
// A tube stands midway between four studs, 0.4 from each in x and z, so a stud's centre is about
// 0.566 away. With this radius about 0.24 is left for the stud itself; a wider tube would cut into
// it.
constexpr float TubeOuterRadius = 0.3255f;
constexpr float TubeInnerRadius = 0.24f;
// A pin stands 0.4 from the centres of the two studs beside it, which leaves 0.28 for each stud.
constexpr float RibPinRadius = 0.12f;
// Parts lower than this are solid: there is no room for a cavity.
constexpr float LowestHollowHeight = 0.3f;

const Vector3 UpOfDesignBuilder(0.0f, 1.0f, 0.0f);

// The body and the tubes under it must both take their top from here, or the tubes would stop
// short of the ceiling or run into it. The 0.001 lets a brick height that came out slightly low
// through rounding still count as a brick.
float TopThicknessFor(float height)
{
    return height >= MeshShapes::BrickHeight - 0.001f ? BrickTopThickness : TopThickness;
}

// The rotation whose columns are the images of the model axes.
Matrix3D AxesTo(const Vector3& xImage, const Vector3& yImage, const Vector3& zImage)
{
    // Columns lie one after another, four floats each, so an x image of (0, 0, 1) sets m[2]. The
    // identity supplies the entries the loop leaves alone, which keeps the matrix free of any
    // shift.
    Matrix3D rotation;
    rotation.SetIdentity();
    const Vector3* images[3] = {&xImage, &yImage, &zImage};
    for (int column = 0; column < 3; ++column)
    {
        rotation.m[4 * column + 0] = images[column]->x;
        rotation.m[4 * column + 1] = images[column]->y;
        rotation.m[4 * column + 2] = images[column]->z;
    }
    return rotation;
}

} // namespace

// The outline starts empty, so it covers just the boxes later passed to ExtendOutline.
DesignBuilder::DesignBuilder(u32 designID, const char* name)
{
    design.designID = designID;
    design.name = AString(name);
    design.outline.SetEmpty();
}

// Moves the design out, so call it once, after everything has been added. Each round halves the
// number of pieces: five become three, then two, then one.
BrickDesign DesignBuilder::Take()
{
    u32 count = meshPieces.GetSize();
    while (count > 1)
    {
        u32 joined = 0;
        for (u32 i = 0; i < count; i += 2)
        {
            // The piece is moved out before its slot is written again. As joined never passes i,
            // no piece still waiting is overwritten.
            BrickMesh mesh = std::move(meshPieces[i]);
            // With an odd count the last piece has no partner and goes on to the next round
            // unchanged.
            if (i + 1 < count)
                mesh.Append(meshPieces[i + 1]);
            meshPieces[joined++] = std::move(mesh);
        }
        count = joined;
    }
    // A design without pieces gets an empty mesh, and its prints then fall back to flat quads.
    design.mesh = count > 0 ? std::move(meshPieces[0]) : BrickMesh();
    design.mesh.RemoveInnerFaces();
    meshPieces.Clear();
    // This has to follow RemoveInnerFaces: prints copy the shape of the faces they find, so the
    // mesh must be final by now.
    for (DesignDecorationSurface& surface : design.decorationSurfaces)
        DecorationProjection::Project(design.mesh, surface);
    return std::move(design);
}

void DesignBuilder::AddMesh(BrickMesh mesh)
{
    meshPieces.Append(std::move(mesh));
}

// The transform is applied here and not kept; the piece is stored in the design's own space.
// Neither AddMesh touches the outline or collision.
void DesignBuilder::AddMesh(const BrickMesh& mesh, const Matrix3D& transform)
{
    BrickMesh placed;
    placed.Append(mesh, transform);
    meshPieces.Append(placed);
}

void DesignBuilder::ExtendOutline(const Vector3& min, const Vector3& max)
{
    design.outline.Union(BoundingBox(min.x, min.y, min.z, max.x, max.y, max.z));
}

// A box of 0.8 by 0.32 by 0.8 shrinks to 0.76 by 0.24 by 0.76. The box must be more than 0.04 wide
// and deep and 0.08 high, or its half sizes drop to zero or below.
void DesignBuilder::AddCollisionBox(const Vector3& min, const Vector3& max)
{
    const Vector3 inset(SideInset, HeightInset, SideInset);
    AddExactCollisionBox(min + inset, max - inset);
}

void DesignBuilder::AddExactCollisionBox(const Vector3& min, const Vector3& max)
{
    // Boxes are stored as half sizes around a centre: 0 to 0.8 becomes size 0.4 at centre 0.4.
    DesignVolume volume;
    volume.type = DesignVolume::Box;
    volume.size = (max - min) * 0.5f;
    volume.center = (min + max) * 0.5f;
    design.collision.Append(volume);
}

void DesignBuilder::AddCollisionSphere(const Vector3& center, float radius)
{
    DesignVolume volume;
    volume.type = DesignVolume::Sphere;
    // A sphere uses only x of the size, and it holds the full radius.
    volume.size = Vector3(radius, 0.0f, 0.0f);
    volume.center = center;
    design.collision.Append(volume);
}

// The opening is a square 0.52 wide, which encloses the round hole. Two boxes run the whole depth
// on either side in x, and two shorter ones close the gap before and behind, so none overlap. For
// x from 0 to 0.8 the left box spans 0.02 to 0.14. The part must be wider than 0.56 in x and z to
// leave any wall.
void DesignBuilder::AddCollisionAroundVerticalHole(const Vector3& min, const Vector3& max)
{
    const Vector3 inner = min + Vector3(SideInset, HeightInset, SideInset);
    const Vector3 outer = max - Vector3(SideInset, HeightInset, SideInset);
    const Vector3 center = (min + max) * 0.5f;
    const float c = HoleClearance;
    AddExactCollisionBox(inner, Vector3(center.x - c, outer.y, outer.z));
    AddExactCollisionBox(Vector3(center.x + c, inner.y, inner.z), outer);
    AddExactCollisionBox(Vector3(center.x - c, inner.y, inner.z),
                         Vector3(center.x + c, outer.y, center.z - c));
    AddExactCollisionBox(Vector3(center.x - c, inner.y, center.z + c),
                         Vector3(center.x + c, outer.y, outer.z));
}

void DesignBuilder::AddRingCollisionAlongX(const Vector3& center, float length, float outerRadius)
{
    // Below a radius of 0.28 the inset wall would be thinner than nothing, so such a ring gets no
    // collision at all.
    if (outerRadius < HoleClearance + SideInset)
        return;
    const float x0 = center.x - length * 0.5f + SideInset;
    const float x1 = center.x + length * 0.5f - SideInset;
    const float r = outerRadius - SideInset;
    const float c = HoleClearance;
    // The boxes above and below take the full width in z; the two beside the hole only fill the
    // height between them. The ring's outside is therefore square too: an outer radius of 0.36
    // gives walls 0.08 thick, reaching 0.34 from the centre.
    AddExactCollisionBox(Vector3(x0, center.y + c, center.z - r), Vector3(x1, center.y + r, center.z + r));
    AddExactCollisionBox(Vector3(x0, center.y - r, center.z - r), Vector3(x1, center.y - c, center.z + r));
    AddExactCollisionBox(Vector3(x0, center.y - c, center.z + c), Vector3(x1, center.y + c, center.z + r));
    AddExactCollisionBox(Vector3(x0, center.y - c, center.z - r), Vector3(x1, center.y + c, center.z - c));
}

void DesignBuilder::AddBlockBody(const Vector3& min, const Vector3& max, bool hollow)
{
    // Asking for a hollow body is only a wish: one of 0.32 gets a cavity, one of 0.2 stays solid.
    // Collision covers the whole box either way, cavity included.
    const bool open = hollow && max.y - min.y >= LowestHollowHeight;
    AddMesh(MeshShapes::MakeBevelledBox(min, max, MeshShapes::EdgeBevel, open ? WallThickness : 0.0f,
                                        TopThicknessFor(max.y - min.y)));
    ExtendOutline(min, max);
    AddCollisionBox(min, max);
}

void DesignBuilder::AddStuds(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ, u32 gridType)
{
    // The grid has two cells per stud in each direction, so 2 by 4 studs make a field of 4 by 8.
    // Studs add no outline or collision of their own.
    AddField("Simple2DField", DesignFrame::At(Vector3(cornerX, y, cornerZ)))
        .Set("type", gridType)
        .Set("width", 2 * studsX)
        .Set("height", 2 * studsZ);
    const u32 segments = StudSegments;
    for (u32 i = 0; i < studsX; ++i)
    {
        for (u32 j = 0; j < studsZ; ++j)
        {
            // Studs stand in the middle of their 0.8 cells: from a corner at -0.8, two studs land
            // at -0.4 and 0.4.
            const Vector3 point(cornerX + GridStep + StudPitch * i, y, cornerZ + GridStep + StudPitch * j);
            if (gridType == OpenKnobGrid)
                AddMesh(MeshShapes::MakeTube(point, UpOfDesignBuilder, MeshShapes::StudRadius, 0.16f,
                                             MeshShapes::StudHeight, segments));
            else
                AddMesh(MeshShapes::MakeStud(point, segments));
        }
    }
}

void DesignBuilder::AddBottom(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ,
                              float cavityHeight, u32 gridType)
{
    AddField("Simple2DField", DesignFrame::At(Vector3(cornerX, y, cornerZ)))
        .Set("type", gridType)
        .Set("width", 2 * studsX)
        .Set("height", 2 * studsZ);
    // The field above is added even when there is no cavity, so solid parts still connect; only
    // the visible tubes are left out.
    if (cavityHeight <= 0.0f || gridType == SingleTubeGrid)
        return;
    if (studsX >= 2 && studsZ >= 2)
    {
        // An 8 by 8 part has exactly 64 studs and keeps 16 sides; 8 by 10 drops to 6.
        const u32 segments = studsX * studsZ > ManyStuds ? ManyStudTubeSegments : TubeSegments;
        // Tubes stand where four studs meet, so there is one fewer than studs in each direction: 2
        // by 4 studs get three.
        for (u32 i = 1; i < studsX; ++i)
            for (u32 j = 1; j < studsZ; ++j)
                AddMesh(MeshShapes::MakeTube(Vector3(cornerX + StudPitch * i, y, cornerZ + StudPitch * j),
                                             UpOfDesignBuilder, TubeOuterRadius, TubeInnerRadius,
                                             cavityHeight, segments));
        return;
    }
    // One stud wide: small pins between the studs hold them.
    const u32 length = std::max(studsX, studsZ);
    // A single stud has no neighbour, so the loop adds no pin for it.
    for (u32 k = 1; k < length; ++k)
    {
        const Vector3 base = studsX == 1 ? Vector3(cornerX + GridStep, y, cornerZ + StudPitch * k)
                                         : Vector3(cornerX + StudPitch * k, y, cornerZ + GridStep);
        AddMesh(MeshShapes::MakeCylinder(base, UpOfDesignBuilder, RibPinRadius, cavityHeight, 8));
    }
}

void DesignBuilder::AddBottomUnder(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ,
                                   const std::function<float(float z)>& ceilingAt)
{
    AddField("Simple2DField", DesignFrame::At(Vector3(cornerX, y, cornerZ)))
        .Set("type", TubeGrid)
        .Set("width", 2 * studsX)
        .Set("height", 2 * studsZ);
    // Takes the lowest ceiling at five points across the footprint, both ends included, which is
    // exact for a straight slope. The ceiling is given as a height in the design's space, so y is
    // subtracted to get a length.
    const auto roomAt = [&](float z, float radius) {
        float lowest = ceilingAt(z);
        for (const float offset : {-1.0f, -0.5f, 0.5f, 1.0f})
            lowest = std::min(lowest, ceilingAt(z + offset * radius));
        return lowest - y;
    };
    // Below this a tube would be a mere disc.
    constexpr float LowestTube = 0.08f;
    if (studsX >= 2 && studsZ >= 2)
    {
        for (u32 j = 1; j < studsZ; ++j)
        {
            const float z = cornerZ + StudPitch * j;
            // The ceiling depends on z alone, so one check settles a whole row of tubes along x.
            const float height = roomAt(z, TubeOuterRadius);
            if (height < LowestTube)
                continue;
            for (u32 i = 1; i < studsX; ++i)
                AddMesh(MeshShapes::MakeTube(Vector3(cornerX + StudPitch * i, y, z), UpOfDesignBuilder,
                                             TubeOuterRadius, TubeInnerRadius, height, TubeSegments));
        }
        return;
    }
    for (u32 k = 1; k < std::max(studsX, studsZ); ++k)
    {
        const Vector3 base = studsX == 1 ? Vector3(cornerX + GridStep, y, cornerZ + StudPitch * k)
                                         : Vector3(cornerX + StudPitch * k, y, cornerZ + GridStep);
        const float height = roomAt(base.z, RibPinRadius);
        if (height >= LowestTube)
            AddMesh(MeshShapes::MakeCylinder(base, UpOfDesignBuilder, RibPinRadius, height, 8));
    }
}

void DesignBuilder::AddCustomGrid(float cornerX, float y, float cornerZ, u32 width, u32 height,
                                  const char* text, u32 gridType)
{
    // Width and height are grid cells here and are not doubled as they are for studs. The text is
    // set through the reference, before another field is added.
    DesignField& field = AddField("Custom2DField", DesignFrame::At(Vector3(cornerX, y, cornerZ)));
    field.Set("type", gridType).Set("width", width).Set("height", height);
    field.text = AString(text);
}

void DesignBuilder::AddStandardBody(u32 studsX, u32 studsZ, float height, bool withStuds)
{
    const float cornerX = -GridStep * studsX;
    const float cornerZ = -GridStep * studsZ;
    AddBlockBody(Vector3(cornerX, 0.0f, cornerZ), Vector3(-cornerX, height, -cornerZ), true);
    if (withStuds)
        AddStuds(cornerX, height, cornerZ, studsX, studsZ);
    // The cavity ends at the underside of the top, so tubes meet the ceiling: a height of 0.32
    // with a top of 0.1 leaves 0.22.
    AddBottom(cornerX, 0.0f, cornerZ, studsX, studsZ, height - TopThicknessFor(height));
}

DesignField& DesignBuilder::AddLineField(const char* element, u32 type, float length,
                                         const DesignFrame& frame)
{
    return AddField(element, frame).Set("type", type).Set("length", length);
}

DesignField& DesignBuilder::AddAxleField(u32 type, float length, const DesignFrame& frame)
{
    return AddLineField("Axel", type, length, frame);
}

void DesignBuilder::AddPinHoleAlongX(const Vector3& center, float length)
{
    // A line field starts at one end, not at its middle: a length of 0.8 centred on x = 0 begins
    // at -0.4.
    const Vector3 start = center - Vector3(length * 0.5f, 0.0f, 0.0f);
    AddAxleField(PinHoleType, length, DesignFrame::AlongX(start));
}

void DesignBuilder::AddBodyWithHolesAlongX(const Vector3& min, const Vector3& max, float holeY,
                                           const BasicArray<float>& holeZ, bool roundedEnds, float holeRadius)
{
    // Built with the block along x and its holes along z, then turned: x to z, z to -x.
    const BrickMesh block = MeshShapes::MakeBlockWithHoles(
        Vector3(min.z, min.y, -max.x), Vector3(max.z, max.y, -min.x), holeY, holeZ, roundedEnds, holeRadius);
    // The turn takes a block point (a, b, c) to (-c, b, a). That is why the block's z range was
    // given as -max.x to -min.x: the sign change swaps the ends, and they come back as min.x to
    // max.x. No hole fields are added here.
    AddMesh(block, AxesTo(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f)));
    ExtendOutline(min, max);
}

void DesignBuilder::AddBodyWithHolesAlongY(const Vector3& min, const Vector3& max, float holeX,
                                           const BasicArray<float>& holeZ)
{
    // Built with the block along x and its holes along z, then turned: x to z, y to x, z to y.
    const BrickMesh block = MeshShapes::MakeBlockWithHoles(Vector3(min.z, min.x, min.y),
                                                           Vector3(max.z, max.x, max.y), holeX, holeZ);
    // A block point (a, b, c) goes to (b, c, a), so the block's height is the part's x, and holeX
    // is passed as the hole height. The axes only trade places, so no range needs its sign
    // changed.
    AddMesh(block, AxesTo(Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)));
    ExtendOutline(min, max);
}

void DesignBuilder::AddAxleHoleAlongX(const Vector3& center, float length)
{
    const Vector3 start = center - Vector3(length * 0.5f, 0.0f, 0.0f);
    AddAxleField(AxleHoleType, length, DesignFrame::AlongX(start));
}

DesignField& DesignBuilder::AddHinge(u32 type, const DesignFrame& frame)
{
    return AddField("Hinge", frame).Set("type", type);
}

DesignField& DesignBuilder::AddLimitedHinge(u32 type, const DesignFrame& frame, float minimum, float maximum,
                                            float flippedMinimum, float flippedMaximum)
{
    return AddHinge(type, frame)
        .Set("LimMin", minimum)
        .Set("LimMax", maximum)
        .Set("FlipLimMin", flippedMinimum)
        .Set("FlipLimMax", flippedMaximum);
}

DesignField& DesignBuilder::AddBall(u32 type, const Vector3& center)
{
    return AddField("Ball", DesignFrame::At(center)).Set("type", type);
}

DesignField& DesignBuilder::AddFixed(u32 type, u32 axes, const DesignFrame& frame)
{
    return AddField("Fixed", frame).Set("type", type).Set("axes", axes);
}

DesignField& DesignBuilder::AddRail(u32 type, float length, const DesignFrame& frame)
{
    return AddLineField("Rail", type, length, frame);
}

DesignField& DesignBuilder::AddSlider(u32 type, float length, const DesignFrame& frame, bool startCapped,
                                      bool endCapped)
{
    return AddLineField("Slider", type, length, frame)
        .Set("startCapped", startCapped ? 1u : 0u)
        .Set("endCapped", endCapped ? 1u : 0u);
}

// Only the quad is stored; Take fills in the vertices. The cross product of edgeU and edgeV must
// point out of the printed face, and the edges must not be parallel or zero. For a top face, edgeU
// along x and edgeV along -z give +y.
void DesignBuilder::AddDecorationSurface(const Vector3& corner, const Vector3& edgeU, const Vector3& edgeV)
{
    DesignDecorationSurface surface;
    surface.corner = corner;
    surface.edgeU = edgeU;
    surface.edgeV = edgeV;
    design.decorationSurfaces.Append(surface);
}

// The reference points into the design's field array, which may move as it grows, so finish
// setting a field up before adding the next.
DesignField& DesignBuilder::AddField(const char* element, const DesignFrame& frame)
{
    DesignField field;
    field.element = AString(element);
    field.frame = frame;
    design.fields.Append(field);
    return design.fields.GetLast();
}

} // namespace VARO
