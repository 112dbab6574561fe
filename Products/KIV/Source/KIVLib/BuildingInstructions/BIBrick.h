#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class BIAnalyzer;
class BIBrickPrimitive;
class BIBrickSubstep;
class BIEvent;
class BIPlacementScene;
class Brick;
class ConnectionField;
class Matrix3D;
class PrimitiveConnection;
class PrimitiveElement;

// Orders instruction bricks by their serial, so that every walk over a set of bricks and
// every tie-break repeats from run to run; null comes first.
struct BIBrickSerialLess
{
    template <class T> bool operator()(const T* a, const T* b) const
    {
        if (!a || !b)
            return !a && b;
        return a->GetSerial() < b->GetSerial();
    }
};

// A unit the building-instruction engine orders: one brick of the model (a primitive) or a
// set of them placed together (a substep), with what it connects to and how.
class BIBrick : public Object
{
public:
    static constexpr u32 PrimitiveKind = 1;
    static constexpr u32 SubstepKind = 2;

    using PrimitiveSet = BasicSet<BIBrickPrimitive*, BIBrickSerialLess>;
    using BrickSet = BasicSet<BIBrick*, BIBrickSerialLess>;
    using BrickArray = BasicArray<BIBrick*>;
    using PrimitiveArray = BasicArray<BIBrickPrimitive*>;
    using EventList = BasicArray<RefPointer<BIEvent>>;

    // The free directions in which the brick can be joined to one neighbour, and how firmly
    // it holds to it.
    class Connection : public Object
    {
    public:
        void AddDirection(const Vector3& direction, float value);
        // Appends what one field pair leaves free: fe is this brick's field on an element
        // placed at eWorld, fo the neighbour's on an element at oWorld.
        void AddFieldPair(const ConnectionField& fe, const Matrix3D& eWorld, const ConnectionField& fo,
                          const Matrix3D& oWorld);
        // Whether a stored direction lies within 0.1 of direction on every axis; best rises
        // to the largest value of those that do.
        bool FindPoint(const Vector3& direction, float& best) const;

        const BasicArray<Vector3>& GetDirections() const { return directions; }
        const BasicArray<float>& GetValues() const { return values; }
        float GetStrength() const { return strength; }
        void SetStrength(float value) { strength = value; }

    private:
        BasicArray<Vector3> directions;
        BasicArray<float> values;
        float strength = 0.0f;
    };
    using ConnectionMap = BasicMap<BIBrickPrimitive*, RefPointer<Connection>, BIBrickSerialLess>;

    // How firmly a primitive connection holds: its field pairs weighed by kind, over the
    // smaller of the two elements' sizes.
    static float GetConnectionStrength(const PrimitiveConnection& connection);
    // Whether the scene brick is a wire, whose parts are placed one by one.
    static bool IsWireBrick(Brick* brick);
    // How many of the model's bricks the primitives stand for: the parts of a wire, say, are
    // primitives of one brick.
    static u32 CountModelBricks(const PrimitiveSet& primitives);
    // Whether two primitives stand for parts of the same brick of the model.
    static bool AreOfOneModelBrick(BIBrickPrimitive* a, BIBrickPrimitive* b);
    static void AddBricks(const BrickSet& from, BrickSet& to);
    static void CollectPrimitivesOfBricks(const BrickSet& bricks, PrimitiveSet& out);

    virtual u32 GetPrimitiveCount() const = 0;
    virtual bool Equals(const BIBrick* other) const = 0;
    virtual bool IsSameSet(const PrimitiveSet& set) const = 0;
    virtual float GetWeight() const = 0;
    virtual bool Contains(const BIBrick* other) const = 0;
    virtual bool IsSubsetOf(const PrimitiveSet& set) const = 0;
    virtual bool Overlaps(const BIBrick* other) const = 0;
    bool Overlaps(const BrickArray& bricks) const;
    bool Overlaps(const BrickSet& bricks) const;
    bool Overlaps(const PrimitiveSet& set) const;
    bool Overlaps(const PrimitiveArray& array) const;
    // Events without a brick are skipped.
    bool IntersectsEvents(const EventList& events) const;
    // Each primitive goes into inside when it intersects other, else into outside; true when
    // inside holds anything afterwards.
    bool SplitPrimitivesByOverlap(const BIBrick* other, PrimitiveSet& inside, PrimitiveSet& outside) const;
    bool SplitPrimitivesByEvents(const EventList& events, PrimitiveSet& inside, PrimitiveSet& outside) const;
    // Appends in set order, repeating what the array holds already.
    virtual void CollectPrimitiveArray(PrimitiveArray& out) const = 0;
    virtual void CollectPrimitives(PrimitiveSet& out) const = 0;
    virtual bool IsConnectedTo(const BIBrick* other) const = 0;
    virtual void CollectNeighbours(PrimitiveSet& out) const = 0;

    u32 GetKind() const { return kind; }
    u32 GetSerial() const { return serial; }
    bool IsPrimitive() const { return kind == PrimitiveKind; }
    bool IsSubstep() const { return kind == SubstepKind; }
    const BasicArray<PrimitiveElement*>& GetElements() const { return elements; }
    const PrimitiveSet& GetPrimitives() const { return primitives; }
    const ConnectionMap& GetConnections() const { return connections; }
    void SetConnections(const ConnectionMap& map) { connections = map; }
    BIBrickSubstep* GetParent() const { return parent; }
    BIAnalyzer* GetProducer() const { return producer; }
    void SetProducer(BIAnalyzer* analyzer) { producer = analyzer; }

    void SetActive(bool value) { active = value; }
    bool IsActive() const { return active; }
    const BoundingBox& GetBoundingBox();
    float GetMagnitude();
    Vector3 GetWeightedCentre(float total);
    Vector3 GetCentre();
    // 0 box minimum, 1 box maximum, 2 box centre, 3 mass centre; (0, 0, 0) otherwise.
    Vector3 GetReferencePoint(int which);
    bool ContainsElement(const PrimitiveElement* element) const;
    bool ContainsElementOfBrick(u32 designID) const;
    // By the element's own "maingroupid", else its scene brick's database entry (0 when
    // that entry has none).
    bool HasMainGroup(u32 mainGroup) const;
    const Vector3& GetInsertionOffset() const { return insertionOffset; }
    void SetInsertionOffset(const Vector3& offset) { insertionOffset = offset; }
    void ClearInsertionOffset() { insertionOffset = Vector3(); }
    // The way the brick flies in, ten units long, found in the scene on first use and kept;
    // zero while no direction is found, so the next call searches again.
    Vector3 ComputeInsertionTransform(BIPlacementScene* scene, bool checkCollision);

protected:
    explicit BIBrick(u32 brickKind);

    // The local box of the element's bone, as the element's primitive gives it.
    static BoundingBox GetLocalBox(const PrimitiveElement* element);

    BasicArray<PrimitiveElement*> elements;
    PrimitiveSet primitives;
    ConnectionMap connections;
    BIBrickSubstep* parent = nullptr;

private:
    void ComputeMeasures();

    u32 kind;
    u32 serial;
    BIAnalyzer* producer = nullptr;
    bool measuresValid = false;
    BoundingBox box;
    float magnitude = 0.0f;
    Vector3 centreSum;
    Vector3 insertionOffset;
    bool active = true;
};

} // namespace VARO
