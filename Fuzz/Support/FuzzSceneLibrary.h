#pragma once

#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/StorageScene2.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Support/FuzzMemoryFolder.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace VARO {
namespace Fuzz {

// A brick library in memory and what builds scenes of its bricks on the Bullet physics, as the
// program's model loads build them. Its designs, numbered from 1, are all the same small
// studded brick (a 1x2: a box, studs on top, tubes below), each with the decoration markup
// given for it ("" for none).
class FuzzSceneLibrary
{
public:
    explicit FuzzSceneLibrary(std::initializer_list<const char*> decorations);

    // The model file as the version 5 reader reads it with this library, or null when the
    // reader refuses it or it has more bricks than the limit: large models only slow the
    // search down without reaching new code.
    RefPointer<StorageScene2> ReadModel(const std::uint8_t* data, std::size_t size, u32 brickLimit) const;

    FuzzMemoryFolder folder;
    RefPointer<BrickDatabase> database;
    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickConnect> creator;

private:
    static std::string BrickText(const char* decoration);
};

} // namespace Fuzz
} // namespace VARO
