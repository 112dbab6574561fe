/*
 * Gives the brick library tests their shared databases and the geometry they check them with. One
 * library loads the shipped database and the other writes a small catalog into a temporary folder;
 * each does its work once, on the first Get(), and keeps the outcome in members for the tests to
 * check. The free functions take primitives with their placements and report which connection
 * fields meet and whether collision volumes overlap. In a product of placements the outer one
 * stands on the left, as in placement * bone * volume.
 */
#include "GeneratedLibrary.h"

#include "Base/Platform.h"
#include "BrickLibrary/BrickLibraryWriter.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VARO::BrickLibraryTest {

namespace {

// A brick, a rigid single-stud plate and a jumper with an older number: enough for every
// file the writer makes, and quick to write.
const u32 WrittenDesignIDs[] = {3001, 3024, 3794};

} // namespace

// The catalog is built on the first call and then shared, so every caller sees the same designs.
const BrickCatalog& LibraryCatalog()
{
    static const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    return catalog;
}

GeneratedLibrary& GeneratedLibrary::Get()
{
    static GeneratedLibrary library;
    return library;
}

std::filesystem::path GeneratedLibrary::Folder()
{
    return KIVMAKER_SHIPPED_DATABASE;
}

GeneratedLibrary::GeneratedLibrary()
{
    // Storage has to be started before RootDirectory is used; if that fails, nothing is opened or
    // loaded.
    if (!BrickLibraryWriter::StartStorage())
        return;
    const Testing::TraceLines trace;
    RefPointer<Directory> directory =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.c_str())), false);
    if (directory)
    {
        database = Make<BrickDatabase>(directory.Get());
        loaded = database->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders());
    }
    loadTrace = trace.Text();
}

WrittenLibrary& WrittenLibrary::Get()
{
    static WrittenLibrary library;
    return library;
}

WrittenLibrary::WrittenLibrary()
{
    // A number the full catalog does not have is passed over, so the tests take their expected
    // count from this catalog and not from the list of numbers.
    for (u32 designID : WrittenDesignIDs)
        if (const BrickDesign* design = LibraryCatalog().Find(designID))
            catalog.Add(*design);
    if (!temporary.IsCreated() || !BrickLibraryWriter::StartStorage())
        return;
    // A subfolder leaves the temporary folder itself free for files that belong beside the
    // database, such as a packed archive.
    folder = std::filesystem::path(temporary.Native()) / "db";
    String error;
    written = BrickLibraryWriter::WriteDatabase(catalog, String(folder.c_str()), error);
    writeError = error.ToUTF8().GetData();
}

// The result is a reference, so a missing design or database still needs an object to return: the
// failure is recorded without ending the test, and one shared empty primitive stands in.
const Primitive& GeneratedLibrary::GetPrimitive(u32 designID) const
{
    const Primitive* primitive = database ? database->GetPrimitive(designID) : nullptr;
    if (primitive == nullptr)
    {
        ADD_FAILURE() << "design " << designID << " is missing";
        static Primitive empty(nullptr, 0);
        return empty;
    }
    return *primitive;
}

bool IsAssemblyPart(const BrickCatalog& catalog, u32 designID)
{
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
        for (const AssemblyPart& part : assembly.parts)
            if (part.designID == designID)
                return true;
    return false;
}

Matrix3D PlacedAt(const Vector3& position, float turnY)
{
    Matrix3D placement;
    placement.SetRotationY(turnY);
    placement.SetTranslation(position);
    return placement;
}

Matrix3D TurnedAboutX(float angle, const Vector3& position)
{
    Matrix3D placement;
    placement.SetRotationX(angle);
    placement.SetTranslation(position);
    return placement;
}

// Tries each field of a's first bone against each field of b's first bone and keeps the pairs of
// equal kind whose result is not None. Blocked pairs are therefore in the list too, and
// Connections sorts them out.
std::vector<FieldPairResult> TestFieldPairs(const Primitive& a, const Matrix3D& placementA,
                                            const Primitive& b, const Matrix3D& placementB)
{
    std::vector<FieldPairResult> results;
    if (a.GetBoneCount() == 0 || b.GetBoneCount() == 0)
        return results;
    const auto& fieldsA = a.GetBone(0).connectionFields;
    const auto& fieldsB = b.GetBone(0).connectionFields;
    for (u32 i = 0; i < fieldsA.GetSize(); ++i)
    {
        for (u32 j = 0; j < fieldsB.GetSize(); ++j)
        {
            const ConnectionField* fieldA = fieldsA[i].Get();
            const ConnectionField* fieldB = fieldsB[j].Get();
            if (fieldA->GetKind() != fieldB->GetKind())
                continue;
            // A new list for each pair, so the size stored below counts this pair's matches alone.
            ConnectionField::ConnectionIndices match;
            const u32 result = fieldA->TestConnection(placementA * fieldA->GetTransformation(), fieldB,
                                                      placementB * fieldB->GetTransformation(), match);
            if (result != ConnectionResult::None)
                results.push_back({i, j, fieldA->GetKind(), result, match.GetSize()});
        }
    }
    return results;
}

std::vector<FieldPairResult> Connections(const Primitive& a, const Matrix3D& placementA, const Primitive& b,
                                         const Matrix3D& placementB, bool* anyBlocked)
{
    std::vector<FieldPairResult> connected;
    bool blocked = false;
    for (const FieldPairResult& pair : TestFieldPairs(a, placementA, b, placementB))
    {
        if (ConnectionResult::IsConnected(pair.result))
            connected.push_back(pair);
        else
            blocked = true;
    }
    // Written on both outcomes, so a caller's flag need not be cleared first; null means the
    // caller does not ask.
    if (anyBlocked != nullptr)
        *anyBlocked = blocked;
    return connected;
}

namespace {

// A volume in the world: its centre, its three unit axes and its half sizes along them.
struct WorldVolume
{
    bool sphere = false;
    Vector3 center;
    Vector3 axes[3];
    float half[3] = {0.0f, 0.0f, 0.0f};
};

WorldVolume Place(const Primitive::CollisionVolume& volume, const Matrix3D& placement)
{
    const Matrix3D world = placement * volume.transformation;
    WorldVolume placed;
    placed.sphere = volume.type == Primitive::CollisionVolume::Sphere;
    placed.center = Vector3() * world;
    const Vector3 units[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (int i = 0; i < 3; ++i)
    {
        // Subtracting the centre takes the translation out again: with the centre at (5, 0, 0),
        // the x unit lands on (6, 0, 0) and leaves the axis (1, 0, 0).
        placed.axes[i] = units[i] * world - placed.center;
        placed.axes[i].Normalize();
    }
    // A sphere has its radius in size.x, and all three half sizes repeat it.
    if (placed.sphere)
        placed.half[0] = placed.half[1] = placed.half[2] = volume.size.x;
    else
    {
        placed.half[0] = volume.size.x;
        placed.half[1] = volume.size.y;
        placed.half[2] = volume.size.z;
    }
    return placed;
}

// How far the box reaches along a unit direction from its centre.
float Reach(const WorldVolume& box, const Vector3& direction)
{
    float reach = 0.0f;
    // The absolute value picks the corner farthest along the direction: half sizes 1, 2, 3 on
    // unturned axes reach 0.6 + 1.6 = 2.2 along (0.6, 0.8, 0).
    for (int i = 0; i < 3; ++i)
        reach += box.half[i] * std::fabs(Dot(box.axes[i], direction));
    return reach;
}

// The point of the box nearest to p.
Vector3 Nearest(const WorldVolume& box, const Vector3& p)
{
    Vector3 nearest = box.center;
    const Vector3 offset = p - box.center;
    for (int i = 0; i < 3; ++i)
    {
        // A point inside the box is not clamped on any axis and comes back as itself, at distance
        // zero.
        const float along = std::clamp(Dot(offset, box.axes[i]), -box.half[i], box.half[i]);
        nearest = nearest + box.axes[i] * along;
    }
    return nearest;
}

bool Overlap(const WorldVolume& a, const WorldVolume& b)
{
    // Volumes that merely touch do not count as overlapping: boxes of half size 1 with centres 2
    // apart along x are separate, since 2 >= 1 + 1 - 0.0001, while at 1.99 they overlap.
    const float margin = 1e-4f;
    if (a.sphere && b.sphere)
        return (a.center - b.center).GetLength() < a.half[0] + b.half[0] - margin;
    if (a.sphere || b.sphere)
    {
        const WorldVolume& sphere = a.sphere ? a : b;
        const WorldVolume& box = a.sphere ? b : a;
        return (Nearest(box, sphere.center) - sphere.center).GetLength() < sphere.half[0] - margin;
    }
    // Separating axes: the faces of both boxes and the cross products of their edges.
    std::vector<Vector3> candidates;
    for (int i = 0; i < 3; ++i)
    {
        candidates.push_back(a.axes[i]);
        candidates.push_back(b.axes[i]);
        for (int j = 0; j < 3; ++j)
            candidates.push_back(a.axes[i].Cross(b.axes[j]));
    }
    const Vector3 between = b.center - a.center;
    for (Vector3 axis : candidates)
    {
        // Parallel edges have a cross product of almost no length, which gives no direction to
        // normalize; the face axes already cover that case.
        if (axis.GetLength() < 1e-5f)
            continue;
        axis.Normalize();
        // One axis with a gap proves the boxes apart, so only boxes that pass every candidate
        // overlap.
        if (std::fabs(Dot(between, axis)) >= Reach(a, axis) + Reach(b, axis) - margin)
            return false;
    }
    return true;
}

} // namespace

// Tries every volume of a against every volume of b across all bones, and stops at the first
// overlap.
bool VolumesOverlap(const Primitive& a, const Matrix3D& placementA, const Primitive& b,
                    const Matrix3D& placementB)
{
    for (u32 boneA = 0; boneA < a.GetBoneCount(); ++boneA)
        for (const Primitive::CollisionVolume& x : a.GetBone(boneA).collisionVolumes)
            for (u32 boneB = 0; boneB < b.GetBoneCount(); ++boneB)
                for (const Primitive::CollisionVolume& y : b.GetBone(boneB).collisionVolumes)
                    if (Overlap(Place(x, placementA * a.GetBone(boneA).transformation),
                                Place(y, placementB * b.GetBone(boneB).transformation)))
                        return true;
    return false;
}

// Finds the placement of b that brings its field onto a's, turned by angle about the field's y
// axis. The result times b's field transformation equals placementA times a's field transformation
// times the turn. With no turn, a at the origin, a's field at (0, 1, 0) and b's at (0, -1, 0), b
// lands at (0, 2, 0).
Matrix3D PlacementOnField(const Primitive& a, const Matrix3D& placementA, u32 fieldA, const Primitive& b,
                          u32 fieldB, float angle, bool flipped)
{
    Matrix3D turn;
    turn.SetRotationY(angle);
    if (flipped)
    {
        Matrix3D halfRound;
        halfRound.SetRotationX(std::numbers::pi_v<float>);
        // The half round stands on the right, so it acts first and the turn by angle follows about
        // the y axis of a's field.
        turn = turn * halfRound;
    }
    Matrix3D inverseB;
    inverseB.Invert(b.GetBone(0).connectionFields[fieldB]->GetTransformation());
    return placementA * a.GetBone(0).connectionFields[fieldA]->GetTransformation() * turn * inverseB;
}

// Returns the first match in the first bone, which the primitive must have. Without a match the
// test is marked failed, and the 0 returned then is not a found field.
u32 FindField(const Primitive& primitive, u32 kind, u32 type)
{
    const auto& fields = primitive.GetBone(0).connectionFields;
    for (u32 i = 0; i < fields.GetSize(); ++i)
        if (fields[i]->GetKind() == kind && fields[i]->GetType() == type)
            return i;
    ADD_FAILURE() << "no field of kind " << kind << " and type " << type;
    return 0;
}

} // namespace VARO::BrickLibraryTest
