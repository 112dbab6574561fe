#pragma once

#include "Base/AString.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Refusal.h"
#include "Base/Types.h"
#include "BrickDatabase/AxisAngleTransformation.h"
#include "BrickDatabase/Primitive.h"
#include "Resources/ExpatParser.h"

namespace VARO {

class ConnectionFieldPlanar;

// Reads one primitive file ("VAROPrimitive" XML) into a primitive, streaming on expat.
// All state lives in the reader, so readers of different files run in parallel. The
// first violation of the format stops the parse.
class PrimitiveReader : private ExpatParser::Handler
{
public:
    // Limits a hostile file cannot push us past; real bricks stay far below them.
    static constexpr u32 MaximumBoneCount = 1024;
    static constexpr u32 MaximumDecorationFaces = 1024;
    static constexpr u32 MaximumPathPoints = 1u << 20;
    // The shortest text of one path point: three one-digit numbers and their separators.
    static constexpr u32 MinimumPathPointText = 6;
    // A grid element of a few dozen bytes can ask for a million points, so the points of
    // all grids together are bounded by the file's size: a fixed allowance (a grid of
    // 255 x 255 steps) plus a number per byte. Real bricks stay below 16 per byte.
    static constexpr u64 GridPointAllowance = 1u << 16;
    static constexpr u64 GridPointsPerByte = 64;

    static const Vector2& GetDefaultCameraAngles();

    explicit PrimitiveReader(Primitive* primitive);
    ~PrimitiveReader();
    PrimitiveReader(const PrimitiveReader&) = delete;
    PrimitiveReader& operator=(const PrimitiveReader&) = delete;

    // True when the text parses and keeps every rule of the format.
    bool Parse(const AString& text);

    const Matrix3D& GetDefaultOrientation() const { return defaultOrientation; }
    // x = latitude, y = longitude, radians.
    const Vector2& GetDefaultCamera() const { return defaultCamera; }
    // Why the last parse failed ("" after success); for the trace.
    const char* GetFailureReason() const { return refusal.GetReasonUTF8(); }

private:
    enum State : s32
    {
        Outside = 0,
        InPrimitive = 1,
        InBounding = 2,
        InGeometryBounding = 3,
        InCollision = 4,
        InConnectivity = 5,
        InPaths = 6,
        InFlex = 7,
        InBone = 8,
        InAnnotations = 9,
    };

    enum class TextTarget
    {
        None,
        Path,
        CustomGrid,
    };

    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char* text, int length) override;

    void StartElement(const char* name, const char** attributes);
    void EndElement(const char* name);
    // Nothing refused the text so far.
    bool IsReading() const { return !refusal.IsRefused(); }

    State GetBodyState() const { return currentBone < 0 ? InPrimitive : InBone; }
    Primitive::Bone& GetTargetBone();
    // False, after failing, when the state is not the needed one.
    bool Require(State needed);

    void StartPrimitive(const char** attributes);
    void ReadBox(const char** attributes);
    void AddCollisionVolume(u32 type, const char** attributes);
    void AddConnectionField(const char* name, const char** attributes);
    void ReadDecoration(const char** attributes);
    void StartPath(const char** attributes);
    void StartBone(const char** attributes);
    void ReadAnnotation(const char** attributes);
    void ReadPhysicsAttributes(const char** attributes);

    // False, after failing, when the grid would take the file's grid points past its budget.
    bool ReserveGridPoints(u32 width, u32 height);
    void StartTextCollection(TextTarget target);
    void StopTextCollection();
    void ReadPathText();
    void ReadCustomGridText();

    Primitive* primitive;
    ExpatParser* parser = nullptr;
    u32 textLength = 0;
    u64 gridPoints = 0;
    Matrix3D defaultOrientation;
    Vector2 defaultCamera;
    s32 currentBone = -1;
    State state = Outside;
    TextTarget textTarget = TextTarget::None;
    AString collectedText;
    RefPointer<ConnectionFieldPlanar> customGrid;
    Refusal refusal;
};

} // namespace VARO
