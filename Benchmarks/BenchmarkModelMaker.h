#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene2.h"
#include "StoredBrickSupport.h"

// The large models the benchmarks open: made brick by brick from the shipped library's
// designs, so that every benchmark times the same wall, plates and beams.

namespace VARO {
namespace Testing {
namespace BenchmarkModels {

constexpr u32 Brick2x4 = 3001;
constexpr u32 Plate2x4 = 3020;
constexpr u32 Beam5 = 32316;
constexpr u32 Pin = 3673;
constexpr float Pitch = 0.8f;
constexpr float BrickHeight = 0.96f;
constexpr float PlateHeight = 0.32f;
constexpr float BeamHoleHeight = 0.4f;

enum class Model
{
    // A running-bond wall of 2 × 4 bricks, 100 bricks a course: one body.
    Wall,
    // Towers of 2 × 4 plates, 100 plates high: one body a tower.
    Plates,
    // Chains of beams, each pinned to the next through one hole: a body a beam.
    Beams,
};

inline Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

class ModelMaker
{
public:
    ModelMaker(BrickDatabase* library, u32 wanted) : database(library), bricksWanted(wanted) {}

    RefPointer<StorageScene2> Make(Model model)
    {
        tree = new StorageScene2;
        tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        switch (model)
        {
        case Model::Wall:
            for (u32 course = 0; !IsFull(); ++course)
            {
                const float shift = course % 2 ? 2.0f * Pitch : 0.0f;
                for (u32 k = 0; k < 100; ++k)
                    Add(Brick2x4, At(0.0f, BrickHeight * course, shift + 4.0f * Pitch * k),
                        21 + (course + k) % 4);
            }
            break;
        case Model::Plates:
            for (u32 tower = 0; !IsFull(); ++tower)
                for (u32 level = 0; level < 100; ++level)
                    Add(Plate2x4,
                        At(6.0f * Pitch * (tower % 10), PlateHeight * level, 8.0f * Pitch * (tower / 10)),
                        21 + (tower + level) % 5);
            break;
        case Model::Beams:
            for (u32 chain = 0; !IsFull(); ++chain)
                for (u32 k = 0; k < 20; ++k)
                {
                    const Matrix3D beam =
                        At(22.0f * Pitch * (chain % 50) + Pitch * k, 0.0f, 8.0f * Pitch * (chain / 50));
                    Add(Beam5, beam, 194);
                    if (k + 1 < 20)
                        Add(Pin, beam * At(0.5f * Pitch, BeamHoleHeight, (k % 2 == 0 ? -1.0f : 1.0f) * Pitch),
                            26);
                }
            break;
        }
        return tree;
    }

private:
    bool IsFull() const { return tree->bricks.GetSize() >= bricksWanted; }

    void Add(u32 designID, const Matrix3D& placement, u32 material)
    {
        if (IsFull())
            return;
        const Primitive* primitive = database->GetPrimitive(designID);
        AppendStoredBrick(*tree, *primitive, designID, placement, material);
    }

    BrickDatabase* database;
    u32 bricksWanted;
    RefPointer<StorageScene2> tree;
};

} // namespace BenchmarkModels
} // namespace Testing
} // namespace VARO
