/*
 * Loads masks from bitmap files and gives callers asking for the same path the same object. The
 * cache holds bare pointers, so each cached mask carries a back pointer to its factory and the key
 * it was stored under, and RemoveMask uses that key to find the entry. One recursive mutex guards
 * the cache.
 */
#include "UI/BitmapMaskFactory.h"

#include "Storage/Path.h"

namespace VARO {

BitmapMaskFactory::~BitmapMaskFactory()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Masks may outlive the factory, so none may keep a pointer to it.
    for (auto& entry : cache)
        entry.second->factory = nullptr;
    cache.Clear();
}

RefPointer<Object> BitmapMaskFactory::MakeObject(ObjectFactoryArgs* args)
{
    auto* load = dynamic_cast<BitmapMask::LoadArgs*>(args);
    return load ? GetMask(load->path) : nullptr;
}

RefPointer<BitmapMask> BitmapMaskFactory::GetMask(const Path& path)
{
    return FindOrLoad(path);
}

RefPointer<BitmapMask> BitmapMaskFactory::FindOrLoad(const Path& path)
{
    const String key = path.GetString(true);
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (BitmapMask** cached = cache.Lookup(key))
    {
        // A mask whose last reference is going is already leaving the cache.
        if ((*cached)->GetRefCount() > 0)
            return *cached;
    }
    RefPointer<BitmapMask> mask = Make<BitmapMask>();
    if (!mask->LoadFromBMP(path))
        return nullptr;
    // Set only after a successful load, so a mask that failed has neither a back pointer nor an
    // entry.
    mask->factory = this;
    mask->cacheKey = key;
    cache[key] = mask.Get();
    return mask;
}

void BitmapMaskFactory::RemoveMask(BitmapMask* mask)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto found = cache.Find(mask->cacheKey);
    // A newer mask may have taken over the key from a dying one; comparing pointers keeps the
    // dying one from erasing its successor's entry.
    if (found != cache.end() && found->second == mask)
        cache.Erase(found);
}

u32 BitmapMaskFactory::GetCachedCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return cache.GetSize();
}

} // namespace VARO
