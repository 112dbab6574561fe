#pragma once

#include "Base/BasicArray.h"
#include "Physics/ActiveRigidElement.h"

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsScene;
class PhysicsSnapshot;

// What a hinge turn moves. From a turned connection and the element on its moving side,
// FindLoopGroup finds the connections that share closed loops with it (the turned one
// first) and every rigid element they touch, each with the subtree of elements hanging
// from it. The rest serve the hinge solvers on those records.

void FindLoopGroup(BaseBrickPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* start,
                   BaseBrickPhysicsRigidElement* movingElement,
                   BasicArray<BaseBrickPhysicsConnectionHelper*>& group,
                   BasicArray<ActiveRigidElement>& active);
// The first record of the element goes; the last record takes its place.
void RemoveActiveElement(BasicArray<ActiveRigidElement>& active, BaseBrickPhysicsRigidElement* element);
void ResetMissCounters(const BasicArray<BaseBrickPhysicsConnectionHelper*>& group);
// The element's own transformation becomes its body's present pose.
void TakeBodyPose(BaseBrickPhysicsRigidElement* element);
// Every element's own transformation becomes its body's present pose.
void SyncTransformations(const BasicArray<ActiveRigidElement>& active);
// The attached elements keep their pose relative to the record's element.
void MoveAttached(const ActiveRigidElement& record);
void MoveAttachedAll(const BasicArray<ActiveRigidElement>& active);
bool AllAtRest(const BasicArray<ActiveRigidElement>& active);
bool AllAtRestWithAttached(const BasicArray<ActiveRigidElement>& active);
// Each record's element followed by its attached elements, in record order.
PhysicsSnapshot* CreateSnapshotOf(BaseBrickPhysicsScene* scene, const BasicArray<ActiveRigidElement>& active);

} // namespace VARO
