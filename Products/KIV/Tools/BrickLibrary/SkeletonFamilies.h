#pragma once

namespace VARO {

class BrickCatalog;

// The skeleton and robot figures' bodies, legs, arms and the robot's neck.
class SkeletonFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
