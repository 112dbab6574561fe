/*
 * Holds the solver anchor and the field pair that a derived aligner works on, restarts or stops it
 * on a new pick, and turns field placements into frames in the world and in the body.
 */
#include "Connectivity/Aligner.h"

#include "ConnectionFields/ConnectionField.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

namespace VARO {

Aligner::Aligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target)
    : solverAnchor(anchor), ownField(own), targetField(target)
{
}

void Aligner::FollowPick(const Field& own, const Field& target)
{
    if (own == ownField && target == targetField)
        Start();
    else
        Stop();
}

Matrix3D Aligner::GetBodyTransformation() const
{
    Matrix3D body;
    if (BaseBrickPhysicsRigidElement* element = solverAnchor->GetElement())
        element->GetTransformation(body);
    return body;
}

Matrix3D Aligner::GetFieldFrameInWorld(const Field& field)
{
    Matrix3D elementWorld;
    field.element->GetTransformation(elementWorld);
    return elementWorld * field.field->GetTransformation();
}

// Goes from field to element by the stored transformation, then through the element's group if it
// has one; without a group the element's placement is taken as relative to the body itself.
Matrix3D Aligner::GetFieldFrameInBody(const Field& field)
{
    const Matrix3D inElement = field.element->GetStoredTransformation() * field.field->GetTransformation();
    if (const PrimitiveRigidElement* group = field.element->GetPrimitiveRigidElement())
        return group->GetTransformation() * inElement;
    return inElement;
}

} // namespace VARO
