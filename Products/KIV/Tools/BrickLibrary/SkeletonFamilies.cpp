#include "BrickLibrary/SkeletonFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureJoints.h"
#include "BrickMesh/MeshShapes.h"
#include "BrickMesh/SkeletonShapes.h"
#include "ModelIO/LDrawUnits.h"

#include <algorithm>
#include <initializer_list>

#include <numbers>

namespace VARO {

namespace {

using B = DesignBuilder;
using J = FigureJoints;

const Vector3 UpOfSkeletonFamilies(0.0f, 1.0f, 0.0f);

const Vector3 AlongXOfSkeletonFamilies(1.0f, 0.0f, 0.0f);
const Vector3 AlongZOfSkeletonFamilies(0.0f, 0.0f, 1.0f);

// A point of the skeleton's ribcage given as the real part's drawing has it (x across, y
// down from the collar, both in LDraw units), in our units with the body's origin at the
// foot of its leg posts' caps.
Vector2 RibcagePoint(float x, float y)
{
    constexpr float CollarDrop = 51.0f;
    return Vector2(x * LDrawUnits::ModelUnitsPerLDU, (CollarDrop - y) * LDrawUnits::ModelUnitsPerLDU);
}

// A band of the ribcage mirrored from the right half to the left: sideA and sideB as for
// MakeBand, right half only, listed from the middle outwards.
BasicArray<Vector2> MirroredRibcageSide(std::initializer_list<Vector2> rightHalf, bool includesMiddle)
{
    BasicArray<Vector2> side;
    const Vector2* const begin = rightHalf.begin();
    for (const Vector2* point = rightHalf.end(); point != begin;)
    {
        --point;
        if (includesMiddle && point == begin)
            break;
        side.Append(Vector2(-point->x, point->y));
    }
    for (const Vector2& point : rightHalf)
        side.Append(point);
    return side;
}

// The ribcage as thin as the real one: a collar under the neck, a side bar down each flank,
// three ribs curving down from the spine to the flanks with open gaps between them, the spine
// down the middle to a flat pelvis, and two plates from the pelvis down to the leg posts.
void AddRibcage(B& builder, float halfDepth)
{
    const float front = halfDepth;
    const float back = -halfDepth;
    const auto band = [&](std::initializer_list<Vector2> sideA, std::initializer_list<Vector2> sideB) {
        builder.AddMesh(SkeletonShapes::MakeBand(MirroredRibcageSide(sideA, true),
                                                 MirroredRibcageSide(sideB, true), back, front));
    };
    // The collar: straight across at the top, narrowing below.
    band({RibcagePoint(0.0f, 0.0f), RibcagePoint(13.0f, 0.0f), RibcagePoint(13.9f, 0.8f)},
         {RibcagePoint(0.0f, 3.8f), RibcagePoint(8.7f, 3.8f), RibcagePoint(9.4f, 4.4f)});
    // The ribs, top to bottom, each running a little into the side bars.
    band({RibcagePoint(0.0f, 10.05f), RibcagePoint(6.19f, 9.1f), RibcagePoint(12.4f, 6.9f)},
         {RibcagePoint(0.0f, 7.05f), RibcagePoint(4.56f, 6.46f), RibcagePoint(9.2f, 4.9f)});
    band({RibcagePoint(0.0f, 17.55f), RibcagePoint(4.63f, 17.08f), RibcagePoint(9.06f, 15.69f),
          RibcagePoint(13.6f, 13.4f)},
         {RibcagePoint(0.0f, 14.55f), RibcagePoint(4.2f, 14.05f), RibcagePoint(8.99f, 12.35f),
          RibcagePoint(13.0f, 10.0f)});
    band({RibcagePoint(0.0f, 26.55f), RibcagePoint(6.79f, 25.4f), RibcagePoint(13.88f, 21.72f),
          RibcagePoint(16.1f, 17.95f)},
         {RibcagePoint(0.0f, 23.54f), RibcagePoint(6.24f, 22.54f), RibcagePoint(11.06f, 19.92f),
          RibcagePoint(13.5f, 15.5f)});
    // The side bars, from the collar's corners down to the lowest rib.
    for (const float side : {-1.0f, 1.0f})
    {
        BasicArray<Vector2> outer;
        BasicArray<Vector2> inner;
        for (const Vector2& point : {RibcagePoint(13.89f, 0.8f), RibcagePoint(14.9f, 6.7f),
                                     RibcagePoint(16.37f, 14.48f), RibcagePoint(16.17f, 17.87f)})
            outer.Append(Vector2(side * point.x, point.y));
        for (const Vector2& point : {RibcagePoint(8.68f, 3.8f), RibcagePoint(11.96f, 6.69f),
                                     RibcagePoint(12.58f, 10.1f), RibcagePoint(13.14f, 15.79f)})
            inner.Append(Vector2(side * point.x, point.y));
        builder.AddMesh(SkeletonShapes::MakeBand(outer, inner, back, front));
    }
    // The spine, round, from the collar down to the pelvis.
    const float spineBottom = RibcagePoint(0.0f, 32.8f).y;
    const float spineTop = RibcagePoint(0.0f, 3.8f).y;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, spineBottom - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfSkeletonFamilies, 0.17f, spineTop - spineBottom));
    // The pelvis and the two plates below it that carry the leg posts.
    const float pelvisTop = spineBottom;
    const float pelvisBottom = RibcagePoint(0.0f, 36.55f).y;
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(-0.65f, pelvisBottom, back), Vector3(0.65f, pelvisTop, front)));
    for (const float side : {-1.0f, 1.0f})
    {
        const float inner = side * 0.12f;
        const float outer = side * 0.24f;
        builder.AddMesh(MeshShapes::MakeBox(
            Vector3(std::min(inner, outer), 0.0f, back),
            Vector3(std::max(inner, outer), pelvisBottom + MeshShapes::PieceOverlap, front)));
    }
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-0.125f, J::SkeletonLegPostHeight, 0.0f),
                                             AlongXOfSkeletonFamilies, 0.09f, 0.25f));
}

// A post along x at height y from the body out to reach, ending in a wider cap: the legs'
// posts and the arms'.
void AddPost(B& builder, float side, float y, float from, float reach)
{
    const float capLength = 0.088f;
    const Vector3 outward(side, 0.0f, 0.0f);
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(side * from, y, 0.0f), outward, 0.16f,
                                             reach - capLength - from + MeshShapes::PieceOverlap));
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(side * (reach - capLength), y, 0.0f), outward, 0.24f, capLength));
}

// The skeleton's body: a ribcage as thin as the real one with open gaps between its ribs, a
// post either side at the shoulders for the arms, a post either side below the pelvis for
// each leg, and a hollow peg up the neck into the head.
void AddSkeletonBody(BrickCatalog& catalog)
{
    B builder(60115, "Figure Skeleton Torso");
    const float neckHeight = J::SkeletonNeckHeight;
    const float shoulderHeight = J::SkeletonShoulderHeight;
    const float depth = 0.25f;
    AddRibcage(builder, depth);
    // The posts have no collision: the arms' and legs' clips close round them.
    const float armPostReach = 1.052f;
    const float legPostReach = 0.648f;
    for (const float side : {-1.0f, 1.0f})
    {
        AddPost(builder, side, shoulderHeight, 0.55f, armPostReach);
        AddPost(builder, side, J::SkeletonLegPostHeight, 0.2f, legPostReach);
        builder.AddHinge(
            J::LegPost, DesignFrame::AlongX(Vector3(side * J::SkeletonLegX, J::SkeletonLegPostHeight, 0.0f)));
    }
    // The neck's peg stands up inside the head, so it has no collision either.
    const float collar = RibcagePoint(0.0f, 0.0f).y;
    const float pegTop = RibcagePoint(0.0f, -12.5f).y;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, collar - MeshShapes::PieceOverlap, 0.0f),
                                         UpOfSkeletonFamilies, 0.24f, 0.16f,
                                         pegTop - collar + MeshShapes::PieceOverlap));
    builder.ExtendOutline(Vector3(-armPostReach, 0.0f, -depth), Vector3(armPostReach, pegTop, depth));
    // The ribcage blocks between the arms and below the head; the arms hang beside it.
    builder.AddCollisionBox(Vector3(-0.42f, RibcagePoint(0.0f, 36.55f).y, -depth),
                            Vector3(0.42f, neckHeight, depth));
    J::AddBodyFields(builder, neckHeight, shoulderHeight, depth);
    catalog.Add(builder);
}

// A robot's body as the real mechanical torso: a pin across the hips that the legs' clip
// grips (the origin), two struts up to a chest that leans back towards its top, a pin
// through the shoulders whose ends take the arms, and a stud on the back.
void AddRobotBody(BrickCatalog& catalog)
{
    B builder(30375, "Figure Robot Torso");
    const float neckHeight = J::RobotNeckHeight;
    const float shoulderHeight = J::RobotShoulderHeight;
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(-0.24f, 0.0f, 0.0f), AlongXOfSkeletonFamilies, 0.16f, 0.48f));
    for (const float side : {-1.0f, 1.0f})
    {
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(side * 0.24f, 0.0f, 0.0f), Vector3(side, 0.0f, 0.0f),
                                                 0.2f, 0.12f));
        const Vector3 strutMin(side > 0 ? 0.18f : -0.35f, 0.12f, 0.0f);
        const Vector3 strutMax(side > 0 ? 0.35f : -0.18f, 0.56f, 0.19f);
        builder.AddMesh(MeshShapes::MakeBox(strutMin, strutMax));
        builder.AddCollisionBox(Vector3(strutMin.x, 0.22f, strutMin.z),
                                Vector3(strutMax.x, 0.44f, strutMax.z));
    }
    // The chest seen from the side: flat at the back, leaning back from the front of the
    // ribs to a narrow ridge between the shoulders.
    const float halfWidth = 0.46f;
    const BasicArray<Vector2> bottom{Vector2(-0.28f, 0.44f), Vector2(-0.17f, 0.44f), Vector2(0.07f, 0.41f),
                                     Vector2(0.36f, 0.72f)};
    const BasicArray<Vector2> top{Vector2(-0.28f, 1.28f),     Vector2(-0.04f, neckHeight),
                                  Vector2(0.08f, neckHeight), Vector2(0.28f, 1.32f),
                                  Vector2(0.31f, 1.16f),      Vector2(0.34f, 1.0f),
                                  Vector2(0.36f, 0.8f),       Vector2(0.36f, 0.72f)};
    builder.AddMesh(MeshShapes::MakeProfileBlock(-halfWidth, halfWidth, bottom, top));
    builder.AddCollisionBox(Vector3(-halfWidth, 0.44f, -0.28f),
                            Vector3(halfWidth, neckHeight - 0.02f, 0.36f));
    // The shoulder pin has no collision: the arms' shoulders close round its ends.
    const float pinReach = 0.8f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-pinReach, shoulderHeight, 0.0f),
                                             AlongXOfSkeletonFamilies, 0.16f, 2.0f * pinReach));
    // A stud on the flat back, facing backwards, that takes a plate or brick like any other.
    const float back = -0.28f;
    const Vector3 studBase(0.0f, 0.7f, back);
    builder.AddMesh(MeshShapes::MakeCylinder(
        studBase + Vector3(0.0f, 0.0f, MeshShapes::PieceOverlap), -AlongZOfSkeletonFamilies,
        MeshShapes::StudRadius, MeshShapes::StudHeight + MeshShapes::PieceOverlap, B::StudSegments));
    builder
        .AddField("Simple2DField", DesignFrame::Turned(AlongXOfSkeletonFamilies, -90.0f,
                                                       studBase - Vector3(B::GridStep, B::GridStep, 0.0f)))
        .Set("type", B::KnobGrid)
        .Set("width", 2u)
        .Set("height", 2u);
    // The outline stops at the back's face, under the stud, as at every other stud.
    builder.ExtendOutline(Vector3(-pinReach, -0.2f, back), Vector3(pinReach, neckHeight, 0.36f));
    J::AddBodyFields(builder, neckHeight, shoulderHeight, 0.36f);
    catalog.Add(builder);
}

// One of the skeleton's legs, the same part on either side: a clip open upward round the
// body's leg post at the top, a round knee, a thin shin with a ring halfway down and a foot rounded at the
// heel with toes in front, which takes one stud from below.
void AddSkeletonLeg(BrickCatalog& catalog)
{
    B builder(6266, "Figure Skeleton Leg");
    const float clipY = J::SkeletonLegClipHeight;
    const float foot = 0.32f;
    const float heel = 0.32f;
    const float hole = MeshShapes::StudRadius;
    builder.AddMesh(MeshShapes::MakeHollowCylinder(Vector3(), UpOfSkeletonFamilies, heel, hole, foot, 0.1f));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-heel, 0.0f, hole), Vector3(heel, foot, 0.34f)));
    for (const float side : {-1.0f, 1.0f})
        builder.AddMesh(MeshShapes::MakeBox(Vector3(side > 0 ? hole + 0.005f : -heel, 0.0f, 0.005f),
                                            Vector3(side > 0 ? heel : -hole - 0.005f, foot, hole + 0.01f)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.2f, 0.0f, 0.34f - MeshShapes::PieceOverlap),
                                        Vector3(0.2f, 0.24f, 0.4f)));
    builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
    const float knee = 0.7f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, foot - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfSkeletonFamilies, 0.16f,
                                             knee - foot + MeshShapes::PieceOverlap));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, 0.48f, 0.0f), UpOfSkeletonFamilies, 0.24f, 0.16f));
    builder.AddMesh(MeshShapes::MakeSphere(Vector3(0.0f, knee + 0.02f, 0.0f), 0.16f));
    // The hip: a block over the knee and the clip round the post above it.
    const float clipOuter = 0.24f;
    const float clipInner = 0.16f;
    const float clipTop = clipY + 0.224f;
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.16f, 0.82f, -0.198f),
                                        Vector3(0.16f, clipY - clipInner - 0.005f, 0.198f)));
    builder.AddMesh(SkeletonShapes::MakeUpwardClip(Vector3(0.0f, clipY, 0.0f), 0.16f, clipInner, clipOuter,
                                                   clipTop - clipY));
    builder.ExtendOutline(Vector3(-heel, 0.0f, -heel), Vector3(heel, clipTop, 0.4f));
    // Foot and shin collide; the clip closes round the post and has none.
    builder.AddCollisionBox(Vector3(-heel, 0.0f, -heel), Vector3(heel, foot, 0.4f));
    builder.AddCollisionBox(Vector3(-0.16f, foot, -0.16f), Vector3(0.16f, 0.84f, 0.16f));
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::LegClip, DesignFrame::AlongX(Vector3(0.0f, clipY, 0.0f)), -turn, turn, -turn,
                            turn);
    catalog.Add(builder);
}

// The robot's legs in one piece: a clip open upward at the top round the body's hip pin, a
// bar across the hips, and either side a thin thigh and shin meeting at a round knee over a
// broad flat foot, closed on top, that takes one stud from below.
void AddRobotLegs(BrickCatalog& catalog)
{
    B builder(30376, "Figure Robot Legs");
    const float clipY = J::RobotLegClipHeight;
    const float clipOuter = 0.24f;
    const float clipInner = 0.16f;
    const float clipTop = clipY + 0.2f;
    builder.AddMesh(SkeletonShapes::MakeUpwardClip(Vector3(0.0f, clipY, 0.0f), 0.16f, clipInner, clipOuter,
                                                   clipTop - clipY));
    const Vector3 barMin(-0.36f, 1.48f, -0.172f);
    const Vector3 barMax(0.36f, clipY - clipInner - 0.005f, 0.172f);
    builder.AddMesh(MeshShapes::MakeBox(barMin, barMax));
    builder.AddCollisionBox(barMin, Vector3(barMax.x, 1.64f, barMax.z));
    const float foot = 0.32f;
    const float knee = 1.04f;
    for (const float side : {-1.0f, 1.0f})
    {
        const float legInner = side > 0 ? 0.2f : -0.36f;
        const float legOuter = side > 0 ? 0.36f : -0.2f;
        builder.AddMesh(MeshShapes::MakeBox(Vector3(legInner, foot - MeshShapes::PieceOverlap, -0.1f),
                                            Vector3(legOuter, barMin.y + MeshShapes::PieceOverlap, 0.1f)));
        builder.AddMesh(MeshShapes::MakeCylinder(Vector3(side * 0.18f, knee, 0.0f), Vector3(side, 0.0f, 0.0f),
                                                 0.16f, 0.2f));
        builder.AddCollisionBox(Vector3(legInner, foot, -0.1f), Vector3(legOuter, barMin.y, 0.1f));
        // Under the foot a slot, round at its front, runs in from the heel; a stud fits its
        // round end. A toe in front.
        const float x = side * 0.4f;
        builder.AddMesh(SkeletonShapes::MakeBlockWithSlotBelow(Vector3(x - 0.36f, 0.0f, -0.32f),
                                                               Vector3(x + 0.36f, foot, 0.3f), x, 0.0f,
                                                               MeshShapes::StudRadius, 0.2f));
        builder.AddMesh(MeshShapes::MakeBox(Vector3(x - 0.1f, 0.0f, 0.3f - MeshShapes::PieceOverlap),
                                            Vector3(x + 0.1f, 0.2f, 0.4f)));
        builder.AddCollisionBox(Vector3(x - 0.36f, 0.0f, -0.32f), Vector3(x + 0.36f, foot, 0.4f));
        builder.AddBottom(x - 0.4f, 0.0f, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
    }
    builder.ExtendOutline(Vector3(-0.76f, 0.0f, -0.32f), Vector3(0.76f, clipTop, 0.4f));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(0.0f, clipY, 0.0f)));
    catalog.Add(builder);
}

// The skeleton's arm, the same part on either shoulder (turned half round on the right):
// a fork round the body's shoulder at the pivot, the origin, a bone down to a wide elbow, a
// short forearm and a hand that is a clip round a bar along x, open at the bottom.
void AddSkeletonArm(BrickCatalog& catalog)
{
    B builder(6265, "Figure Arm Skeleton");
    const float ringRadius = 0.2f;
    builder.AddMesh(SkeletonShapes::MakeFork(Vector3(), ringRadius, 0.16f, ringRadius, -0.12f));
    const float elbowTop = -0.52f;
    const float elbowBottom = -0.68f;
    const float wrist = -0.8f;
    const float handTop = -0.96f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, elbowTop, 0.0f), UpOfSkeletonFamilies, 0.16f,
                                             -0.17f - elbowTop));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, elbowBottom, 0.0f), UpOfSkeletonFamilies, 0.24f,
                                             elbowTop - elbowBottom));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, wrist - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfSkeletonFamilies, 0.16f,
                                             elbowBottom - wrist + 2.0f * MeshShapes::PieceOverlap));
    const float hand = 0.24f;
    const Vector3 grip(0.0f, handTop - hand, 0.0f);
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(-0.16f, handTop - 0.03f, -0.1f), Vector3(0.16f, wrist, 0.1f)));
    // The clip's tips stop an eighth of a turn either side of straight down.
    const float opening = 0.25f * std::numbers::pi_v<float>;
    builder.AddMesh(MeshShapes::MakeTubeSector(grip - Vector3(0.16f, 0.0f, 0.0f), AlongXOfSkeletonFamilies,
                                               hand, 0.16f, 0.32f, opening,
                                               2.0f * std::numbers::pi_v<float> - opening));
    const float tips = grip.y - hand * std::cos(opening);
    builder.ExtendOutline(Vector3(-ringRadius, tips, -hand), Vector3(ringRadius, ringRadius, hand));
    // The arm below the shoulder, clear of the body beside it.
    builder.AddCollisionBox(Vector3(-0.16f, tips, -hand), Vector3(0.16f, -0.24f, hand));
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::ArmShoulder, DesignFrame::AlongX(Vector3()), -turn, turn, -turn, turn);
    catalog.Add(builder);
}

// A thin arm for the robot's body, the same part on either shoulder (turned
// half round on the right): it hangs straight down from its shoulder pivot, the origin, on
// the +x side, and ends in a clip that grips a bar.
void AddStraightArm(BrickCatalog& catalog, u32 designID, const char* name, float thickness)
{
    B builder(designID, name);
    const float shoulderRadius = 0.2f;
    const Vector3 shoulder(0.14f, 0.0f, 0.0f);
    const float length = 1.0f;
    builder.AddMesh(MeshShapes::MakeSphere(shoulder, shoulderRadius, 16, 8));
    builder.AddMesh(MeshShapes::MakeCylinder(shoulder, Vector3(-1.0f, 0.0f, 0.0f), 0.1f, shoulder.x + 0.28f));
    builder.AddMesh(MeshShapes::MakeCylinder(shoulder - UpOfSkeletonFamilies * length, UpOfSkeletonFamilies,
                                             thickness, length));
    const float gripRadius = 0.2f;
    const Vector3 grip(shoulder.x, -length - gripRadius + 0.04f, 0.0f);
    builder.AddMesh(MeshShapes::MakeTube(grip - Vector3(0.0f, 0.0f, 0.12f), Vector3(0.0f, 0.0f, 1.0f),
                                         gripRadius, 0.12f, 0.24f));
    builder.ExtendOutline(Vector3(-0.28f, grip.y - gripRadius, -shoulderRadius),
                          Vector3(shoulder.x + shoulderRadius, shoulderRadius, shoulderRadius));
    // The arm below the shoulder, clear of the body beside it.
    builder.AddCollisionBox(Vector3(0.01f, grip.y - gripRadius, -gripRadius),
                            Vector3(shoulder.x + shoulderRadius, -shoulderRadius, gripRadius));
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::ArmShoulder, DesignFrame::AlongX(Vector3()), -turn, turn, -turn, turn);
    catalog.Add(builder);
}

// A robot's neck piece: it sits on a body's neck like a head and carries the head higher.
void AddRobotNeck(BrickCatalog& catalog)
{
    B builder(30377, "Figure Robot Neck");
    const float height = 0.4f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), UpOfSkeletonFamilies, 0.14f, height));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, 0.12f, 0.0f), UpOfSkeletonFamilies, 0.26f, 0.08f));
    builder.ExtendOutline(Vector3(-0.26f, 0.0f, -0.26f), Vector3(0.26f, height, 0.26f));
    builder.AddCollisionBox(Vector3(-0.26f, 0.04f, -0.26f), Vector3(0.26f, 0.24f, 0.26f));
    builder.AddFixed(J::HeadUnder, J::AxisYOnly, DesignFrame::At(Vector3()));
    builder.AddFixed(J::Neck, J::AxisYOnly, DesignFrame::At(Vector3(0.0f, height, 0.0f)));
    catalog.Add(builder);
}

} // namespace

void SkeletonFamilies::AddTo(BrickCatalog& catalog)
{
    AddSkeletonBody(catalog);
    AddRobotBody(catalog);
    AddSkeletonLeg(catalog);
    AddRobotLegs(catalog);
    AddSkeletonArm(catalog);
    AddStraightArm(catalog, 30529, "Figure Arm Robot", 0.12f);
    AddRobotNeck(catalog);
}

} // namespace VARO
