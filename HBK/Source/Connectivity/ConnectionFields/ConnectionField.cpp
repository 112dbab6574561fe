/*
 * Gives connection fields their shared base behaviour: default answers for line tests and point
 * marks, a placement in the world, and the passing of connect and disconnect events to the
 * observers of both fields.
 */
#include "Connectivity/ConnectionFields/ConnectionField.h"

#include "Connectivity/ConnectionFields/ConnectionFieldContext.h"
#include "Connectivity/ConnectionFields/ConnectionFieldObserver.h"

namespace VARO {

ConnectionField::ConnectionField(u32 kind, u32 type, const Matrix3D& transformation)
    : transformation(transformation), kind(kind), type(type)
{
}

ConnectionField::~ConnectionField() = default;

// Leaves the angle unwritten, so a caller must not read it after None.
u32 ConnectionField::TestAlongLine(const Matrix3D&, const ConnectionField*, const Matrix3D&, const Vector3&,
                                   const Vector3&, const Vector3&, float&) const
{
    return ConnectionResult::None;
}

void ConnectionField::ApplyPointMarks(const ConnectionPointMarkTable&) {}

void ConnectionField::SetPointsMarked(bool) {}

Matrix3D ConnectionField::GetWorldTransformation() const
{
    // Without a context the field's own transformation already counts as the world one.
    if (!context)
        return transformation;
    Matrix3D placement;
    context->GetTransformation(placement);
    Matrix3D world;
    Matrix3D::Multiply(world, placement, transformation);
    return world;
}

void ConnectionField::NotifyConnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match,
                                    Attributes& attributes)
{
    // The flag tells an observer whether it is called for a; a and b keep their order in both
    // calls, so an observer set on both fields hears twice.
    if (a->observer)
        a->observer->OnConnect(true, a, b, match, attributes);
    if (b->observer)
        b->observer->OnConnect(false, a, b, match, attributes);
}

void ConnectionField::NotifyDisconnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match)
{
    if (a->observer)
        a->observer->OnDisconnect(true, a, b, match);
    if (b->observer)
        b->observer->OnDisconnect(false, a, b, match);
}

} // namespace VARO
