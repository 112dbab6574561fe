#pragma once

#include <vector>

namespace VARO {

// Which other elements' shapes an element's shapes ignore: linked primitive elements (the
// parts of one brick, or bricks whose connection asks for it) never collide. The scene's
// intersection tests ask it.
class BulletShapeCollisionFilter
{
public:
    BulletShapeCollisionFilter() = default;
    BulletShapeCollisionFilter(const BulletShapeCollisionFilter&) = delete;
    BulletShapeCollisionFilter& operator=(const BulletShapeCollisionFilter&) = delete;

    // Counted: two links of one pair need two unlinks.
    void Link(const BulletShapeCollisionFilter* other) { ignored.push_back(other); }
    void Unlink(const BulletShapeCollisionFilter* other);
    bool Ignores(const BulletShapeCollisionFilter* other) const;

private:
    std::vector<const BulletShapeCollisionFilter*> ignored;
};

} // namespace VARO
