/*
 * Supplies reference-counted shapes that hold the measures they were made with and do no geometry.
 * One template carries the counting, the interface queries and the type number, and each shape
 * adds its own getters. The configurable geometry does more: it files lists of placed geometries
 * under ids and keeps the order in which they were registered.
 */
#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/UIntVector2.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

namespace VARO::Testing {

// Counts and QueryInterface of every fake geometry: its own interface, then PhysicsGeometry.
template <class Interface, u32 Type>
class FakeGeometry : public Interface
{
public:
    u32 QueryInterface(const InterfaceId& id, void** out) override
    {
        // Asks for the concrete interface first and the common base second, so a geometry can be
        // found through either; other ids are refused.
        if (AnswerInterface<Interface>(id, this, out) || AnswerInterface<PhysicsGeometry>(id, this, out))
            return InterfaceResult::Ok;
        return RefuseInterface(out);
    }
    u32 AddRef() override { return references.Increment(); }
    u32 Release() override
    {
        const u32 remaining = references.Decrement();
        if (remaining == 0)
            delete this;
        return remaining;
    }
    u32 GetType() override { return Type; }

    // Lets a test check who still holds the shape without changing the count.
    u32 GetReferenceCount() const { return references.Get(); }

private:
    InterfaceCount references;
};

class FakeGeometryBox : public FakeGeometry<PhysicsGeometryBox, PhysicsGeometryType::Box>
{
public:
    // Takes half sizes: a box 2 wide, 4 high and 6 deep is made with (1, 2, 3).
    explicit FakeGeometryBox(const Vector3& extents) : halfExtents(extents) {}
    Vector3 GetHalfExtents() override { return halfExtents; }

private:
    Vector3 halfExtents;
};

class FakeGeometrySphere : public FakeGeometry<PhysicsGeometrySphere, PhysicsGeometryType::Sphere>
{
public:
    explicit FakeGeometrySphere(float sphereRadius) : radius(sphereRadius) {}
    float GetRadius() override { return radius; }

private:
    float radius;
};

// Shared by the capsule and the cylinder, whose interfaces both ask for a radius and a height; the
// template arguments tell them apart.
template <class Interface, u32 Type>
class FakeRoundGeometry : public FakeGeometry<Interface, Type>
{
public:
    FakeRoundGeometry(float shapeRadius, float shapeHeight) : radius(shapeRadius), height(shapeHeight) {}
    float GetRadius() override { return radius; }
    float GetHeight() override { return height; }

private:
    float radius;
    float height;
};

using FakeGeometryCapsule = FakeRoundGeometry<PhysicsGeometryCapsule, PhysicsGeometryType::Capsule>;
using FakeGeometryCylinder = FakeRoundGeometry<PhysicsGeometryCylinder, PhysicsGeometryType::Cylinder>;

// Keeps its configurations as the kit does: id 0 stays empty, each id is filled once.
class FakeGeometryConfigable : public FakeGeometry<PhysicsGeometryConfigable, PhysicsGeometryType::Configable>
{
public:
    // Holds its geometry through an InterfacePointer, so the configuration does not depend on the
    // caller's entry array after registration.
    struct Member
    {
        InterfacePointer<PhysicsGeometry> geometry;
        Matrix3D placement;
    };

    bool SetConfiguration(u32 id, const PhysicsPlacedGeometry* entries, u32 entryCount) override
    {
        if (id == 0)
            return false;
        // Ids index the array directly and may come out of order. Setting id 3 first grows it to
        // four slots, with 1 and 2 empty and still open to be filled.
        if (configurations.GetSize() <= id)
            configurations.Resize(id + 1);
        // A filled id is refused and its content kept, so geometry already registered under an id
        // cannot change.
        if (!configurations[id].IsEmpty())
            return false;
        for (u32 i = 0; i < entryCount; ++i)
            configurations[id].Append(Member{InterfacePointer<PhysicsGeometry>(entries[i].geometry), entries[i].placement});
        registrationOrder.Append(id);
        return true;
    }
    // The highest registered id plus one, not the number of filled ids: it includes slot 0 and
    // gaps. With id 3 alone it is 4; with none it is 0.
    u32 GetConfigurationCount() override { return configurations.GetSize(); }
    u32 GetGeometryCount(u32 id) override { return id < configurations.GetSize() ? configurations[id].GetSize() : 0; }
    bool GetGeometry(u32 id, u32 index, PhysicsPlacedGeometry& out) override
    {
        // Covers an unknown id too, as its count is 0 and no index is below that. On false the
        // output is left untouched.
        if (index >= GetGeometryCount(id))
            return false;
        // Passed without adding a count, unlike GetShape of the fake primitive element. The caller
        // must not release it, and needs a count of its own to keep it longer.
        out.geometry = configurations[id][index].geometry.Get();
        out.placement = configurations[id][index].placement;
        return true;
    }

    // The ids in the order they were filled.
    BasicArray<u32> registrationOrder;

private:
    BasicArray<BasicArray<Member>> configurations;
};

class FakeGeometrySampledHeightField
    : public FakeGeometry<PhysicsGeometrySampledHeightField, PhysicsGeometryType::SampledHeightField>
{
public:
    FakeGeometrySampledHeightField(const UIntVector2& sampleCounts, const Vector3& size, bool fieldFlag)
        : counts(sampleCounts), cellSize(size), flag(fieldFlag)
    {
    }
    void GetSampleCounts(u32& columns, u32& rows) override
    {
        // The x count is the columns and the y count the rows; mixing them up shows only on fields
        // that are not square.
        columns = counts.x;
        rows = counts.y;
    }
    Vector3 GetCellSize() override { return cellSize; }
    bool GetFlag() override { return flag; }
    // Flat on purpose of the fake's data: the constructor receives no heights, so every sample
    // answers 0.
    float GetHeight(const UIntVector2&) override { return 0.0f; }

private:
    UIntVector2 counts;
    Vector3 cellSize;
    bool flag;
};

} // namespace VARO::Testing
