#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/Scene.h"

namespace VARO {

class File;
class Part;
class PrimitiveElement;
class VisualDebugger;

// Where do bricks dragged under the pointer go, and do they connect there? Holds the
// model's scene (the target) and the scene of the dragged bricks, and turns each pick ray
// into a placement of the dragged scene: a cone search along the ray, a physics sweep
// when that finds nothing, a sphere search near the result, and the stud grid as the
// last resort. A drag can be recorded to a file and replayed against the same model,
// each cast checked to come out the same. Lives inside the tool that drags; main thread.
class ClickStickCastUtility
{
public:
    // What a cast did; written to and compared in recordings only.
    enum ResultCode : u32
    {
        GridWithoutPhysics = 0,
        ConeConnected = 1,
        ConePlaced = 2,
        PhysicsMissed = 4,
        PhysicsPlaced = 12,
        SphereTried = 0x10,
        SphereConnected = 0x30,
        OrientationComputed = 0x40,
        OrientationSet = 0x80,
        OrientationReset = 0x100,
    };

    static constexpr u32 FullFrameTag = 0x32443032;
    static constexpr u32 SimpleFrameTag = 0x33443031;
    // The visual debugger's section of the cast's own shapes ("csu ").
    static constexpr u32 DebugSection = 0x63737520;
    // The first eight bytes of a recording.
    static const char RecordingHeader[8];
    static constexpr u32 InputRecordSize = 132;
    static constexpr u32 DerivedRecordSize = 204;
    static constexpr u32 ResultRecordSize = 68;
    static constexpr u32 SimpleInputRecordSize = 68;

    ClickStickCastUtility();
    virtual ~ClickStickCastUtility();
    ClickStickCastUtility(const ClickStickCastUtility&) = delete;
    ClickStickCastUtility& operator=(const ClickStickCastUtility&) = delete;

    // False, touching nothing but the cast's outputs, when the dragged scene is empty.
    bool Begin(Scene* target, Scene* dragged, PrimitiveElement* grabbedElement, bool grabbedElementOnly);
    void End(bool clear);
    void Reset();
    void ClearResult();

    // One pointer position of a drag; false only when a replay ends on bad data.
    bool Cast(const Vector3& rayStart, const Vector3& rayDirection, float rayLength);
    // The move tool's cast: snaps near the given placement.
    bool CastSimple(const Matrix3D& transformation);

    // The parts of the target that the last connecting cast joins, each once.
    void GetTargetParts(BasicArray<RefPointer<Part>>& parts) const;

    bool StartRecording(File* file);
    bool StartReplay(File* file);
    void StopRecording(bool truncate);

    Scene* GetTargetScene() const { return targetScene.Get(); }
    Scene* GetDraggedScene() const { return draggedScene.Get(); }
    const Matrix3D& GetPlacement() const { return placement; }
    bool IsConnected() const { return connected; }
    const Scene::ConnectionResult& GetResult() const { return result; }
    const Matrix3D& GetOrientation() const { return orientation; }
    float GetGrabDistance() const { return grabDistance; }
    bool IsCastAgainstPhysics() const { return castAgainstPhysics; }
    bool IsRecording() const { return recording; }
    bool IsReplaying() const { return replaying; }
    u32 GetFrame() const { return frame; }
    // What the last finished cast did (ResultCode bits), as a recording holds it.
    u32 GetLastCode() const { return lastCode; }
    void SetNoHalfStudOffset(bool on) { noHalfStudOffset = on; }

    virtual void OnReplayEnded(bool completed);
    virtual void OnReplayMismatch(u32 frame, u32 recordedCode, u32 code, const Matrix3D& recorded,
                                  const Matrix3D& current);
    // Room for a tool's own values in each frame, after the base's.
    virtual bool ReadFrameData(u32 frame, File* file);
    virtual bool WriteFrameData(u32 frame, File* file);
    virtual bool IsTestInPlace() const = 0;
    virtual float GetPlaneOffset() const = 0;
    // The point where the ray leaves the bounds, or meets the plane y = −planeOffset
    // first (nearPlane then set).
    virtual bool FindDragPoint(const Vector3& rayStart, const Vector3& rayDirection, float rayLength,
                               const BoundingBox& bounds, float planeOffset, Vector3& point, bool& nearPlane);
    virtual const BoundingBox& GetDragBounds() const = 0;
    virtual const Matrix3D& GetGrabTransformation() const = 0;
    virtual const Matrix3D& GetGrabOffset() const = 0;
    virtual u32 GetCastMode() const = 0;
    virtual void SnapTransformationToGrid(Matrix3D& matrix);
    // x and z to the nearest stud (halves away from zero), then half a stud on.
    virtual void SnapPointToGrid(Vector3& point);

    // v to the nearest multiple of step, halves away from zero, in single precision.
    static float RoundToStep(float value, float step);
    // A height to the nearest plate level above it: y = 0 gives 0.32, y = −0.01 gives 0.
    static float SnapToPlate(float y);

protected:
    // The model's searches; tests put fakes in their place.
    virtual bool SearchCone(const Vector3& rayStart, const Vector3& rayDirection, const Matrix3D& start,
                            float maxDistance, Scene::ConnectionResult& found, bool& placed);
    virtual bool SearchSphere(const Matrix3D& start, float radius, Scene::ConnectionResult& found,
                              bool& placed);
    virtual bool TestInPlace(const Matrix3D& start, Scene::ConnectionResult& found);
    // The dragged bodies at start swept to end; distance in and out as the physics leaves it.
    virtual bool SweepDragged(const Matrix3D& start, const Vector3& end, float& distance);

    void ClearOrientation();
    Scene::ConnectionResult& ModifiableResult() { return result; }

private:
    enum class Pass
    {
        Done,
        Failed,
        Repeat,
    };

    struct Inputs
    {
        Vector3 rayStart;
        Vector3 rayDirection;
        float rayLength = 0.0f;
        BoundingBox bounds;
        float planeOffset = 0.0f;
        u32 castMode = 0;
    };

    Pass CastOnce(Inputs inputs);
    u32 PlaceByPhysics(const Inputs& inputs, const Matrix3D& M1, const Matrix3D& M2, bool& nearPlane);
    void PlaceOnGrid(const Vector3& dragPoint, const Matrix3D& M1, const Matrix3D& M2);
    Pass SettleOrientation(u32 code);
    // Records or checks one cast's result; false when a replay ended on a short read.
    bool FinishFrame(u32 code);
    bool ExchangeInputRecord(Inputs& inputs);
    bool ExchangeDerivedRecord(Matrix3D& M1, Matrix3D& M2, Vector3& dragPoint);
    bool ExchangeSimpleInput(Matrix3D& transformation);
    // Closes the file; the replay failed unless completed.
    void EndReplay(bool completed);
    void CloseFile();
    Vector3 GrabPointOf(const Matrix3D& placed, const Matrix3D& M2) const;
    void ClearDebugShapes();

    RefPointer<Scene> targetScene;
    RefPointer<Scene> draggedScene;
    float grabDistance = 0.0f;
    Scene::ConnectionResult result;
    Matrix3D placement;
    Matrix3D orientation;
    bool connected = false;
    bool castAgainstPhysics = false;
    bool noHalfStudOffset = false;
    bool recording = false;
    bool replaying = false;
    u32 frame = 0;
    u32 lastCode = 0;
    RefPointer<File> recordFile;
};

} // namespace VARO
