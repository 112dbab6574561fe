/*
 * Holds a fixed table that says, for the kit operations named in it, whether the layer provides
 * them, dropped them or has yet to build them, with a note on each. GetAll hands out the table and
 * its length; nothing in it changes at run time. The texts are not tied to the code they name, so
 * a renamed or new method has to be carried into the table by hand.
 */
#include "Physics/Kit/KitOperations.h"

namespace VARO {

namespace {

// Short names that keep the rows of the table readable.
constexpr KitOperationStatus Provided = KitOperationStatus::Provided;
constexpr KitOperationStatus Dropped = KitOperationStatus::Dropped;
constexpr KitOperationStatus NotYetBuilt = KitOperationStatus::NotYetBuilt;

// Rows follow the member order of KitOperation: name, status, note. The note reads by status: for
// Provided it tells what in the layer does the job, for Dropped why there is nothing to do, for
// NotYetBuilt which work brings it. Several rows may point at the same method: hinge, cylindrical
// and ball and socket constraints are all KitJoint::MakeSixWay, told apart by which coordinates
// are free or relaxed. When an operation gets built, its status and its note have to change
// together.
const KitOperation operations[] = {
    // Frame and messages.
    {"frame created on first use", Dropped, "Bullet needs no process-wide frame; each world stands alone"},
    {"frame setting cleared", Dropped, "a setting of the original kit's frame only"},
    {"global kit flag cleared", Dropped, "a setting of the original kit only"},
    {"start-up registration", Dropped, "Bullet registers nothing at start-up"},
    {"message settings set to 0", Dropped, "Bullet has no message levels; the handlers decide"},
    {"message handlers replaced", Provided, "KitMessages::SetHandler, KitMessages::SilenceAll"},
    {"message function", Provided, "KitMessages::Write"},
    // Universe and mechanisms.
    {"universe per physics scene", Provided, "KitUniverse"},
    {"universe added to and removed from the frame", Dropped, "no frame; the scene owns its world"},
    {"universe virtual setting and flag", Dropped, "settings of the original kit's universe only"},
    {"gravity", Provided, "KitUniverse::SetGravity"},
    {"automatic sleeping", Provided, "KitUniverse::SetAutomaticSleeping"},
    {"mechanism holding bodies and constraints", Provided, "KitUniverse::AddPart, AddJoint"},
    {"outside mechanisms installed", NotYetBuilt, "with the physics scene"},
    // Parts and collision geometry.
    {"box geometry", Provided, "KitGeometry::MakeBox"},
    {"sphere geometry", Provided, "KitGeometry::MakeSphere"},
    {"capsule geometry", Provided, "KitGeometry::MakeCapsule"},
    {"cylinder geometry", Provided, "KitGeometry::MakeCylinder"},
    {"height field geometry", Provided, "KitGeometry::MakeHeightField"},
    {"geometry resized", Provided, "KitGeometry::SetBoxEdges, SetRadius, SetHeight"},
    {"geometry reference count", Provided, "shared ownership of KitGeometry"},
    {"collision geometry placed", Provided, "KitCollisionGeometry::SetTransform"},
    {"composite collision geometry", Provided, "KitCollisionGeometry composite, AddChild, TakeLastChild"},
    {"collision geometry state", Provided, "KitCollisionGeometry::SetState"},
    {"collision geometry option switched off", Dropped, "an option of the original kit only"},
    {"geometry user data", Provided, "KitCollisionGeometry::SetUserData"},
    {"part per element", Provided, "KitPart"},
    {"part transformation in double precision", Provided, "KitPart::SetTransform, GetTransform"},
    {"part velocities", Provided, "KitPart::SetLinearVelocity, SetAngularVelocity"},
    {"part freezing", Provided, "KitPart::Freeze, our own: static in Bullet while frozen"},
    {"part control mode", Provided, "KitPart::SetControl"},
    {"part mass and damping", Provided, "KitPart::SetMass, ComputeMassProperties, SetDamping"},
    {"part user data", Provided, "KitPart::SetUserData"},
    // Constraints.
    {"hinge constraint", Provided, "KitJoint::MakeSixWay, one turn free"},
    {"cylindrical constraint", Provided, "KitJoint::MakeSixWay, one turn and one slide free"},
    {"ball and socket constraint", Provided, "KitJoint::MakeSixWay, the turns off the axis relaxed"},
    {"motor constraint", Provided, "KitJoint::MakeSixWay with KitJoint::SetSpring, SetLimits"},
    {"cone constraint", Provided, "KitJoint::MakeCone"},
    {"angular one position three constraint", NotYetBuilt, "with the solvers"},
    {"RPRO constraint", NotYetBuilt, "with the solvers"},
    {"spring constraint", NotYetBuilt, "with the spring mirrors"},
    {"linear two constraint", NotYetBuilt, "with the solvers"},
    {"constraint attachments", Provided, "KitJointFrame"},
    {"coordinate control, lock, limits, motor and friction", Provided, "KitJoint::SetFree, SetLocked, SetLimits, SetSpring"},
    {"equation relaxation and force limits", Provided, "KitJoint::SetSpring, our own cap in KitJoint::SetForceLimit"},
    {"constraint added, removed and deleted", Provided, "KitUniverse::AddJoint, RemoveJoint"},
    // Intersection queries.
    {"pairwise intersection of two geometries", Provided, "KitUniverse::Intersect"},
    {"contact penetration", Provided, "KitIntersection::deepestPenetration"},
    {"universe intersect subscribers", Provided, "KitProbeOperations::Intersect, KitContactSubscriber"},
    {"line segment intersection", NotYetBuilt, "with the hit tests"},
    {"intersect filter", NotYetBuilt, "with the physics scene"},
    {"pair request contact and group limits", Provided, "KitProbeOperations: the deepest per shape pair"},
    // Update subscribers and stepping.
    {"assembly update subscriber", NotYetBuilt, "with the point pull"},
    {"time step", Provided, "KitUniverse::Step"},
    {"collision and dynamics passes with their times", NotYetBuilt, "with stepping"},
};

} // namespace

// The caller gets the table itself, not a copy, and must not free it. It has static storage, so
// the pointer and the texts stay valid while the program runs. Valid indices go from 0 to count -
// 1; no end marker closes the table.
const KitOperation* KitOperations::GetAll(int& count)
{
    // Taken from the array's size, so added rows count by themselves: with rows of 24 bytes, a
    // table of 72 bytes gives 3.
    count = static_cast<int>(sizeof(operations) / sizeof(operations[0]));
    return operations;
}

} // namespace VARO
