#include "BrickLibrary/FigureAccessoryFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureJoints.h"
#include "BrickMesh/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <utility>

namespace VARO {

namespace {

using B = DesignBuilder;
using J = FigureJoints;

const Vector3 UpOfFigureAccessoryFamilies(0.0f, 1.0f, 0.0f);

constexpr float MiniLegsHeight = 0.9588f;
// The width of one leg of the figure's own legs; the short legs stand as wide as two.
constexpr float FigureLegWidth = 0.72f;

// Headwear fits over the head: open underneath inside innerRadius up to a ceiling clear of
// the head's stud, bottom being where the shell's rim ends; dome runs from that rim round
// to the crown on the axis.
BrickMesh MakeHeadwearShell(float bottom, std::initializer_list<Vector2> dome)
{
    const float innerRadius = 0.54f;
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    BasicArray<Vector2> outline;
    outline.Append(Vector2(innerRadius, bottom));
    for (const Vector2& point : dome)
        outline.Append(point);
    outline.Append(Vector2(0.0f, ceiling));
    outline.Append(Vector2(innerRadius, ceiling));
    outline.Append(Vector2(innerRadius, bottom));
    return MeshShapes::MakeRevolved(Vector3(), UpOfFigureAccessoryFamilies, outline, 24);
}

// Where the real hair's lower edge lies round the head, seen from above from the back (-90
// degrees) by the side (0) to the forehead (90), as (degrees, height): down to the neck at
// the back, up over the ear, down again in a sideburn before it and up to the fringe.
const Vector2 HairEdgeFigureFamilies[] = {
    {-90.0f, -0.56f}, {-43.0f, -0.52f}, {-27.0f, -0.496f}, {-18.0f, -0.464f}, {-14.0f, -0.41f},
    {-9.0f, -0.224f}, {2.0f, -0.168f},  {12.0f, -0.25f},   {22.0f, -0.31f},   {34.0f, -0.2f},
    {48.0f, -0.12f},  {70.0f, -0.13f},  {90.0f, -0.155f}};

// The hair's lower edge at angle (radians from +x towards +z), the same either side.
float HairEdgeAt(float angle)
{
    float degrees = angle * 180.0f / std::numbers::pi_v<float>;
    degrees = std::remainder(degrees, 360.0f);
    if (degrees > 90.0f)
        degrees = 180.0f - degrees;
    else if (degrees < -90.0f)
        degrees = -180.0f - degrees;
    const Vector2* edge = HairEdgeFigureFamilies;
    const u32 count = std::size(HairEdgeFigureFamilies);
    for (u32 k = 1; k < count; ++k)
    {
        if (degrees <= edge[k].x)
        {
            const float t = (degrees - edge[k - 1].x) / (edge[k].x - edge[k - 1].x);
            return edge[k - 1].y + t * (edge[k].y - edge[k - 1].y);
        }
    }
    return edge[count - 1].y;
}

// Hair: a crown narrowing to its top as the real one, and below it hair reaching down to
// the neck at the back, over the ears and in sideburns, short over the forehead. Narrower
// than other headwear at the top, its inside follows the head's rounded top instead of
// rising straight up to the ceiling over the stud.
void AddHair(B& builder, float, float top)
{
    const float radius = 0.6f;
    const float innerRadius = 0.54f;
    const float crownRim = -0.1f;
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfFigureAccessoryFamilies,
                                             BasicArray<Vector2>({{innerRadius, crownRim},
                                                                  {radius, crownRim},
                                                                  {radius, 0.05f},
                                                                  {0.565f, 0.11f},
                                                                  {0.46f, 0.235f},
                                                                  {0.32f, 0.33f},
                                                                  {0.17f, 0.38f},
                                                                  {0.0f, top},
                                                                  {0.0f, ceiling},
                                                                  {0.3f, ceiling},
                                                                  {0.44f, 0.06f},
                                                                  {0.52f, -0.04f},
                                                                  {innerRadius, crownRim}}),
                                             24));
    const float pi = std::numbers::pi_v<float>;
    builder.AddMesh(MeshShapes::MakeSkirt(
        Vector3(0.0f, crownRim + MeshShapes::PieceOverlap, 0.0f), UpOfFigureAccessoryFamilies, radius,
        innerRadius, 0.0f, 0.0f, 2.0f * pi,
        [&](float angle) { return HairEdgeAt(angle) - crownRim - MeshShapes::PieceOverlap; }, 48));
}

// A cap as the real one: a band round the head, and over it a crown flaring out wider
// than the band to the sides and reaching further still to the front and back, where its
// broad top runs out level; a strap at the back and a peak at the front.
void AddCap(B& builder, float bottom, float top)
{
    const float band = 0.6f;
    const float crownFoot = 0.196f;
    builder.AddMesh(
        MakeHeadwearShell(bottom, {{band, bottom}, {band, 0.12f}, {0.656f, crownFoot}, {0.0f, crownFoot}}));
    // Across the crown as high as the real one is at each level (y, half width, half length).
    builder.AddMesh(MeshShapes::MakeRoundedLoft(BasicArray<Vector3>({{crownFoot - 0.006f, 0.652f, 0.62f},
                                                                     {0.22f, 0.652f, 0.64f},
                                                                     {0.25f, 0.615f, 0.655f},
                                                                     {0.272f, 0.558f, 0.668f},
                                                                     {0.306f, 0.452f, 0.684f},
                                                                     {0.336f, 0.33f, 0.695f},
                                                                     {0.356f, 0.26f, 0.68f},
                                                                     {0.368f, 0.16f, 0.65f},
                                                                     {top, 0.06f, 0.47f}}),
                                                2.5f, 32));
    const Vector3 strapMin(-0.2f, bottom, -0.696f);
    const Vector3 strapMax(0.2f, bottom + 0.1f, -0.6f);
    builder.AddMesh(MeshShapes::MakeBox(strapMin, strapMax));
    const float peakRadius = 0.532f;
    builder.AddMesh(MeshShapes::MakeTubeSector(Vector3(0.0f, bottom, 0.2f), UpOfFigureAccessoryFamilies,
                                               peakRadius, 0.3f, 0.06f, 0.0f, std::numbers::pi_v<float>, 16));
}

// A helmet's guard, flaring out and down round the back from the rim at either side: seen
// from above it ends on an ellipse as wide as the rim and reaching 1.128 back, lowest
// (bottom) at the back. A closed band, thickness thick, from the dome out to the ellipse.
BrickMesh MakeNeckGuard(float rim, float bottom, float thickness)
{
    const float halfWidth = 0.64f;
    const float reach = 1.128f;
    const float dome = 0.5f;
    const u32 steps = 24;
    const float pi = std::numbers::pi_v<float>;
    const Vector3 lift(0.0f, thickness, 0.0f);
    BasicArray<Vector3> inner;
    BasicArray<Vector3> outer;
    // Its ends stop a little short of the sides, inside the rim rather than on its edges.
    const float sweep = 0.96f * pi;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float angle = -0.5f * sweep + sweep * static_cast<float>(k) / steps;
        const Vector3 away(std::sin(angle), 0.0f, -std::cos(angle));
        const float across = away.x / halfWidth;
        const float along = away.z / reach;
        const float radius = 1.0f / std::sqrt(across * across + along * along);
        const float low = rim - (rim - bottom) * std::cos(angle);
        inner.Append(away * dome + Vector3(0.0f, rim, 0.0f));
        outer.Append(away * radius + Vector3(0.0f, low, 0.0f));
    }
    BrickMesh mesh;
    for (u32 k = 0; k < steps; ++k)
    {
        const Vector3& p0 = inner[k];
        const Vector3& p1 = inner[k + 1];
        const Vector3& o0 = outer[k];
        const Vector3& o1 = outer[k + 1];
        mesh.AddFlatQuad(p0 + lift, p1 + lift, o1 + lift, o0 + lift);
        mesh.AddFlatQuad(p0, o0, o1, p1);
        mesh.AddFlatQuad(o0, o0 + lift, o1 + lift, o1);
        mesh.AddFlatQuad(p0, p1, p1 + lift, p0 + lift);
    }
    mesh.AddFlatQuad(inner[0], inner[0] + lift, outer[0] + lift, outer[0]);
    mesh.AddFlatQuad(inner[steps], outer[steps], outer[steps] + lift, inner[steps] + lift);
    return mesh;
}

// A fireman's helmet as the real one: a dome flattening to a low crown, a crest from the
// brim at the front over the crown and down the back onto the guard, a narrow rim round the
// sides, a brim at the front and a guard sloping down over the neck at the back.
void AddHelmet(B& builder, float bottom, float top)
{
    const float rim = -0.24f;
    const float crown = 0.4f;
    // Inside, a cone over the head up to a ceiling, with a ring that holds the head's stud. The
    // shell's foot lies just within the rim.
    const float ceiling = 0.28f;
    const float shellBottom = rim + MeshShapes::PieceOverlap;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfFigureAccessoryFamilies,
                                             BasicArray<Vector2>({{0.52f, shellBottom},
                                                                  {0.6f, shellBottom},
                                                                  {0.6f, -0.16f},
                                                                  {0.52f, 0.24f},
                                                                  {0.48f, 0.32f},
                                                                  {0.4f, 0.36f},
                                                                  {0.2f, crown},
                                                                  {0.0f, crown},
                                                                  {0.0f, ceiling},
                                                                  {0.39f, ceiling},
                                                                  {0.52f, -0.16f},
                                                                  {0.52f, shellBottom}}),
                                             24));
    const float ringBottom = MeshShapes::StudHeight - 0.01f;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, ringBottom, 0.0f), UpOfFigureAccessoryFamilies, 0.32f,
                                         0.24f, ceiling - ringBottom + MeshShapes::PieceOverlap));
    const float crestHalfWidth = 0.04f;
    builder.AddMesh(MeshShapes::MakeProfileBlock(-crestHalfWidth, crestHalfWidth,
                                                 BasicArray<Vector2>({{-0.72f, -0.3f},
                                                                      {-0.6f, -0.2f},
                                                                      {-0.48f, 0.1f},
                                                                      {-0.3f, 0.3f},
                                                                      {0.3f, 0.3f},
                                                                      {0.44f, 0.2f},
                                                                      {0.5f, 0.2f}}),
                                                 BasicArray<Vector2>({{-0.72f, -0.2f},
                                                                      {-0.6f, 0.24f},
                                                                      {-0.48f, 0.4f},
                                                                      {-0.3f, 0.52f},
                                                                      {-0.12f, top},
                                                                      {0.36f, top},
                                                                      {0.44f, 0.52f},
                                                                      {0.48f, 0.44f},
                                                                      {0.5f, 0.24f}})));
    const float thickness = 0.04f;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, rim, 0.0f), UpOfFigureAccessoryFamilies, 0.64f, 0.56f,
                                         thickness, 24));
    // The brim is round about a point before the middle, as wide as the rim at the sides; it
    // lies just within the rim's faces where the two meet.
    const float pi = std::numbers::pi_v<float>;
    builder.AddMesh(MeshShapes::MakeTubeSector(Vector3(0.0f, rim + 0.005f, 0.16f),
                                               UpOfFigureAccessoryFamilies, 0.64f, 0.4f, thickness - 0.006f,
                                               0.0f, pi, 24));
    builder.AddMesh(MakeNeckGuard(rim, bottom, thickness));
}

} // namespace

// Hair, a cap and a helmet: shells open underneath that fit over the head, held by the
// head's stud in a receiving grid at their origin. Their crown starts above the stud; what
// hangs lower keeps clear of the head.
void FigureAccessoryFamilies::AddHeadwear(BrickCatalog& catalog)
{
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    const struct
    {
        u32 designID;
        const char* name;
        Vector3 min;
        Vector3 max;
        void (*shape)(B& builder, float bottom, float top);
    } parts[] = {
        {3901, "Figure Hair", Vector3(-0.6f, -0.56f, -0.6f), Vector3(0.6f, 0.4f, 0.6f), AddHair},
        {3624, "Figure Cap", Vector3(-0.656f, -0.256f, -0.696f), Vector3(0.656f, 0.376f, 0.732f), AddCap},
        {3834, "Figure Helmet", Vector3(-0.64f, -0.48f, -1.128f), Vector3(0.64f, 0.56f, 0.8f), AddHelmet}};
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        part.shape(builder, part.min.y, part.max.y);
        builder.ExtendOutline(part.min, part.max);
        builder.AddCollisionBox(Vector3(-0.4f, ceiling, -0.4f), Vector3(0.4f, part.max.y, 0.4f));
        builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, 0.0f);
        catalog.Add(builder);
    }
}

// Short legs in one piece, 2x1 studs underneath, as the real ones: two legs side by side
// with a slit between them, each with a foot standing out at the front, under a hip block
// across both whose front rounds in over the legs; the body sits on the top, a hollow peg over
// each leg reaching up into it as the hips' do. Each leg is hollow from below nearly up to the
// top, as wide as its stud's cell and, for the foot's height, reaching forward into the foot.
void FigureAccessoryFamilies::AddShortLegs(BrickCatalog& catalog)
{
    B builder(41879, "Figure Legs Short");
    const float overlap = MeshShapes::PieceOverlap;
    const float x = FigureLegWidth + 0.04f;
    const float slit = 0.04f;
    const float wall = 0.12f;
    const float legTop = 0.68f;
    const float footTop = 0.32f;
    const float back = -0.4f;
    const float legFront = 0.16f;
    const float footFront = 0.4f;
    // The hollow: deep behind the foot, shallow and longer inside it.
    const float hollowTop = 0.84f;
    const float hollowBack = -0.24f;
    const float hollowFront = 0.08f;
    const float footHollowTop = 0.2f;
    const float footHollowFront = 0.24f;
    const auto addBox = [&](float x0, float x1, float y0, float y1, float z0, float z1) {
        builder.AddMesh(
            MeshShapes::MakeBox(Vector3(std::min(x0, x1), y0, z0), Vector3(std::max(x0, x1), y1, z1)));
    };
    for (const float side : {-1.0f, 1.0f})
    {
        const float inner = side * slit;
        const float outer = side * x;
        const float hollowInner = side * (slit + wall);
        const float hollowOuter = side * (x - wall);
        const float wallTop = hollowTop + overlap;
        // The sides, the back and the front of the leg round its hollow.
        addBox(inner, hollowInner + side * overlap, 0.0f, wallTop, back, legFront);
        addBox(hollowOuter - side * overlap, outer, 0.0f, wallTop, back, legFront);
        addBox(hollowInner, hollowOuter, 0.0f, wallTop, back, hollowBack + overlap);
        addBox(hollowInner, hollowOuter, footHollowTop - overlap, wallTop, hollowFront - overlap, legFront);
        // The foot: its sides and toes round the hollow's front, and its top over it.
        addBox(inner, hollowInner + side * overlap, 0.0f, footTop, legFront - overlap, footFront);
        addBox(hollowOuter - side * overlap, outer, 0.0f, footTop, legFront - overlap, footFront);
        addBox(hollowInner, hollowOuter, 0.0f, footTop, footHollowFront - overlap, footFront);
        addBox(hollowInner, hollowOuter, footHollowTop, footTop, legFront - overlap, footHollowFront);
    }
    // The slit closes above the legs' tops.
    addBox(-slit - overlap, slit + overlap, legTop, hollowTop + overlap, back, legFront);
    // The hip block over the hollows, and its front rounding in under its top edge down to the
    // legs' fronts.
    addBox(-x, x, hollowTop, MiniLegsHeight, back, legFront);
    const float round = footFront - legFront;
    BasicArray<Vector2> underside = {Vector2(legFront - overlap, legTop)};
    const u32 steps = 6;
    for (u32 k = 1; k <= steps; ++k)
    {
        const float angle = 0.5f * std::numbers::pi_v<float> * static_cast<float>(k) / steps;
        underside.Append(Vector2(legFront + round * std::sin(angle),
                                 std::min(MiniLegsHeight - 0.01f, MiniLegsHeight - round * std::cos(angle))));
    }
    const BasicArray<Vector2> topside = {Vector2(legFront - overlap, MiniLegsHeight),
                                         Vector2(footFront, MiniLegsHeight)};
    builder.AddMesh(MeshShapes::MakeProfileBlock(-x, x, underside, topside));
    for (const float pegX : {-0.4f, 0.4f})
    {
        builder.AddMesh(MeshShapes::MakeTube(Vector3(pegX, MiniLegsHeight - overlap, 0.0f),
                                             UpOfFigureAccessoryFamilies, J::PegRadius, 0.112f,
                                             J::PegHeight + overlap));
    }
    builder.ExtendOutline(Vector3(-x, 0.0f, -0.4f), Vector3(x, MiniLegsHeight + J::PegHeight, 0.4f));
    builder.AddCollisionBox(Vector3(-x, 0.0f, -0.4f), Vector3(x, MiniLegsHeight, 0.4f));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(0.0f, MiniLegsHeight, 0.0f)));
    builder.AddBottom(-0.8f, 0.0f, -0.4f, 2, 1, 0.0f);
    catalog.Add(builder);
}

} // namespace VARO
