/*
 * Gives connection fields their base behaviour: neutral answers to the line test and point
 * marking, the field's placement in the world, and the notices sent when two fields connect or
 * part. Context and observers are optional, and each use checks for them first.
 */
#include "ConnectionFields/ConnectionField.h"

#include "ConnectionFields/ConnectionFieldContext.h"
#include "ConnectionFields/ConnectionFieldObserver.h"

namespace VARO {

ConnectionField::ConnectionField(u32 kind, u32 type, const Matrix3D& transformation)
    : fieldTransformation(transformation), fieldKind(kind), fieldType(type)
{
}

ConnectionField::~ConnectionField() = default;

// Leaves the float reference untouched, so it holds no result after None.
u32 ConnectionField::TestAlongLine(const Matrix3D&, const ConnectionField*, const Matrix3D&, const Vector3&,
                                   const Vector3&, const Vector3&, float&) const
{
    return ConnectionResult::None;
}

int ConnectionField::GetPatchVisibility(bool, u32, const void*) const
{
    return 2;
}

void ConnectionField::ApplyPointMarks(const ConnectionPointMarkTable&) {}

void ConnectionField::SetPointsMarked(bool) {}

Matrix3D ConnectionField::GetWorldTransformation() const
{
    // Without a context the field's own transformation already counts as the world one.
    if (!fieldContext)
        return fieldTransformation;
    Matrix3D placement;
    fieldContext->GetTransformation(placement);
    Matrix3D world;
    Matrix3D::Multiply(world, placement, fieldTransformation);
    return world;
}

// Both observers get a and b in the same order; the flag is true for a's observer and false for
// b's. Neither field may be null. An observer shared by both fields is called twice.
void ConnectionField::NotifyConnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match,
                                    Attributes& attributes)
{
    if (a->fieldObserver)
        a->fieldObserver->OnConnect(true, a, b, match, attributes);
    if (b->fieldObserver)
        b->fieldObserver->OnConnect(false, a, b, match, attributes);
}

void ConnectionField::NotifyDisconnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match)
{
    if (a->fieldObserver)
        a->fieldObserver->OnDisconnect(true, a, b, match);
    if (b->fieldObserver)
        b->fieldObserver->OnDisconnect(false, a, b, match);
}

} // namespace VARO
