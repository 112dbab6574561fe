/*
 * Holds what single primitives and larger brick sets have in common: connection directions and
 * strength, overlap tests, measures, insertion offset and lookups by design or main group. Most of
 * it works on two collections, the primitives for set questions and the elements for geometry and
 * database questions. Box, magnitude and weighted centre are computed together on first use and
 * then served from the cache, and the insertion offset is likewise kept once a search has found
 * one.
 */
#include "KIVLib/BuildingInstructions/BIBrick.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

namespace VARO {

namespace {

// Atomic, so that bricks constructed on different threads still draw different serials.
std::atomic<u32> nextBrickSerial{0};

// The brick of the model a primitive stands for; its part, or the primitive itself, when its
// elements lie outside any brick.
const void* ModelBrickOfPrimitive(BIBrickPrimitive* primitive)
{
    // The first element speaks for the whole primitive. The pointer returned is used only to
    // compare identity, which is why a brick, a part or the primitive itself can stand in the same
    // place.
    const BasicArray<PrimitiveElement*>& elements = primitive->GetElements();
    Part* part = elements.IsEmpty() || !elements[0] ? nullptr : elements[0]->GetPart();
    if (!part)
        return primitive;
    if (Brick* brick = part->GetBrick())
        return brick;
    return part;
}

// Below this an element has no size to divide a strength by.
constexpr float kSmallestElementSize = 1e-5f;

Vector3 FieldAxis(const ConnectionField& field, const Matrix3D& world, const Vector3& axis)
{
    // The order matters: the field's own transformation is applied first, then the element's world
    // matrix.
    return axis.GetRotated(field.GetTransformation()).GetRotated(world);
}

// The main group a text names: the unsigned number it starts with, 0 when there is none.
u32 ParseMainGroup(const String* text)
{
    u32 value = 0;
    u32 position = 0;
    if (text && text->ParseUInt32(value, position))
        return value;
    return 0;
}

// What one pair of the given kind adds to a connection's strength.
float PairWeight(const PrimitiveConnection::Connection& pair)
{
    // A pair without fieldA is mapped to Count, which falls to the default and adds nothing.
    switch (pair.fieldA ? pair.fieldA->GetKind() : ConnectionFieldKind::Count)
    {
    case ConnectionFieldKind::Planar:
        // Planar contacts count by their number of indices, so a pair with 12 of them outweighs a
        // hinge at 10.
        return static_cast<float>(pair.indices.GetSize());
    case ConnectionFieldKind::Hinge:
    case ConnectionFieldKind::Axle:
    case ConnectionFieldKind::Ball:
        return 10.0f;
    case ConnectionFieldKind::Fixed:
        return 20.0f;
    case ConnectionFieldKind::Rail:
    case ConnectionFieldKind::Slider:
        return 1.0f;
    default:
        return 0.0f;
    }
}

void AddAxleDirections(BIBrick::Connection& record, const ConnectionFieldAxle& fe, const Matrix3D& eWorld,
                       const ConnectionFieldAxle& fo, const Matrix3D& oWorld)
{
    const Vector3 d = FieldAxis(fe, eWorld, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 a = FieldAxis(fo, oWorld, Vector3(0.0f, 1.0f, 0.0f));
    const float length = std::max(fe.GetLength(), fo.GetLength());
    // For unit axes the dot product is 1 when both point the same way. Every other case, including
    // opposed axes with -1, takes this branch, where start is matched with start and end with end;
    // for aligned axes below, start is matched with the other's end. A cap on either of the two
    // matched ends drops that direction, so a pair capped at both sides adds none.
    if (std::fabs(d.Dot(a) - 1.0f) >= 0.001f)
    {
        if (!fe.IsStartCapped() && !fo.IsStartCapped())
            record.AddDirection(d, length);
        if (!fe.IsEndCapped() && !fo.IsEndCapped())
            record.AddDirection(-d, length);
        return;
    }
    if (!fe.IsStartCapped() && !fo.IsEndCapped())
        record.AddDirection(d, length);
    if (!fe.IsEndCapped() && !fo.IsStartCapped())
        record.AddDirection(-d, length);
}

} // namespace

BIBrick::BIBrick(u32 brickKind) : kind(brickKind), serial(nextBrickSerial.fetch_add(1)) {}

// Connection records.

void BIBrick::Connection::AddDirection(const Vector3& direction, float value)
{
    // The two arrays run in parallel: values[i] belongs to directions[i], so they must grow
    // together.
    directions.Append(direction);
    values.Append(value);
}

void BIBrick::Connection::AddFieldPair(const ConnectionField& fe, const Matrix3D& eWorld,
                                       const ConnectionField& fo, const Matrix3D& oWorld)
{
    const Vector3 x(1.0f, 0.0f, 0.0f);
    const Vector3 y(0.0f, 1.0f, 0.0f);
    const Vector3 z(0.0f, 0.0f, 1.0f);
    const auto add = [this](const ConnectionField& field, const Matrix3D& world,
                            std::initializer_list<Vector3> axes, float value) {
        for (const Vector3& axis : axes)
            AddDirection(FieldAxis(field, world, axis), value);
    };
    // The parity of the type tells the two sides of a pair apart. For a planar pair, an even fe
    // contributes its +y axis and an odd one -y; for a hinge, the axes are taken from fe when it
    // is even and from fo otherwise.
    const bool even = fe.GetType() % 2 == 0;
    switch (fe.GetKind())
    {
    case ConnectionFieldKind::Planar:
        add(fe, eWorld, {even ? y : -y}, 0.0f);
        break;
    case ConnectionFieldKind::Hinge:
        add(even ? fe : fo, even ? eWorld : oWorld, {x, -x, y, -y, z, -z}, 0.0f);
        break;
    case ConnectionFieldKind::Axle: {
        const auto* axleE = ConnectionField::As<ConnectionFieldAxle>(&fe);
        const auto* axleO = ConnectionField::As<ConnectionFieldAxle>(&fo);
        if (!axleE || !axleO)
            break;
        // A grabbing axle offers four directions at a fixed 0.2, whatever its length or caps; fe
        // is asked first, so its axes are used when both grab.
        if (axleE->IsGrabbing())
            add(fe, eWorld, {x, -x, y, -y}, 0.2f);
        else if (axleO->IsGrabbing())
            add(fo, oWorld, {-x, x, y, -y}, 0.2f);
        else
            AddAxleDirections(*this, *axleE, eWorld, *axleO, oWorld);
        break;
    }
    case ConnectionFieldKind::Ball:
        add(fe, eWorld, {y, -y, z, -z, x, -x}, 0.0f);
        break;
    case ConnectionFieldKind::Fixed:
        add(fe, eWorld, {y, -y, z, -z}, 0.0f);
        break;
    case ConnectionFieldKind::Rail:
        add(fe, eWorld, {y}, 0.0f);
        break;
    case ConnectionFieldKind::Slider:
        add(fe, eWorld, {-x, y, -y}, 0.0f);
        break;
    default:
        break;
    }
}

bool BIBrick::Connection::FindPoint(const Vector3& direction, float& best) const
{
    bool found = false;
    for (u32 i = 0; i < directions.GetSize(); ++i)
    {
        const Vector3& stored = directions[i];
        // Opposite directions do not match here, unlike in an axis comparison. The caller must
        // initialise best, since it is only ever raised: starting from 0, matches with values 0.2
        // and 8 leave 8, and no match leaves it untouched.
        if (std::fabs(stored.x - direction.x) < 0.1f && std::fabs(stored.y - direction.y) < 0.1f &&
            std::fabs(stored.z - direction.z) < 0.1f)
        {
            best = std::max(best, values[i]);
            found = true;
        }
    }
    return found;
}

float BIBrick::GetConnectionStrength(const PrimitiveConnection& connection)
{
    float count = 0.0f;
    for (const PrimitiveConnection::Connection& pair : connection.GetConnections())
        count += PairWeight(pair);
    // The negative start marks that no size has been seen yet. A planar pair with 4 indices plus a
    // hinge gives 14; if the smaller element's box diagonal is 2, the strength is 14 * 100 / 2 =
    // 700.
    float smaller = -1.0f;
    for (const PrimitiveElement* element : {connection.GetElementA(), connection.GetElementB()})
    {
        if (!element)
            continue;
        const float size = GetLocalBox(element).GetSize().GetLength();
        smaller = smaller < 0.0f ? size : std::min(smaller, size);
    }
    // A degenerate element has no size to spread the hold over.
    if (!(smaller >= kSmallestElementSize) || !std::isfinite(smaller))
        return count * 100.0f;
    return count * 100.0f / smaller;
}

bool BIBrick::IsWireBrick(Brick* brick)
{
    if (!brick)
        return false;
    // Each link from brick to lookup tables may be absent, and a brick whose tables cannot be
    // reached counts as no wire.
    Scene* scene = brick->GetScene();
    BrickConnect* connect = scene ? scene->GetBrickConnect() : nullptr;
    const ConnectivityWorldLookupTables* tables = connect ? connect->GetLookupTables() : nullptr;
    return tables && tables->FindWire(brick->GetDesignID()) != nullptr;
}

u32 BIBrick::CountModelBricks(const PrimitiveSet& primitives)
{
    // Primitives of the same model brick collapse into one entry: three from one brick and one
    // from another count as 2.
    std::unordered_set<const void*> bricks;
    for (BIBrickPrimitive* primitive : primitives)
        bricks.insert(ModelBrickOfPrimitive(primitive));
    return static_cast<u32>(bricks.size());
}

bool BIBrick::AreOfOneModelBrick(BIBrickPrimitive* a, BIBrickPrimitive* b)
{
    return a && b && ModelBrickOfPrimitive(a) == ModelBrickOfPrimitive(b);
}

void BIBrick::AddBricks(const BrickSet& from, BrickSet& to)
{
    for (BIBrick* brick : from)
        to.Insert(brick);
}

void BIBrick::CollectPrimitivesOfBricks(const BrickSet& bricks, PrimitiveSet& out)
{
    for (BIBrick* brick : bricks)
        brick->CollectPrimitives(out);
}

// Set algebra shared by both kinds.

bool BIBrick::Overlaps(const BrickArray& bricks) const
{
    return std::any_of(bricks.begin(), bricks.end(),
                       [this](const BIBrick* brick) { return Overlaps(brick); });
}

bool BIBrick::Overlaps(const BrickSet& bricks) const
{
    return std::any_of(bricks.begin(), bricks.end(),
                       [this](const BIBrick* brick) { return Overlaps(brick); });
}

bool BIBrick::Overlaps(const PrimitiveSet& set) const
{
    // Sharing a primitive is the same question asked of whichever set is smaller.
    if (primitives.GetSize() <= set.GetSize())
    {
        return std::any_of(primitives.begin(), primitives.end(),
                           [&set](BIBrickPrimitive* primitive) { return set.Contains(primitive); });
    }
    return std::any_of(set.begin(), set.end(),
                       [this](const BIBrickPrimitive* brick) { return Overlaps(brick); });
}

bool BIBrick::Overlaps(const PrimitiveArray& array) const
{
    return std::any_of(array.begin(), array.end(),
                       [this](const BIBrickPrimitive* brick) { return Overlaps(brick); });
}

bool BIBrick::IntersectsEvents(const EventList& events) const
{
    // Empty entries and events without a brick never count as an overlap.
    for (const RefPointer<BIEvent>& event : events)
    {
        const BIBrick* brick = event ? event->GetBrick() : nullptr;
        if (brick && Overlaps(brick))
            return true;
    }
    return false;
}

bool BIBrick::SplitPrimitivesByOverlap(const BIBrick* other, PrimitiveSet& inside,
                                       PrimitiveSet& outside) const
{
    // Each primitive goes to exactly one side. Neither set is cleared first, so pass an empty
    // inside if the result is to speak for this call alone.
    for (BIBrickPrimitive* primitive : primitives)
        (primitive->Overlaps(other) ? inside : outside).Insert(primitive);
    return !inside.IsEmpty();
}

bool BIBrick::SplitPrimitivesByEvents(const EventList& events, PrimitiveSet& inside,
                                      PrimitiveSet& outside) const
{
    for (BIBrickPrimitive* primitive : primitives)
        (primitive->IntersectsEvents(events) ? inside : outside).Insert(primitive);
    return !inside.IsEmpty();
}

// Geometry.

BoundingBox BIBrick::GetLocalBox(const PrimitiveElement* element)
{
    const Primitive* primitive = element->GetPrimitive();
    // An element without a primitive, or whose bone index is out of range, gets a default box
    // instead of reading past the bones.
    if (!primitive || element->GetBone() >= primitive->GetBoneCount())
        return BoundingBox();
    return primitive->GetBone(element->GetBone()).boundingBox;
}

void BIBrick::ComputeMeasures()
{
    box.SetEmpty();
    magnitude = 0.0f;
    centreSum = Vector3();
    for (PrimitiveElement* element : elements)
    {
        Matrix3D world;
        element->GetTransformation(world);
        const BoundingBox local = GetLocalBox(element);
        box.Union(local * world);
        // The weight is the squared diagonal of the local box. Weights 4 and 12 with centres at x
        // = 0 and x = 8 give a magnitude of 16 and a centreSum.x of 96, hence a centre at x = 6.
        const float size = local.GetSize().GetSquaredLength();
        magnitude += size;
        centreSum += (local.GetCenter() * world) * size;
    }
    measuresValid = true;
}

const BoundingBox& BIBrick::GetBoundingBox()
{
    if (!measuresValid)
        ComputeMeasures();
    return box;
}

float BIBrick::GetMagnitude()
{
    if (!measuresValid)
        ComputeMeasures();
    return magnitude;
}

Vector3 BIBrick::GetWeightedCentre(float total)
{
    if (!measuresValid)
        ComputeMeasures();
    // A brick without size has no centre to weigh.
    if (total == 0.0f)
        return Vector3();
    // The total comes from the caller: the brick's own magnitude yields its own centre, while the
    // summed magnitude of several bricks yields a share that can be added to theirs for a joint
    // centre.
    return centreSum / total;
}

Vector3 BIBrick::ComputeInsertionTransform(BIPlacementScene* scene, bool checkCollision)
{
    constexpr float kFound = 1e-5f;
    constexpr float kFlightLength = 10.0f;
    // A non-zero offset counts as already found and is returned whatever scene or collision flag
    // is passed. After a failed search it stays zero, so the next call with a scene searches
    // again.
    const bool known = std::fabs(insertionOffset.x) >= kFound || std::fabs(insertionOffset.y) >= kFound ||
                       std::fabs(insertionOffset.z) >= kFound;
    if (known || !scene)
        return insertionOffset;
    Vector3 direction;
    const PrimitiveSet none;
    const bool found = scene->ContainsAnyPrimitiveOf(this)
                           ? scene->FindInsertDirection(this, direction, checkCollision, none)
                           : scene->FindInsertDirectionWithNeighbours(this, direction, 1, checkCollision, none);
    // Only the direction of the result is used: (0, 2, 0) becomes the offset (0, 10, 0). The
    // length test keeps a zero vector from being normalised.
    if (found && direction.GetSquaredLength() > 0.0f)
        insertionOffset = direction.Normalize() * kFlightLength;
    return insertionOffset;
}

Vector3 BIBrick::GetCentre()
{
    return GetWeightedCentre(GetMagnitude());
}

Vector3 BIBrick::GetReferencePoint(int which)
{
    switch (which)
    {
    case 0:
        return GetBoundingBox().min;
    case 1:
        return GetBoundingBox().max;
    case 2:
        // The middle of the world box, whereas 3 gives the centre weighted by element size; the
        // two differ when large elements sit to one side.
        return GetBoundingBox().GetCenter();
    case 3:
        return GetCentre();
    default:
        return Vector3();
    }
}

// What the brick stands for.

bool BIBrick::ContainsElement(const PrimitiveElement* element) const
{
    // The cast only matches the array's element type; the pointer is compared, not written
    // through.
    return elements.Find(const_cast<PrimitiveElement*>(element)) != BasicArray<PrimitiveElement*>::npos;
}

bool BIBrick::ContainsElementOfBrick(u32 designID) const
{
    return std::any_of(elements.begin(), elements.end(), [designID](const PrimitiveElement* element) {
        return element->GetPrimitive() && element->GetPrimitive()->GetDesignID() == designID;
    });
}

bool BIBrick::HasMainGroup(u32 mainGroup) const
{
    const String key("maingroupid");
    for (const PrimitiveElement* element : elements)
    {
        const Primitive* primitive = element->GetPrimitive();
        if (!primitive)
            continue;
        // A primitive's own annotation is tried first, but a mismatch does not settle the matter:
        // the database entry of its brick is still asked.
        if (const String* own = primitive->GetAnnotations().Lookup(key))
        {
            if (ParseMainGroup(own) == mainGroup)
                return true;
        }
        const Part* part = element->GetPart();
        const Brick* brick = part ? part->GetBrick() : nullptr;
        const BrickDatabase* database = primitive->GetDatabase();
        if (!brick || !database)
            continue;
        if (const BrickDatabase::Brick* entry = database->GetBrick(const_cast<Brick*>(brick)->GetDesignID()))
        {
            // An entry without a usable number parses as 0 and so matches a query for group 0,
            // whereas a primitive with no annotation at all is not compared above.
            if (ParseMainGroup(entry->keyValues.Lookup(key)) == mainGroup)
                return true;
        }
    }
    return false;
}

} // namespace VARO
