#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickLibrary/BrickCatalog.h"
#include "ConnectionFields/ConnectionField.h"
#include "Support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace VARO::BrickLibraryTest {

// The library's catalog, made once per test process.
const BrickCatalog& LibraryCatalog();

// The database the build generates from the catalog, loaded once per test process through
// the brick database, with the trace lines the load wrote. It is the build's own: read it,
// never write into it.
class GeneratedLibrary
{
public:
    static GeneratedLibrary& Get();
    // The build's database folder, for reading its files without loading it.
    static std::filesystem::path Folder();

    GeneratedLibrary(const GeneratedLibrary&) = delete;
    GeneratedLibrary& operator=(const GeneratedLibrary&) = delete;

    // The primitive of a design; fails the test when it is missing.
    const Primitive& GetPrimitive(u32 designID) const;

    std::filesystem::path folder = Folder();
    bool loaded = false;
    std::string loadTrace;
    RefPointer<BrickDatabase> database;

private:
    GeneratedLibrary();
};

// A few designs of the catalog written by the writer into a temporary folder of its own,
// once per test process, for the tests of the writer itself.
class WrittenLibrary
{
public:
    static WrittenLibrary& Get();

    WrittenLibrary(const WrittenLibrary&) = delete;
    WrittenLibrary& operator=(const WrittenLibrary&) = delete;

    // The designs written.
    BrickCatalog catalog;
    // The written database, inside the temporary folder.
    std::filesystem::path folder;
    std::string writeError;
    bool written = false;

private:
    WrittenLibrary();

    Testing::TemporaryFolder temporary{"bricklib"};
};

// Whether a design is one of the parts of an assembly of the catalog.
bool IsAssemblyPart(const BrickCatalog& catalog, u32 designID);

// A part placed in the world: turned about y, then moved.
Matrix3D PlacedAt(const Vector3& position, float turnY = 0.0f);
// Turned about the world x axis through the origin, then moved.
Matrix3D TurnedAboutX(float angle, const Vector3& position);

// The outcome of one field pair between two placed parts.
struct FieldPairResult
{
    u32 fieldA;
    u32 fieldB;
    u32 kind;
    u32 result;
    u32 matchCount;
};

// Every pair of fields of equal kind, tested with world transforms; pairs that do not
// interact are left out.
std::vector<FieldPairResult> TestFieldPairs(const Primitive& a, const Matrix3D& placementA,
                                            const Primitive& b, const Matrix3D& placementB);

// The pairs that connect; none of the pairs may block.
std::vector<FieldPairResult> Connections(const Primitive& a, const Matrix3D& placementA, const Primitive& b,
                                         const Matrix3D& placementB, bool* anyBlocked = nullptr);

// Whether any collision volume of a placed part overlaps one of another placed part,
// boxes taken as turned boxes (not their axis-aligned hulls), spheres as spheres. Volumes
// that only touch do not overlap.
bool VolumesOverlap(const Primitive& a, const Matrix3D& placementA, const Primitive& b,
                    const Matrix3D& placementB);

// The placement of b that puts its field fieldB onto a's field fieldA, turned by angle
// about that field's axis (its local y); flipped, b's field then faces the other way
// (turned half round about the field's x).
Matrix3D PlacementOnField(const Primitive& a, const Matrix3D& placementA, u32 fieldA, const Primitive& b,
                          u32 fieldB, float angle, bool flipped = false);

// The index of a part's first field of the kind and type; fails the test when it has none.
u32 FindField(const Primitive& primitive, u32 kind, u32 type);

} // namespace VARO::BrickLibraryTest
