#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"

// Shared by the scene manager's caches of buffers, geometries, materials and textures.
namespace VARO::SceneManagerCaches {

// Takes the factory's uncounted object, or drops it when it is not of the type asked for.
template <class T> RefPointer<T> Adopt(Object* made)
{
    RefPointer<Object> owner(made);
    return RefPointer<T>(dynamic_cast<T*>(made));
}

template <class Map, class Key> auto* FindIn(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.Get();
}

} // namespace VARO::SceneManagerCaches
