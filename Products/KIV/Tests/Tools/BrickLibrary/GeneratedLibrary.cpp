#include "GeneratedLibrary.h"

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "BrickLibrary/BrickLibraryWriter.h"
#include "Connectivity/ConnectionFields/ConnectionResult.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

namespace VARO::BrickLibraryTest {

GeneratedLibrary& GeneratedLibrary::Get()
{
    static GeneratedLibrary library;
    return library;
}

GeneratedLibrary::GeneratedLibrary() : catalog(BrickCatalog::MakeLibrary())
{
    if (!temporary.IsCreated() || !BrickLibraryWriter::StartStorage())
        return;
    folder = std::filesystem::path(temporary.Native()) / "db";
    String error;
    const String nativeFolder(folder.c_str());
    written = BrickLibraryWriter::WriteDatabase(catalog, nativeFolder, error);
    writeError = error.ToUTF8().GetData();
    if (!written)
        return;

    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const u32 start = GetTraceLog().GetLength();
    RefPointer<Directory> directory =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(nativeFolder), false);
    if (directory)
    {
        database = RefPointer<BrickDatabase>(new BrickDatabase(directory.Get()));
        loaded = database->Load(false, true);
    }
    loadTrace = GetTraceLog().SubString(start).ToUTF8().GetData();
    SetTraceFlags(savedFlags);
}

GeneratedLibrary::~GeneratedLibrary()
{
    // The database lets go of its files before the folder goes.
    database = nullptr;
}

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
    if (anyBlocked != nullptr)
        *anyBlocked = blocked;
    return connected;
}

} // namespace VARO::BrickLibraryTest
