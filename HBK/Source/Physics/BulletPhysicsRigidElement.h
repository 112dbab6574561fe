#pragma once

#include "Physics/BulletBodyShapeIndex.h"
#include "Physics/BulletPhysicsSceneElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "Physics/Kit/KitTransform.h"

#include <memory>
#include <mutex>

namespace VARO {

class BulletPhysicsScene;

// A rigid element on the kit: one body holding the shapes of all its primitive elements,
// each element as the one geometry that shows its set of shapes, built at the scene's
// flush, where it also takes in the elements that came and went. Its mass is 1 whatever
// its size.
class BulletPhysicsRigidElement : public BaseBrickPhysicsRigidElement, public BulletPhysicsSceneElement
{
public:
    BulletPhysicsRigidElement();

    void ReadTransformation(Matrix3D* out) override;
    void SetTransformation(const Matrix3D& transformation) override;
    // Only while it both moves and turns: a body that only turns does not count.
    bool IsMoving() override;
    void ClearDamping() override;
    void OnAddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) override;
    void OnRemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) override;
    void Build() override;
    void DestroyBody() override { DestroyPart(); }

    // The body's full pose; without a body, the stored transformation's.
    KitTransform GetPose();
    // The stored transformation becomes the body's present pose; the body stays.
    void TakeBodyPose();
    // Puts the body at pose exactly and stores transformation.
    void RestorePose(const KitTransform& pose, const Matrix3D& transformation);
    // None while the element is in no scene on the kit.
    BulletPhysicsScene* GetBulletScene() const;
    // Made at the first cast that asks for it: only bodies of many elements are indexed.
    BulletBodyShapeIndex& GetShapeIndex();

    ~BulletPhysicsRigidElement() override;

private:
    void CreateBody();

    // Most bodies hold a brick or two and never need one, and ten thousand of them would
    // each carry a few hundred bytes of it.
    std::unique_ptr<BulletBodyShapeIndex> shapeIndex;
    // Casts may come from the generator's worker as well as the main thread.
    std::once_flag shapeIndexMade;
};

} // namespace VARO
