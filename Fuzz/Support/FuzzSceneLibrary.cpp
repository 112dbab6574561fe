/*
 * Builds a small brick library in memory and reads fuzzed model files against it. The constructor
 * goes in a fixed order: the primitive files are written, the database loads them, and the brick
 * creator is made from the physics and that database. ReadModel then parses bytes straight from
 * memory, without a file in the folder.
 */
#include "Support/FuzzSceneLibrary.h"

#include "Base/AString.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Physics/BulletBrickPhysics.h"
#include "Support/FuzzTarget.h"

namespace VARO {
namespace Fuzz {

FuzzSceneLibrary::FuzzSceneLibrary(std::initializer_list<const char*> decorations)
{
    int design = 0;
    for (const char* decoration : decorations)
    {
        const std::string text = BrickText(decoration);
        // Incremented before use, so the first decoration becomes Primitives/1.xml and a list of
        // three gives designs 1 to 3.
        const std::string name = "Primitives/" + std::to_string(++design) + ".xml";
        Check(folder.WriteFile(name.c_str(), text.data(), text.size()), "the library files are written");
    }
    database = Make<BrickDatabase>(folder.Get());
    Check(database->Load(true, false), "the library loads");
    physics = InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    creator = Make<BrickConnect>(physics.Get(), database.Get());
}

RefPointer<StorageScene2> FuzzSceneLibrary::ReadModel(const std::uint8_t* data, std::size_t size,
                                                      u32 brickLimit) const
{
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database.Get());
    // The brick limit can be tested only after the whole file is read. A model of exactly
    // brickLimit bricks is still returned.
    if (!loader->Read(AString(reinterpret_cast<const char*>(data), static_cast<u32>(size)), *model, 0) ||
        model->bricks.GetSize() > brickLimit)
        return RefPointer<StorageScene2>();
    return model;
}

std::string FuzzSceneLibrary::BrickText(const char* decoration)
{
    // The decoration goes in unescaped between Connectivity and PhysicsAttributes, so it must be
    // complete elements or empty. The first field's ty of 0.96 matches the bounding box's maxY,
    // its top.
    return std::string(
               "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
               "<Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"0.8\" maxY=\"0.96\" maxZ=\"1.6\"/>"
               "</Bounding><Collision><Box sX=\"0.38\" sY=\"0.46\" sZ=\"0.78\" tx=\"0.4\" ty=\"0.48\" "
               "tz=\"0.8\"/></Collision><Connectivity>"
               "<Simple2DField type=\"3\" width=\"2\" height=\"4\" ty=\"0.96\"/>"
               "<Simple2DField type=\"12\" width=\"2\" height=\"4\" ax=\"1\" ay=\"0\" az=\"0\" angle=\"180\" "
               "tz=\"1.6\"/></Connectivity>") +
           decoration +
           "<PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0.48,0\" mass=\"1\"/>"
           "</VAROPrimitive>";
}

} // namespace Fuzz
} // namespace VARO
