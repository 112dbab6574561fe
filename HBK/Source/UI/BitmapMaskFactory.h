#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"
#include "Base/String.h"
#include "UI/BitmapMask.h"

#include <mutex>

namespace VARO {

class Path;

// Makes bitmap masks from BitmapMask::LoadArgs and shares them: a cache from
// a file's full path (compared without case) to its mask, not counted, so a
// mask leaves it when its last user lets go. Two files of the same name in
// different folders are two masks.
class BitmapMaskFactory : public SpecificObjectFactory
{
public:
    BitmapMaskFactory() = default;
    ~BitmapMaskFactory() override;

    // A new or cached mask, or null.
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;
    RefPointer<BitmapMask> GetMask(const Path& path);

    u32 GetCachedCount();

private:
    friend class BitmapMask;

    // A cached mask, or a new one entered in the cache, or null.
    RefPointer<BitmapMask> FindOrLoad(const Path& path);
    // Takes the mask out of the cache when its entry is still this mask.
    void RemoveMask(BitmapMask* mask);

    std::recursive_mutex mutex;
    BasicMap<String, BitmapMask*, StringCaseInsensitiveLess<String>> cache;
};

} // namespace VARO
