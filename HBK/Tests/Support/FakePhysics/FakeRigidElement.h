#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

namespace VARO::Testing {

// A rigid element whose "body" is a flag: built when it has primitives at a flush.
class FakeRigidElement : public BaseBrickPhysicsRigidElement
{
public:
    void ReadTransformation(Matrix3D* out) override
    {
        GetTransformation(*out);
        // A falling body moves down by one unit per step the scene made.
        if (falling)
            out->GetTranslation().y -= 1.0f;
    }
    void SetTransformation(const Matrix3D& pose) override { SetStoredTransformation(pose); }
    bool IsMoving() override { return falling; }
    void ClearDamping() override {}
    void OnAddPrimitiveElement(BaseBrickPhysicsPrimitiveElement*) override {}
    void OnRemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement*) override {}
    void Build() override
    {
        BaseBrickPhysicsRigidElement::Build();
        ++buildCount;
        hasBody = !GetPrimitives().IsEmpty();
    }
    void DestroyBody() override { hasBody = false; }

    u32 buildCount = 0;
    bool hasBody = false;
    bool falling = false;
};

} // namespace VARO::Testing
