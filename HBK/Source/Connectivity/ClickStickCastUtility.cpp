/*
 * Finds where dragged bricks should stand in a target scene for a given pointer ray. Begin sets
 * the two scenes, Cast or CastSimple then runs per pointer move, and End lets the scenes go. A
 * cast first searches a cone for connections, then sweeps the bricks against the physics scenery,
 * and falls back to the ground grid. The turn and the grab depth found by one cast carry over to
 * the next. Each pass can also be written to a file or fed from one, as an input record, a derived
 * record and a result record in that order.
 */
#include "Connectivity/ClickStickCastUtility.h"

#include "Base/LittleEndian.h"
#include "Base/String.h"
#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "ConnectionFields/VisualDebugger.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "Storage/File.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace VARO {

// All eight bytes, the closing zero included, are written by StartRecording and compared by
// StartReplay, so a changed record layout needs a changed header to keep older files out.
const char ClickStickCastUtility::RecordingHeader[8] = {'C', 'S', 'C', 'U', '0', '0', '2', '\0'};

namespace {

constexpr float StudPitch = 0.8f;
constexpr float HalfStud = 0.4f;
constexpr float PlateHeight = 0.32f;
constexpr float ParallelLimit = 1e-5f;
constexpr float ReplayTolerance = 1e-5f;
constexpr float OrientationRotationTolerance = 0.1f;
constexpr float OrientationTranslationTolerance = 0.8f;
constexpr float ContactBackOff = 0.01f;
constexpr float SimpleSphereRadius = 2.0f;
constexpr float NearSphereRadius = 0.25f;

TimeSampler& ConeSampler()
{
    static TimeSampler sampler(String("ClickStickCastUtility::CanConnect(2D)"), false);
    return sampler;
}

TimeSampler& SweepSampler()
{
    static TimeSampler sampler(String("ClickStickCastUtility::CanConnect(3D phy)"), false);
    return sampler;
}

TimeSampler& ClimbSampler()
{
    static TimeSampler sampler(String("ClickStickCastUtility::CanConnect(3D env)"), false);
    return sampler;
}

TimeSampler& SphereSampler()
{
    static TimeSampler sampler(String("ClickStickCastUtility::CanConnect(3D)"), false);
    return sampler;
}

Matrix3D TranslationMatrix(const Vector3& at)
{
    Matrix3D moved;
    moved.SetTranslation(at);
    return moved;
}

// One record of the recording stream, little-endian and without padding.
class FrameRecord
{
public:
    void PutU32(u32 value)
    {
        u8 bytes[4];
        LittleEndian::Write32(bytes, value);
        data.insert(data.end(), bytes, bytes + 4);
    }
    // The bits are copied unchanged, so a replayed cast starts from exactly the recorded values
    // and not from rounded ones.
    void PutFloat(float value)
    {
        u32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        PutU32(bits);
    }
    void PutVector(const Vector3& value)
    {
        PutFloat(value.x);
        PutFloat(value.y);
        PutFloat(value.z);
    }
    void PutMatrix(const Matrix3D& value)
    {
        for (float element : value.m)
            PutFloat(element);
    }
    void PutBox(const BoundingBox& value)
    {
        PutVector(value.min);
        PutVector(value.max);
    }

    bool WriteTo(File* file) const { return file->Write(data.size(), data.data(), nullptr); }

    // The whole record or nothing.
    bool ReadFrom(File* file, u32 size)
    {
        data.assign(size, 0);
        cursor = 0;
        u64 done = 0;
        return file->Read(size, data.data(), &done) && done == size;
    }

    // Does not check the end of the data: the size given to ReadFrom must cover every value taken
    // afterwards, in the order they were put.
    u32 GetU32()
    {
        const u32 value = LittleEndian::Read32(data.data() + cursor);
        cursor += 4;
        return value;
    }
    float GetFloat()
    {
        const u32 bits = GetU32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vector3 GetVector()
    {
        // Read into locals because C++ leaves the evaluation order of function arguments open,
        // which could swap the coordinates.
        const float x = GetFloat();
        const float y = GetFloat();
        const float z = GetFloat();
        return Vector3(x, y, z);
    }
    Matrix3D GetMatrix()
    {
        Matrix3D value;
        for (float& element : value.m)
            element = GetFloat();
        return value;
    }
    BoundingBox GetBox()
    {
        BoundingBox value;
        value.min = GetVector();
        value.max = GetVector();
        return value;
    }

private:
    std::vector<u8> data;
    size_t cursor = 0;
};

bool DiffersBeyond(const Matrix3D& a, const Matrix3D& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return true;
    return false;
}

// A byte comparison, with no tolerance: an identity orientation stands for "none kept yet", and a
// very small real turn must not be taken for it.
bool IsExactlyIdentity(const Matrix3D& matrix)
{
    const Matrix3D& identity = Matrix3D::GetIdentity();
    return std::memcmp(matrix.m, identity.m, sizeof matrix.m) == 0;
}

// Whether two orientations are close enough to keep the older one.
bool OrientationsAgree(const Matrix3D& kept, const Matrix3D& fresh)
{
    // Elements 0 to 2, 4 to 6 and 8 to 10 hold the turn, 12 to 14 the translation. Between two
    // turns about one main axis, a difference of 5 degrees from identity changes an element by
    // about 0.087 and agrees, while 6 degrees gives about 0.105 and does not.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (std::fabs(kept.m[4 * column + row] - fresh.m[4 * column + row]) >
                OrientationRotationTolerance)
                return false;
    for (int i = 12; i < 15; ++i)
        if (std::fabs(kept.m[i] - fresh.m[i]) > OrientationTranslationTolerance)
            return false;
    return true;
}

} // namespace

ClickStickCastUtility::ClickStickCastUtility() = default;

ClickStickCastUtility::~ClickStickCastUtility() = default;

// Clears the old result before the arguments are checked, so a refused call also loses it. Whether
// casts use the physics scenery is decided here once for the whole drag.
bool ClickStickCastUtility::Begin(Scene* target, Scene* dragged, PrimitiveElement* grabbedElement,
                                  bool grabbedElementOnly)
{
    Reset();
    if (!target || !dragged || dragged->IsEmpty())
        return false;
    targetScene = target;
    draggedScene = dragged;
    PhysicsScene* physics = target->GetPhysicsScene();
    castAgainstPhysics = physics && physics->CountSceneryElements(0xFFFFFFFFu) > 0;
    target->BeginCast(dragged, grabbedElement, grabbedElementOnly);
    return true;
}

// With clear false the last result and placement stay readable after the scenes are released.
void ClickStickCastUtility::End(bool clear)
{
    if (targetScene)
        targetScene->EndCast();
    targetScene = nullptr;
    draggedScene = nullptr;
    if (clear)
        ClearResult();
}

void ClickStickCastUtility::Reset()
{
    ClearResult();
    ClearOrientation();
}

// Runs at the start of each pass and leaves grabDistance and orientation alone, since those are
// meant to outlive a cast.
void ClickStickCastUtility::ClearResult()
{
    result.transformation.SetIdentity();
    result.connections.Clear();
    placement.SetIdentity();
    connected = false;
}

void ClickStickCastUtility::ClearOrientation()
{
    grabDistance = 0.0f;
    orientation.SetIdentity();
}

// True means that a placement was settled, not that it connects; connected tells that. The ray
// direction should have unit length, because grabDistance is measured as a distance and later
// multiplied by it.
bool ClickStickCastUtility::Cast(const Vector3& rayStart, const Vector3& rayDirection, float rayLength)
{
    ClearDebugShapes();
    Inputs inputs;
    inputs.rayStart = rayStart;
    inputs.rayDirection = rayDirection;
    inputs.rayLength = rayLength;
    // A reset orientation runs the cast again; the second pass starts from identity, so
    // only a replayed file can ask for more, and a loop keeps that from the stack.
    for (;;)
    {
        switch (CastOnce(inputs))
        {
        case Pass::Done:
            return true;
        case Pass::Failed:
            return false;
        case Pass::Repeat:
            break;
        }
    }
}

// Takes the inputs by value, so a repeated pass starts again from the caller's ray. Each pass, a
// repeated one too, exchanges its own set of records.
ClickStickCastUtility::Pass ClickStickCastUtility::CastOnce(Inputs inputs)
{
    ClearResult();
    inputs.bounds = GetDragBounds();
    inputs.planeOffset = GetPlaneOffset();
    inputs.castMode = GetCastMode();

    // The in-place test writes no records, so it is skipped while a file is in use. ClearResult
    // has just made placement the identity, and that is what gets tested.
    if (!recording && !replaying && IsTestInPlace())
    {
        connected = TestInPlace(placement, result);
        return Pass::Done;
    }
    if (!ExchangeInputRecord(inputs))
    {
        EndReplay(false);
        return Pass::Failed;
    }

    bool nearPlane = false;
    Vector3 dragPoint(0.0f, 0.0f, 0.0f);
    // A replay goes on regardless, since its drag point comes from the file. The call is still
    // needed then, because nearPlane is not recorded and has to be worked out from the replayed
    // inputs.
    if (!FindDragPoint(inputs.rayStart, inputs.rayDirection, inputs.rayLength, inputs.bounds,
                       inputs.planeOffset, dragPoint, nearPlane) &&
        !replaying)
        return Pass::Failed;

    Matrix3D M1 = GetGrabTransformation();
    Matrix3D M2 = GetGrabOffset();
    // After an earlier hit the bricks stay at the depth where they were found: with the ray
    // starting at (0, 10, 0), pointing straight down and a grabDistance of 4, the grab point is
    // (0, 6, 0). Zero means no such depth, and the drag point is used.
    const Vector3 grabPoint =
        grabDistance != 0.0f ? inputs.rayStart + inputs.rayDirection * grabDistance : dragPoint;
    placement = TranslationMatrix(grabPoint) * M1 * orientation * M2;
    // Must come before the searches, because a replay overwrites M1, M2, dragPoint and placement
    // with the recorded values here.
    if (!ExchangeDerivedRecord(M1, M2, dragPoint))
    {
        EndReplay(false);
        return Pass::Failed;
    }

    u32 code = GridWithoutPhysics;
    bool placed = false;
    {
        TimeSamplerScope timed(ConeSampler());
        connected =
            SearchCone(inputs.rayStart, inputs.rayDirection, placement, inputs.rayLength, result, placed);
    }
    if (connected || placed)
    {
        code = connected ? ConeConnected : ConePlaced;
        placement = result.transformation;
        // Remembers the depth of the found grab point, so that the next cast starts its search
        // there.
        grabDistance = Distance(inputs.rayStart, GrabPointOf(placement, M2));
        return SettleOrientation(code);
    }

    if (castAgainstPhysics)
        code = PlaceByPhysics(inputs, M1, M2, nearPlane);
    if (code != PhysicsPlaced)
        PlaceOnGrid(dragPoint, M1, M2);

    // Set by a ground hit in FindDragPoint or by a sweep hit in PlaceByPhysics. A small sphere
    // around the chosen place then looks for a connection close by; a result that is merely placed
    // is ignored and the chosen place stays.
    if (nearPlane)
    {
        TimeSamplerScope timed(SphereSampler());
        connected = SearchSphere(placement, NearSphereRadius, result, placed);
        if (connected)
        {
            code |= SphereConnected;
            placement = result.transformation;
        }
        else
        {
            code |= SphereTried;
        }
    }
    return SettleOrientation(code);
}

// Sweeps the bricks from the ray's start over the length of the bounds' diagonal, then climbs from
// the contact in plate steps until they fit. Without a hit, placement and grabDistance are
// untouched and the caller uses the grid. If no level below the start is free, placement keeps the
// value computed by the caller.
u32 ClickStickCastUtility::PlaceByPhysics(const Inputs& inputs, const Matrix3D& M1, const Matrix3D& M2,
                                          bool& nearPlane)
{
    Matrix3D S = TranslationMatrix(inputs.rayStart) * M1 * M2;
    const float diagonal = Distance(inputs.bounds.min, inputs.bounds.max);
    const Vector3 top = S.GetTranslation();
    const Vector3 end = top + inputs.rayDirection * diagonal;
    float distance = diagonal;
    bool hit = false;
    {
        TimeSamplerScope timed(SweepSampler());
        hit = SweepDragged(S, end, distance);
    }
    if (!hit)
        return PhysicsMissed;

    nearPlane = true;
    // The sweep reports the earliest time of impact as a distance along the cast.
    const Vector3 contact = top + inputs.rayDirection * (distance - ContactBackOff);
    Vector3 q = end;
    for (float y = SnapToPlate(contact.y); y < top.y; y += PlateHeight)
    {
        if (std::fabs(inputs.rayDirection.y) >= ParallelLimit)
        {
            // Moves along the ray to height y, so the bricks stay under the pointer while they
            // climb. From top.y 10 with a direction straight down, y = 1.28 gives t = 8.72.
            const float t = (y - top.y) / inputs.rayDirection.y;
            if (t >= 0.0f)
                q = top + inputs.rayDirection * t;
        }
        SnapPointToGrid(q);
        S.SetTranslation(q);
        float overlap = distance;
        bool occupied = false;
        {
            TimeSamplerScope timed(ClimbSampler());
            // Start and end are the same point, which turns the sweep into a plain test for
            // overlap at this level. It gets a copy of the distance, so the measured one is not
            // overwritten.
            occupied = SweepDragged(S, q, overlap);
        }
        if (!occupied)
        {
            placement = S;
            break;
        }
    }
    grabDistance = Distance(inputs.rayStart, GrabPointOf(placement, M2));
    return PhysicsPlaced;
}

void ClickStickCastUtility::PlaceOnGrid(const Vector3& dragPoint, const Matrix3D& M1, const Matrix3D& M2)
{
    placement = TranslationMatrix(dragPoint) * M1 * M2;
    SnapTransformationToGrid(placement);
    // Zero makes the next cast start from its own drag point instead of an old depth.
    grabDistance = 0.0f;
}

// Ends a pass by comparing the turn it found with the kept one. With none kept, the new one is
// adopted; if both agree, the older stays, so small differences do not add up. Otherwise, also
// when nothing connected, the kept turn is dropped and the pass repeated without it.
ClickStickCastUtility::Pass ClickStickCastUtility::SettleOrientation(u32 code)
{
    Matrix3D fresh;
    if (connected && !result.connections.IsEmpty())
    {
        code |= OrientationComputed;
        Matrix3D rotation = placement;
        rotation.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
        Matrix3D inverse;
        inverse.Invert(GetGrabTransformation());
        // Only the turn is kept: an offset of the grab point from the ray, carried into the
        // next cast, would drag every later snap towards the place the first one found.
        fresh = inverse * rotation;
        fresh.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
    }

    if (IsExactlyIdentity(orientation))
    {
        orientation = fresh;
        return FinishFrame(code | OrientationSet) ? Pass::Done : Pass::Failed;
    }
    if ((code & OrientationComputed) && OrientationsAgree(orientation, fresh))
        return FinishFrame(code) ? Pass::Done : Pass::Failed;
    orientation.SetIdentity();
    // The result record is finished before the repeat, so a replay finds the same number of passes
    // in the file.
    return FinishFrame(code | OrientationReset) ? Pass::Repeat : Pass::Failed;
}

// Searches a sphere around a given transformation instead of following a ray, and neither uses nor
// changes the kept orientation and depth. If nothing is found, placement is the given
// transformation, and the call still returns true.
bool ClickStickCastUtility::CastSimple(const Matrix3D& transformation)
{
    ClearDebugShapes();
    ClearResult();
    if (IsTestInPlace() && !recordFile)
    {
        connected = TestInPlace(placement, result);
        return true;
    }
    Matrix3D T = transformation;
    if (!ExchangeSimpleInput(T))
    {
        EndReplay(false);
        return false;
    }
    bool placed = false;
    connected = SearchSphere(T, SimpleSphereRadius, result, placed);
    u32 code = PhysicsMissed;
    if (connected || placed)
    {
        placement = result.transformation;
        code = connected ? ConeConnected : ConePlaced;
    }
    else
    {
        placement = T;
    }
    return FinishFrame(code);
}

// Replay also restores grabDistance and orientation, so a pass does not depend on what the
// previous one left. The values put here take 132 bytes, which InputRecordSize has to match. A
// different tag, such as that of a CastSimple frame, ends the replay.
bool ClickStickCastUtility::ExchangeInputRecord(Inputs& inputs)
{
    FrameRecord record;
    if (replaying)
    {
        if (!record.ReadFrom(recordFile.Get(), InputRecordSize) || record.GetU32() != FullFrameTag)
            return false;
        inputs.rayStart = record.GetVector();
        inputs.rayDirection = record.GetVector();
        inputs.rayLength = record.GetFloat();
        inputs.bounds = record.GetBox();
        inputs.planeOffset = record.GetFloat();
        inputs.castMode = record.GetU32();
        grabDistance = record.GetFloat();
        orientation = record.GetMatrix();
        return true;
    }
    if (recording)
    {
        record.PutU32(FullFrameTag);
        record.PutVector(inputs.rayStart);
        record.PutVector(inputs.rayDirection);
        record.PutFloat(inputs.rayLength);
        record.PutBox(inputs.bounds);
        record.PutFloat(inputs.planeOffset);
        record.PutU32(inputs.castMode);
        record.PutFloat(grabDistance);
        record.PutMatrix(orientation);
        record.WriteTo(recordFile.Get());
    }
    return true;
}

bool ClickStickCastUtility::ExchangeDerivedRecord(Matrix3D& M1, Matrix3D& M2, Vector3& dragPoint)
{
    FrameRecord record;
    if (replaying)
    {
        if (!record.ReadFrom(recordFile.Get(), DerivedRecordSize))
            return false;
        M1 = record.GetMatrix();
        M2 = record.GetMatrix();
        dragPoint = record.GetVector();
        placement = record.GetMatrix();
        // The result record follows directly, so an override of ReadFrameData must consume exactly
        // what its WriteFrameData wrote.
        return ReadFrameData(frame, recordFile.Get());
    }
    if (recording)
    {
        record.PutMatrix(M1);
        record.PutMatrix(M2);
        record.PutVector(dragPoint);
        record.PutMatrix(placement);
        record.WriteTo(recordFile.Get());
        WriteFrameData(frame, recordFile.Get());
    }
    return true;
}

bool ClickStickCastUtility::ExchangeSimpleInput(Matrix3D& transformation)
{
    FrameRecord record;
    if (replaying)
    {
        if (!record.ReadFrom(recordFile.Get(), SimpleInputRecordSize) || record.GetU32() != SimpleFrameTag)
            return false;
        transformation = record.GetMatrix();
        return ReadFrameData(frame, recordFile.Get());
    }
    if (recording)
    {
        record.PutU32(SimpleFrameTag);
        record.PutMatrix(transformation);
        record.WriteTo(recordFile.Get());
        WriteFrameData(frame, recordFile.Get());
    }
    return true;
}

bool ClickStickCastUtility::FinishFrame(u32 code)
{
    lastCode = code;
    FrameRecord record;
    if (replaying)
    {
        if (!record.ReadFrom(recordFile.Get(), ResultRecordSize))
        {
            EndReplay(false);
            return false;
        }
        const Matrix3D recorded = record.GetMatrix();
        const u32 recordedCode = record.GetU32();
        // A mismatch is only reported: the replay goes on with the freshly computed placement.
        if (recordedCode != code || DiffersBeyond(recorded, placement, ReplayTolerance))
            OnReplayMismatch(frame, recordedCode, code, recorded, placement);
        // The file ends with a result record, so this is where a complete replay is noticed. The
        // file is closed first, and OnReplayEnded finds both modes already off.
        if (recordFile->GetPosition() >= recordFile->GetSize())
        {
            CloseFile();
            OnReplayEnded(true);
        }
    }
    else if (recording)
    {
        record.PutMatrix(placement);
        record.PutU32(code);
        record.WriteTo(recordFile.Get());
    }
    ++frame;
    return true;
}

void ClickStickCastUtility::EndReplay(bool completed)
{
    ClearResult();
    ClearOrientation();
    CloseFile();
    OnReplayEnded(completed);
}

// Cutting a recording at the current position removes whatever a longer earlier content left
// behind the last record.
void ClickStickCastUtility::CloseFile()
{
    // The recording is a diagnostic aid: a failed trim is not worth failing the cast for.
    if (recordFile && recording)
        (void)recordFile->SetSize(recordFile->GetPosition());
    recording = false;
    replaying = false;
    recordFile = nullptr;
}

bool ClickStickCastUtility::StartRecording(File* file)
{
    if (!file)
        return false;
    StopRecording(false);
    // The mode is switched on only after the header is written, so a failed write leaves no
    // recording running. An earlier one has been stopped by then.
    if (!file->Write(sizeof RecordingHeader, RecordingHeader, nullptr))
        return false;
    recording = true;
    frame = 0;
    recordFile = file;
    return true;
}

bool ClickStickCastUtility::StartReplay(File* file)
{
    if (!file)
        return false;
    StopRecording(false);
    char header[sizeof RecordingHeader] = {};
    u64 done = 0;
    // A file shorter than the header is refused like one with a wrong header.
    if (!file->Read(sizeof header, header, &done) || done != sizeof header ||
        std::memcmp(header, RecordingHeader, sizeof header) != 0)
        return false;
    replaying = true;
    frame = 0;
    recordFile = file;
    return true;
}

// Unlike EndReplay, this keeps the current result and orientation and does not call OnReplayEnded.
void ClickStickCastUtility::StopRecording(bool truncate)
{
    if (!recordFile)
        return;
    // The recording is a diagnostic aid: a failed trim is not worth failing the cast for.
    if (recording && truncate)
        (void)recordFile->SetSize(recordFile->GetPosition());
    recording = false;
    replaying = false;
    recordFile = nullptr;
}

void ClickStickCastUtility::GetTargetParts(BasicArray<RefPointer<Part>>& parts) const
{
    parts.Clear();
    if (!connected)
        return;
    for (const PrimitiveConnectionInfo& info : result.connections)
    {
        // The dragged scene tells which side of a connection belongs to the target, so this has to
        // be called before End releases it.
        const bool aIsDragged = info.elementA && info.elementA->GetScene() == draggedScene.Get();
        PrimitiveElement* element = aIsDragged ? info.elementB : info.elementA;
        Part* part = element ? element->GetPart() : nullptr;
        if (part && !parts.Contains(RefPointer<Part>(part)))
            parts.Append(RefPointer<Part>(part));
    }
}

void ClickStickCastUtility::OnReplayEnded(bool /*completed*/) {}

void ClickStickCastUtility::OnReplayMismatch(u32 /*frame*/, u32 /*recordedCode*/, u32 /*code*/,
                                             const Matrix3D& /*recorded*/, const Matrix3D& /*current*/)
{
}

// The default must return true, because false from here ends the replay.
bool ClickStickCastUtility::ReadFrameData(u32 /*frame*/, File* /*file*/)
{
    return true;
}

bool ClickStickCastUtility::WriteFrameData(u32 /*frame*/, File* /*file*/)
{
    return true;
}

// Gives the point where the ray leaves the bounds, or its end if that is nearer, or the ground if
// it is met no later than that. With bounds of 1000 each way, a ray from (0, 10, 0) along x stops
// at x = 1000. nearPlane is only ever set to true here, so the caller must start it as false.
bool ClickStickCastUtility::FindDragPoint(const Vector3& rayStart, const Vector3& rayDirection,
                                          float rayLength, const BoundingBox& bounds, float planeOffset,
                                          Vector3& point, bool& nearPlane)
{
    struct FacePlane
    {
        Vector3 normal;
        Vector3 onPlane;
    };
    const FacePlane faces[6] = {
        {Vector3(1, 0, 0), bounds.min},  {Vector3(0, 1, 0), bounds.min},  {Vector3(0, 0, 1), bounds.min},
        {Vector3(-1, 0, 0), bounds.max}, {Vector3(0, -1, 0), bounds.max}, {Vector3(0, 0, -1), bounds.max},
    };
    float t = rayLength;
    for (const FacePlane& face : faces)
    {
        // The normals point inwards, so a negative side means that the ray starts beyond this
        // face, which then does not limit it.
        const float side = Dot(rayStart - face.onPlane, face.normal);
        const float facing = Dot(face.normal, rayDirection);
        if (side < 0.0f || std::fabs(facing) < ParallelLimit)
            continue;
        const float hit = -side / facing;
        if (hit >= 0.0f && hit < t)
            t = hit;
    }
    point = rayStart + rayDirection * t;

    // If the grid lies at height 0 and the bricks reach 0.5 below the grab point, the plane offset
    // is -0.5 and the ground for the grab point is at 0.5, which rests the bricks on the grid.
    const float groundY = -planeOffset;
    if (std::fabs(rayDirection.y) >= ParallelLimit)
    {
        const float tGround = (groundY - rayStart.y) / rayDirection.y;
        if (tGround >= 0.0f)
        {
            const Vector3 ground = rayStart + rayDirection * tGround;
            if ((ground - rayStart).GetSquaredLength() <= (point - rayStart).GetSquaredLength())
            {
                point = ground;
                nearPlane = true;
            }
        }
    }
    return true;
}

void ClickStickCastUtility::SnapTransformationToGrid(Matrix3D& matrix)
{
    // GetTranslation yields a reference into the matrix, so the snap changes it directly; height
    // and turn stay.
    SnapPointToGrid(matrix.GetTranslation());
}

// With the half-stud offset, x = 1.0 rounds to 0.8 and becomes 1.2; without it, x stays 0.8.
void ClickStickCastUtility::SnapPointToGrid(Vector3& point)
{
    point.x = RoundToStep(point.x, StudPitch);
    point.z = RoundToStep(point.z, StudPitch);
    if (!noHalfStudOffset)
    {
        point.x += HalfStud;
        point.z += HalfStud;
    }
}

float ClickStickCastUtility::RoundToStep(float value, float step)
{
    float q = std::trunc(value / step) * step;
    const float r = value - q;
    if (r >= 0.0f && r >= step / 2.0f)
        q += step;
    if (r < 0.0f && r <= -step / 2.0f)
        q -= step;
    return q;
}

// The added half plate turns rounding to the nearest into rounding up, so the climb does not start
// below the contact: 1.0 becomes 1.16 and then 1.28, while 0.9 gives 0.96.
float ClickStickCastUtility::SnapToPlate(float y)
{
    return RoundToStep(y + PlateHeight / 2.0f, PlateHeight);
}

// Without a target scene this is false and placed is not written, so callers set placed to false
// beforehand.
bool ClickStickCastUtility::SearchCone(const Vector3& rayStart, const Vector3& rayDirection,
                                       const Matrix3D& start, float maxDistance,
                                       Scene::ConnectionResult& found, bool& placed)
{
    return targetScene && targetScene->CastCone(rayStart, rayDirection, start, maxDistance, found, &placed);
}

bool ClickStickCastUtility::SearchSphere(const Matrix3D& start, float radius, Scene::ConnectionResult& found,
                                         bool& placed)
{
    return targetScene && targetScene->CastSphere(start, radius, found, &placed);
}

bool ClickStickCastUtility::TestInPlace(const Matrix3D& start, Scene::ConnectionResult& found)
{
    return targetScene && targetScene->CanConnectToTarget(start, found);
}

// Without a target or physics scene this counts as no hit.
bool ClickStickCastUtility::SweepDragged(const Matrix3D& start, const Vector3& end, float& distance)
{
    PhysicsScene* physics = targetScene ? targetScene->GetPhysicsScene() : nullptr;
    return physics && physics->TerrainCastScene(start, end, &distance, false);
}

// Undoes an offset that is a pure translation: for a grab point (0, 6, 0), an offset of (0, 1, 0)
// and no turn, placed sits at (0, 7, 0), and (0, -1, 0) taken through it gives (0, 6, 0) again.
Vector3 ClickStickCastUtility::GrabPointOf(const Matrix3D& placed, const Matrix3D& M2) const
{
    return (Vector3(0.0f, 0.0f, 0.0f) - M2.GetTranslation()) * placed;
}

// Clears only this cast's own section, so shapes drawn by others stay.
void ClickStickCastUtility::ClearDebugShapes()
{
    if (targetScene && targetScene->GetVisualDebugger())
        targetScene->GetVisualDebugger()->ClearSection(DebugSection);
}

} // namespace VARO
