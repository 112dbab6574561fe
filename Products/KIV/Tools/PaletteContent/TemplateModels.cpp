#include "PaletteContent/TemplateModels.h"

#include "Base/Geometry/Matrix3D.h"
#include "Base/String.h"
#include "BrickLibrary/BrickLibraryWriter.h"
#include "Connectivity/StorageScene2.h"

#include <numbers>

namespace VARO {

namespace {

constexpr float Pitch = 0.8f;
constexpr float BrickHeight = 0.96f;
constexpr float PlateHeight = 0.32f;

// Which way a part's own +z (the side its slope falls to) points in the model.
enum class Facing
{
    PlusZ,
    PlusX,
    MinusX,
    MinusZ
};

float TurnFor(Facing facing)
{
    constexpr float quarter = std::numbers::pi_v<float> * 0.5f;
    switch (facing)
    {
    case Facing::PlusX:
        return quarter;
    case Facing::MinusX:
        return -quarter;
    case Facing::MinusZ:
        return 2.0f * quarter;
    case Facing::PlusZ:
        break;
    }
    return 0.0f;
}

// Places parts by stud cells of a grid centred on the model's origin: cell column i runs
// along x, row j along z.
class ModelBuilder
{
public:
    ModelBuilder(StorageScene2& target, u32 columns, u32 rows) : model(target), width(columns), depth(rows) {}

    // A part whose footprint covers columns i0..i1 and rows j0..j1, standing at height y.
    void Put(u32 designID, u32 material, u32 i0, u32 j0, u32 i1, u32 j1, float y,
             Facing facing = Facing::PlusZ)
    {
        const float x = (static_cast<float>(i0 + i1) * 0.5f - static_cast<float>(width - 1) * 0.5f) * Pitch;
        const float z = (static_cast<float>(j0 + j1) * 0.5f - static_cast<float>(depth - 1) * 0.5f) * Pitch;
        Matrix3D placement;
        placement.SetRotationY(TurnFor(facing));
        placement.SetTranslation(Vector3(x, y, z));
        Add(designID, material, placement);
    }

private:
    void Add(u32 designID, u32 material, const Matrix3D& placement)
    {
        RefPointer<StorageScene2::Brick> brick = Make<StorageScene2::Brick>();
        brick->designID = designID;
        RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(designID);
        part->materials.Append(material);
        part->brick = brick.Get();
        // Every design used here is rigid: one bone at the part's own placement.
        RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
        bone->transformation = placement;
        bone->part = part.Get();
        part->bones.Append(bone);
        brick->parts.Append(part);
        model.bricks.Append(brick);
    }

    StorageScene2& model;
    u32 width;
    u32 depth;
};

float Course(u32 n)
{
    return PlateHeight + BrickHeight * static_cast<float>(n);
}

// A wall course laid on the edge of a 6 x 8 plate with a door gap in the front row; the
// two kinds of course overlap at the corners and joints.
void LayCourse(ModelBuilder& house, u32 material, u32 trim, float y, bool even)
{
    if (even)
    {
        house.Put(3009, material, 0, 0, 5, 0, y, Facing::PlusX);
        house.Put(3009, material, 0, 1, 0, 6, y);
        house.Put(3009, material, 5, 1, 5, 6, y);
        house.Put(3004, material, 0, 7, 1, 7, y, Facing::PlusX);
        house.Put(3004, material, 4, 7, 5, 7, y, Facing::PlusX);
        return;
    }
    house.Put(3010, material, 1, 0, 4, 0, y, Facing::PlusX);
    house.Put(3009, material, 0, 0, 0, 5, y);
    house.Put(3009, material, 5, 0, 5, 5, y);
    house.Put(3004, material, 0, 6, 0, 7, y);
    house.Put(3004, material, 5, 6, 5, 7, y);
    house.Put(3005, trim, 1, 7, 1, 7, y);
    house.Put(3005, trim, 4, 7, 4, 7, y);
}

// A house of three courses on a 6 x 8 plate, a plate ceiling and a pitched roof of
// slopes with a flat ridge of tiles.
void BuildHouse(StorageScene2& model, const PaletteContentTable::TemplateColours& colours)
{
    ModelBuilder house(model, 6, 8);
    house.Put(3036, colours.base, 0, 0, 5, 7, 0.0f);
    for (u32 n = 0; n < 3; ++n)
        LayCourse(house, colours.main, colours.accent, Course(n), n % 2 == 0);
    const float ceiling = Course(3);
    house.Put(3036, colours.trim, 0, 0, 5, 7, ceiling);
    const float roof = ceiling + PlateHeight;
    for (u32 j : {0u, 4u})
    {
        house.Put(3037, colours.roof, 0, j, 1, j + 3, roof, Facing::MinusX);
        house.Put(3037, colours.roof, 4, j, 5, j + 3, roof, Facing::PlusX);
        house.Put(3001, colours.roof, 2, j, 3, j + 3, roof);
        house.Put(3037, colours.roof, 1, j, 2, j + 3, roof + BrickHeight, Facing::MinusX);
        house.Put(3037, colours.roof, 3, j, 4, j + 3, roof + BrickHeight, Facing::PlusX);
        house.Put(87079, colours.extra, 2, j, 3, j + 3, roof + 2.0f * BrickHeight);
    }
}

// A round trunk on a small lawn with two flowers, and a crown of plates and bricks.
void BuildTree(StorageScene2& model, const PaletteContentTable::TemplateColours& colours)
{
    ModelBuilder tree(model, 6, 6);
    tree.Put(3031, colours.base, 1, 1, 4, 4, 0.0f);
    tree.Put(4073, colours.trim, 4, 4, 4, 4, PlateHeight);
    tree.Put(4073, colours.extra, 1, 4, 1, 4, PlateHeight);
    tree.Put(3941, colours.main, 2, 2, 3, 3, Course(0));
    tree.Put(3941, colours.main, 2, 2, 3, 3, Course(1));
    const float crown = Course(2);
    tree.Put(3958, colours.roof, 0, 0, 5, 5, crown);
    for (u32 i : {1u, 3u})
        for (u32 j : {1u, 3u})
            tree.Put(3003, colours.accent, i, j, i + 1, j + 1, crown + PlateHeight);
    const float top = crown + PlateHeight + BrickHeight;
    tree.Put(3031, colours.roof, 1, 1, 4, 4, top);
    tree.Put(3941, colours.accent, 2, 2, 3, 3, top + PlateHeight);
    tree.Put(4032, colours.roof, 2, 2, 3, 3, top + PlateHeight + BrickHeight);
}

// A small car: a plate on four bricks with pin holes, an axle through each pair and a wheel
// on each axle end, a bonnet sloping to the front and a cabin with a clear windscreen.
void BuildCar(StorageScene2& model, const PaletteContentTable::TemplateColours& colours)
{
    // The car stands on columns 1 to 4; the wheels take columns 0 and 5.
    ModelBuilder car(model, 6, 6);
    const float underside = PlateHeight;
    const float deck = underside + BrickHeight;
    // The holes of the bricks with pin holes lie 0.58 above their foot, the axles there.
    const float axles = underside + 0.58f;
    car.Put(3032, colours.base, 1, 0, 4, 5, deck);
    for (u32 j : {0u, 4u})
    {
        car.Put(3700, colours.base, 1, j, 1, j + 1, underside);
        car.Put(3700, colours.base, 4, j, 4, j + 1, underside);
    }
    for (u32 j : {0u, 4u})
    {
        car.Put(3706, colours.base, 0, j, 5, j + 1, axles);
        car.Put(3482, colours.extra, 0, j, 0, j + 1, axles);
        car.Put(3482, colours.extra, 5, j, 5, j + 1, axles);
    }
    const float body = deck + PlateHeight;
    car.Put(3710, colours.trim, 1, 0, 4, 0, body, Facing::PlusX);
    car.Put(3037, colours.main, 1, 1, 4, 2, body, Facing::MinusZ);
    car.Put(3001, colours.main, 1, 3, 4, 4, body, Facing::PlusX);
    car.Put(3037, colours.accent, 1, 3, 4, 4, body + BrickHeight, Facing::MinusZ);
    car.Put(3710, colours.trim, 1, 5, 4, 5, body, Facing::PlusX);
}

} // namespace

RefPointer<StorageScene2> TemplateModels::Make(const PaletteContentTable::Template& model, KIVBrands brand)
{
    RefPointer<StorageScene2> scene = VARO::Make<StorageScene2>();
    String brandName;
    ToString(brand, brandName);
    scene->metas.Append(StorageScene2::Meta(String("Brand"), String("name"), brandName));
    scene->metas.Append(StorageScene2::Meta(String("BrickSet"), String("version"),
                                            String(BrickLibraryWriter::BrickSetVersion)));
    switch (model.kind)
    {
    case PaletteContentTable::TemplateKind::House:
        BuildHouse(*scene, model.colours);
        break;
    case PaletteContentTable::TemplateKind::Tree:
        BuildTree(*scene, model.colours);
        break;
    case PaletteContentTable::TemplateKind::Car:
        BuildCar(*scene, model.colours);
        break;
    }
    return scene;
}

} // namespace VARO
