#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldAttributes.h"
#include "ConnectionFields/ConnectionFieldIndices.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPickerAccumulator.h"
#include "ConnectionFields/ConnectionPointMark.h"
#include "ConnectionFields/ConnectionResult.h"

namespace VARO {

class ConnectionFieldContext;
class ConnectionFieldObserver;

// One place on a primitive where another brick can attach. In the operations below,
// "transformation" is this field's world transformation and "otherTransformation" the
// other field's (the field's own transformation followed by its element's placement).
class ConnectionField : public virtual Object
{
public:
    using ConnectionIndex = ConnectionFieldIndex;
    using ConnectionIndices = ConnectionFieldIndices;
    using Attributes = ConnectionFieldAttributes;
    using PickerAccumulator = ConnectionFieldPickerAccumulator;

    // The flag bit the owning element sets to keep a field from connecting.
    static constexpr u32 ConnectDisabledFlag = 1;

    // Static compatibility of kind and type, without geometry.
    virtual bool CanConnectType(const ConnectionField* other) const = 0;
    // Whether the two given points can connect now.
    virtual bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const = 0;
    // Only axles test along a line; every other kind answers ConnectionResult::None.
    virtual u32 TestAlongLine(const Matrix3D& transformation, const ConnectionField* other,
                              const Matrix3D& otherTransformation, const Vector3& direction,
                              const Vector3& reference, const Vector3& linePoint, float& angle) const;
    // Marks both fields used, fills the attributes where the kind has any, then tells
    // both observers.
    virtual void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) = 0;
    // Undoes Connect with the same match exactly, then tells both observers.
    virtual void Disconnect(ConnectionField* other, const ConnectionIndices& match) = 0;
    // A new field of the same class with all data copied, context and observer included.
    virtual RefPointer<ConnectionField> Clone() const = 0;
    // ConnectionResult-like: 1 when the ray hits a pickable feature.
    virtual u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                        float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                        Matrix3D& localFrame) const = 0;
    virtual void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                               PickerAccumulator& accumulator) const = 0;
    virtual bool IsFull() const = 0;
    // The joint frame of this field (ofThis) or of other, in that field's element coordinates.
    virtual void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                               Vector3& axis, Vector3& secondaryAxis, Vector3& point) const = 0;
    // The result code of an established pair.
    virtual u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const = 0;
    virtual bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const = 0;
    // records: count entries of four u32 each.
    virtual u32 ClassifyConnection(u32 side, u32 count, const u32* records) const = 0;
    // Grid fields only; the other kinds have no points to mark.
    virtual void ApplyPointMarks(const ConnectionPointMarkTable& table);
    virtual void SetPointsMarked(bool marked);
    // The connect test: a ConnectionResult; match receives the matched point pairs.
    virtual u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                               const Matrix3D& otherTransformation, ConnectionIndices& match) const = 0;
    // Where other would have to be to connect, near its current place.
    virtual u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                         const Matrix3D& otherTransformation, float maxDistanceSquared,
                         float& distanceSquared, Matrix3D& snappedTransformation) const = 0;
    // The same, judged as seen from the eye point; distanceSquared is measured from the eye.
    virtual u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                               const Matrix3D& otherTransformation, const Vector3& eyePoint,
                               const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                               Matrix3D& snappedTransformation) const = 0;
    // How much of the listed points is covered, for drawing: 0 covered, 1 partly covered,
    // 2 visible. points are in the field's own format (see each kind). With simple, the
    // answer is 2 as soon as one point is free and never 1. Fields without points to
    // cover (axles, hinges, ...) always answer 2.
    virtual int GetPatchVisibility(bool simple, u32 pointCount, const void* points) const;
    ~ConnectionField() override;

    const Matrix3D& GetTransformation() const { return fieldTransformation; }
    ConnectionFieldContext* GetContext() const { return fieldContext; }
    void SetContext(ConnectionFieldContext* newContext) { fieldContext = newContext; }
    ConnectionFieldObserver* GetObserver() const { return fieldObserver; }
    void SetObserver(ConnectionFieldObserver* newObserver) { fieldObserver = newObserver; }
    u32 GetKind() const { return fieldKind; }
    u32 GetType() const { return fieldType; }
    u32 GetFlags() const { return fieldFlags; }
    void SetFlags(u32 newFlags) { fieldFlags = newFlags; }
    u32 GetIndex() const { return fieldIndex; }
    void SetIndex(u32 newIndex) { fieldIndex = newIndex; }

    // This field's transformation followed by its context's placement; the field's own
    // transformation when it has no context.
    Matrix3D GetWorldTransformation() const;

    // field as the class Field (which names its kind as Field::Kind) when it is one; null
    // for null, for a field of another kind, and for any other class of that kind.
    template <class Field> static const Field* As(const ConnectionField* field)
    {
        if (!field || field->fieldKind != Field::Kind)
            return nullptr;
        return dynamic_cast<const Field*>(field);
    }
    template <class Field> static Field* As(ConnectionField* field)
    {
        return const_cast<Field*>(As<Field>(static_cast<const ConnectionField*>(field)));
    }

protected:
    ConnectionField(u32 kind, u32 type, const Matrix3D& transformation);
    ConnectionField(const ConnectionField& other) = default;
    ConnectionField& operator=(const ConnectionField&) = delete;

    // Tells a's observer first, then b's; called after both fields' state changed.
    static void NotifyConnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match,
                              Attributes& attributes);
    static void NotifyDisconnect(ConnectionField* a, ConnectionField* b, const ConnectionIndices& match);

    bool IsSameKind(const ConnectionField* other) const { return other && other->fieldKind == fieldKind; }

private:
    Matrix3D fieldTransformation;
    ConnectionFieldContext* fieldContext = nullptr;
    ConnectionFieldObserver* fieldObserver = nullptr;
    u32 fieldKind;
    u32 fieldType;
    u32 fieldFlags = 0;
    u32 fieldIndex = 0;
};

} // namespace VARO
