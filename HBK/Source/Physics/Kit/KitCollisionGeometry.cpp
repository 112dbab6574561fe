#include "Physics/Kit/KitCollisionGeometry.h"

#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitTransformConversion.h"

#include <btBulletCollisionCommon.h>

namespace VARO {

KitCollisionGeometry::KitCollisionGeometry(std::shared_ptr<KitGeometry> shared)
    : geometry(std::move(shared)), object(std::make_unique<btCollisionObject>())
{
    object->setCollisionShape(geometry->GetShape());
    object->setUserPointer(this);
}

KitCollisionGeometry::KitCollisionGeometry(u32 capacity)
    : composite(std::make_unique<btCompoundShape>(false, static_cast<int>(capacity))),
      object(std::make_unique<btCollisionObject>())
{
    composite->setMargin(0.0);
    children.reserve(capacity);
    object->setCollisionShape(composite.get());
    object->setUserPointer(this);
}

KitCollisionGeometry::~KitCollisionGeometry() = default;

void KitCollisionGeometry::SetTransform(const KitTransform& newTransform)
{
    transform = newTransform;
    object->setWorldTransform(ToBulletTransform(transform));
}

void KitCollisionGeometry::AddChild(std::unique_ptr<KitCollisionGeometry> child)
{
    children.push_back(std::move(child));
    RebuildComposite();
}

std::unique_ptr<KitCollisionGeometry> KitCollisionGeometry::TakeLastChild()
{
    if (children.empty())
        return nullptr;
    std::unique_ptr<KitCollisionGeometry> child = std::move(children.back());
    children.pop_back();
    RebuildComposite();
    return child;
}

// Children carry their own composites or geometries; the compound only points at their
// shapes, so it is rebuilt whenever the children change.
void KitCollisionGeometry::RebuildComposite()
{
    if (!composite)
        return;
    while (composite->getNumChildShapes() > 0)
        composite->removeChildShapeByIndex(composite->getNumChildShapes() - 1);
    for (const auto& child : children)
        composite->addChildShape(ToBulletTransform(child->GetTransform()),
                                 child->GetCollisionObject()->getCollisionShape());
}

} // namespace VARO
