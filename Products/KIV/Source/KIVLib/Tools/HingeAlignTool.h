#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"

namespace VARO {

class BrickConnectSceneManager;
class PrimitiveElement;
class Render;
class SingleMesh;
class VertexBuffer;

// Closes a loop in a hinged assembly. The user clicks a stud, tube, axle or hole on one
// brick, then one on another brick of the same assembly that is not rigidly joined to the
// first; the scene's move-together solver then turns the assembly's hinges until the two
// meet, stepped a little on every heartbeat. Arrow circles mark the first choice, the
// second and what lies under the pointer; a failed attempt keeps the second choice in a
// warning circle. A completed alignment is one undo step.
class HingeAlignTool : public BrickConnectSceneControlTool, public UpdateObserver
{
public:
    using Feature = Scene::Feature;
    using FeatureList = BasicArray<Feature>;
    using FeaturePair = Pair<Feature, Feature>;

    static constexpr u32 AlignCursor = 113;
    static constexpr u32 SecondChoiceCursor = 114;
    static constexpr u32 StepPeriodMilliseconds = 5;
    static constexpr u32 TickBudgetMilliseconds = 100;
    static constexpr u64 TimeLimitMilliseconds = 25000;
    // How far the marker sits above a stud, which stands up out of its plate.
    static constexpr float StudMarkerLift = 0.176f;

    HingeAlignTool();
    ~HingeAlignTool() override;

    void FinalRelease() override;

    // Builds the three arrow-circle markers; false when a picture or the square cannot be
    // made. The scene manager is not needed.
    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    // The criterion: the first pair of a planar feature in list order, else the best axle
    // pair (differing type parity before equal, the last found among equals); false when
    // no pair may be aligned.
    static bool FindAlignablePair(const FeatureList& first, const FeatureList& second, FeaturePair* out);
    static bool IsSameFeature(const Feature& a, const Feature& b);
    // Where a feature's marker lies in its rigid element's frame.
    static void GetFeatureMarkerTransform(const Feature& feature, Matrix3D& out);

    bool IsRunning() const { return UpdateObserver::GetSubject() != nullptr; }
    bool HasFailed() const { return failed; }
    const FeatureList& GetFirstFeatures() const { return firstFeatures; }
    const FeatureList& GetSecondFeatures() const { return secondFeatures; }
    const FeatureList& GetHoveredFeatures() const { return hoveredFeatures; }
    SingleMesh* GetFirstMarker() const { return firstMarker.Get(); }
    SingleMesh* GetSecondMarker() const { return secondMarker.Get(); }
    SingleMesh* GetFailedMarker() const { return failedMarker.Get(); }
    u64 GetDeadline() const { return deadline; }

    // Building view.
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRenderOverlay(Render* render) override;
    void OnElementsMoved() override;
    void OnElementsChanged() override;

    // Controls.
    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;

    // The heartbeat, while an alignment runs.
    void Update() override;

private:
    using ElementTransforms = BasicArray<Pair<PrimitiveElement*, Matrix3D>>;

    RefPointer<SingleMesh> CreateMarker(Render* render, VertexBuffer* square, const char* picture);
    void UpdateHoveredFeatures(const Vector2& point);
    void UpdateHoveredFeaturesAtMouse();
    void RepickIfPointerOverView();
    void ChooseSecond();
    bool StartAlignment(const FeaturePair& pair);
    // Ends a running alignment without accepting the solver's result.
    void AbandonAlignment();
    void LeaveRunning();
    void FailAlignment();
    void FinishAlignment();
    void ClearChoices();
    void DrawFeatureMarker(const FeatureList& features, SingleMesh* mesh, Render* render);
    void Redraw() { InvalidateView(); }

    FeatureList firstFeatures;
    FeatureList secondFeatures;
    FeatureList hoveredFeatures;
    RefPointer<SingleMesh> firstMarker;
    RefPointer<SingleMesh> secondMarker;
    RefPointer<SingleMesh> failedMarker;
    bool failed = false;
    ElementTransforms startTransforms;
    u64 deadline = 0;
    u64 lastTick = 0;
    u64 carry = 0;
    u32 stepPeriod = StepPeriodMilliseconds;
    u32 tickBudget = TickBudgetMilliseconds;
};

} // namespace VARO
