/*
 * Turns a scene's elements into coloured debug meshes, and physics shapes and primitive paths into
 * overlay meshes. BuildDebugColourRecords walks the hinged elements and their rigid elements,
 * makes a record for each rigid element and lets debugColourMode choose between coloured part
 * geometry (1 to 4) and physics shapes (5 and 6). Physics data goes through AddPhysicsDebugMeshes,
 * which copies it into buffers of its own, so the source can be released straight afterwards. Live
 * physics meshes are queued here, while the other results stay in the records until the drawing
 * code queues them.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/ObjectFactory.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace VARO {

namespace {

constexpr u32 kPhysicsDebugFlag = 1024;
// Maps a 31-bit random number to a colour channel: 0 gives 0 and 2^30 gives 0.5.
constexpr float kRandomScale = 4.656613e-10f; // 2^-31

MaterialColor DebugColour(const Color& diffuse)
{
    MaterialColor colour;
    colour.diffuse = diffuse;
    colour.ambient = Color(0.1f, 0.1f, 0.1f, 1.0f);
    colour.specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colour.emissive = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colour.shininess = 85.0f;
    return colour;
}

// With round edges on, the colour goes through the scene manager's shaded materials.
RefPointer<Material> MakeDebugMaterial(BrickConnectSceneManager* manager, const Color& diffuse)
{
    const MaterialColor colour = DebugColour(diffuse);
    // Without a manager, with round edges off, or when no shaded material comes back, the plain
    // ColoredMaterial below is used, so callers need not handle a failed shaded material.
    if (manager && manager->GetUseRoundEdges())
    {
        if (Material* shaded = manager->CreateShadedMaterial(0, colour, 0))
            return RefPointer<Material>(shaded);
    }
    return Make<ColoredMaterial>(colour);
}

RefPointer<Material> CreateRandomColoredMaterial(BrickConnectSceneManager* manager)
{
    const float r = static_cast<float>(std::rand()) * kRandomScale;
    const float g = static_cast<float>(std::rand()) * kRandomScale;
    const float b = static_cast<float>(std::rand()) * kRandomScale;
    return MakeDebugMaterial(manager, Color(r, g, b, 1.0f));
}

u32 GeometryGroupCount(const Primitive* primitive)
{
    // A primitive without decoration faces still has one group to draw: 0 faces give 1 group, 3
    // faces give 3.
    return std::max<u32>(primitive->GetDecorationFaceCount(), 1);
}

// Positions, colours, normals and indices of one debug buffer.
struct DebugBuffer
{
    std::vector<float> positions;
    std::vector<float> colours;
    std::vector<float> normals;

    void Add(const Vector3& position, const Color& colour)
    {
        positions.insert(positions.end(), {position.x, position.y, position.z});
        colours.insert(colours.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    // Normals are all or nothing: MakeDebugVertexBuffer only checks whether the list is empty and
    // then passes it on as one normal for each vertex.
    void AddNormal(const Vector3& normal) { normals.insert(normals.end(), {normal.x, normal.y, normal.z}); }
    u32 GetVertexCount() const { return static_cast<u32>(positions.size() / 3); }
};

// Vertices are not shared, so the indices simply count up: two triangles give 6 vertices and
// indices 0 to 5. Returns null without a render, a factory or a buffer, and callers have to check
// for that.
RefPointer<VertexBuffer> MakeDebugVertexBuffer(Render* render, const DebugBuffer& data,
                                               VertexBuffer::PrimitiveType primitive)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (!factory)
        return nullptr;
    VertexBuffer::CreateArgs args;
    args.vertexCount = data.GetVertexCount();
    args.indexCount = args.vertexCount;
    args.colorFrameCount = 1;
    args.normals = !data.normals.empty();
    RefPointer<VertexBuffer> buffer = factory->Make<VertexBuffer>(&args);
    if (!buffer)
        return nullptr;
    std::vector<u32> indices(args.indexCount);
    for (u32 i = 0; i < args.indexCount; ++i)
        indices[i] = i;
    buffer->SetPrimitiveType(primitive);
    buffer->SetPositions(data.positions.data(), 0, args.vertexCount, 0);
    if (args.normals)
        buffer->SetNormals(data.normals.data(), 0, args.vertexCount);
    buffer->SetColors(data.colours.data(), 0, args.vertexCount, 0);
    buffer->SetIndices(indices.data(), 0, args.indexCount, 0);
    return buffer;
}

} // namespace

// Compares by pointer and does not look at isolateMode; callers test the mode first.
bool BrickConnectSceneControl::IsPartIsolated(const Part* part) const
{
    for (const RefPointer<Part>& kept : isolateParts)
    {
        if (kept.Get() == part)
            return true;
    }
    return false;
}

// Null means no filtering, while isolate mode with an empty list still passes a filter, one that
// names no part. The pointer leads to the member itself, not to a snapshot.
const BasicArray<RefPointer<Part>>* BrickConnectSceneControl::GetIsolationFilter() const
{
    return isolateMode ? &isolateParts : nullptr;
}

// The flag counts only in the two physics modes: with it set, mode 5 gives 4 | 1024 = 1028 and
// mode 6 gives 1026, while other modes give 0 regardless.
u32 BrickConnectSceneControl::GetDebugColourMask() const
{
    const u32 flag = physicsDebugFlag ? kPhysicsDebugFlag : 0;
    if (debugColourMode == 5)
        return 4 | flag;
    if (debugColourMode == 6)
        return 2 | flag;
    return 0;
}

// Appends at most three meshes, one each for points, lines and triangles, and does not clear out
// first. The info is only read here; releasing it stays with the caller.
void BrickConnectSceneControl::AddPhysicsDebugMeshes(PhysicsSceneDebugInfo* info, BasicArray<PlacedMesh>& out)
{
    Render* render = GetRender();
    Material* silhouette = sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr;
    const auto append = [&](const DebugBuffer& data, VertexBuffer::PrimitiveType primitive) {
        if (data.GetVertexCount() == 0)
            return;
        RefPointer<VertexBuffer> buffer = MakeDebugVertexBuffer(render, data, primitive);
        if (!buffer)
            return;
        PlacedMesh placed;
        placed.mesh = Make<SingleMesh>(silhouette, buffer.Get());
        out.Append(placed);
    };
    DebugBuffer points;
    for (u32 i = 0; i < info->GetPointCount(); ++i)
    {
        const PhysicsDebugPoint& point = info->GetPoints()[i];
        // Each pair of ends is one line, so a point becomes four diagonals, two in the xy plane
        // and two in the xz plane. For a point at (2, 0, 0) the first line runs from (2.5, 0.5, 0)
        // to (1.5, -0.5, 0).
        const Vector3 ends[8] = {Vector3(0.5f, 0.5f, 0.0f),  Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f),
                                 Vector3(-0.5f, 0.5f, 0.0f), Vector3(0.5f, 0.0f, 0.5f),   Vector3(-0.5f, 0.0f, -0.5f),
                                 Vector3(0.5f, 0.0f, -0.5f), Vector3(-0.5f, 0.0f, 0.5f)};
        for (const Vector3& end : ends)
            points.Add(point.position + end, point.color);
    }
    append(points, VertexBuffer::kLines);
    DebugBuffer lines;
    for (u32 i = 0; i < info->GetLineCount(); ++i)
    {
        const PhysicsDebugLine& line = info->GetLines()[i];
        lines.Add(line.start, line.color);
        lines.Add(line.end, line.color);
    }
    append(lines, VertexBuffer::kLines);
    DebugBuffer triangles;
    for (u32 i = 0; i < info->GetTriangleCount(); ++i)
    {
        const PhysicsDebugTriangle& triangle = info->GetTriangles()[i];
        for (int k = 0; k < 3; ++k)
        {
            triangles.Add(triangle.corners[k], triangle.color);
            triangles.AddNormal(triangle.normals[k]);
        }
    }
    append(triangles, VertexBuffer::kTriangles);
}

void BrickConnectSceneControl::QueueLivePhysics(RenderQueue* overlayQueue)
{
    // Cleared before the checks, so switching live physics off also drops the last meshes. The
    // list is a member because the queue gets raw mesh pointers and is drawn only after this
    // method has returned.
    livePhysicsMeshes.Clear();
    BaseBrickPhysicsScene* physicsScene = scene ? scene->GetPhysicsScene() : nullptr;
    if (!showLivePhysics || !physicsScene)
        return;
    PhysicsSceneDebugInfo* info = physicsScene->CreateDebugInfo();
    if (!info)
        return;
    AddPhysicsDebugMeshes(info, livePhysicsMeshes);
    info->Release();
    for (const PlacedMesh& placed : livePhysicsMeshes)
        overlayQueue->Add(placed.mesh.Get(), placed.transform, 0.0f, static_cast<s32>(placed.layer), 1.0f);
}

void BrickConnectSceneControl::RebuildPhysicsOverlay(BIBrick& record)
{
    // Cleared first, so a failure below leaves the record without an overlay instead of with an
    // old one.
    record.physicsMeshes.Clear();
    if (!scene || !record.element)
        return;
    SimplePhysicsSceneDebugInfo* info =
        scene->CreatePhysicsDebugInfo(record.element, physicsOverlayMask, GetIsolationFilter(), Matrix3D());
    if (!info)
        return;
    AddPhysicsDebugMeshes(info, record.physicsMeshes);
    info->Release();
}

void BrickConnectSceneControl::RebuildPathOverlay(BIBrick& record)
{
    record.pathMeshes.Clear();
    if (!record.element || !sceneManager)
        return;
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : record.element->GetPrimitiveRigidElements())
    {
        for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
        {
            if (isolateMode && !IsPartIsolated(element->GetPart()))
                continue;
            Primitive* primitive = element->GetPrimitive();
            if (!primitive)
                continue;
            DebugBuffer segments;
            for (const Primitive::Path& path : primitive->GetPaths())
            {
                // Joins each point to the one before it: 4 points give 3 segments and 6 vertices,
                // and a path of one point gives none.
                for (u32 i = 1; i < path.points.GetSize(); ++i)
                {
                    segments.Add(path.points[i - 1], red);
                    segments.Add(path.points[i], red);
                }
            }
            RefPointer<VertexBuffer> buffer = MakeDebugVertexBuffer(GetRender(), segments, VertexBuffer::kLines);
            if (!buffer)
                continue;
            PlacedMesh placed;
            placed.transform = primitiveRigid->GetTransformation() * element->GetStoredTransformation();
            // The centre is in the primitive's own space and lets QueueRecords work out the
            // distance to the eye. A bone index out of range leaves the default centre.
            if (element->GetBone() < primitive->GetBoneCount())
                placed.center = primitive->GetBone(element->GetBone()).boundingBox.GetCenter();
            placed.mesh = Make<SingleMesh>(sceneManager->GetSilhouetteMaterial(), buffer.Get());
            record.pathMeshes.Append(placed);
        }
    }
}

// Builds only the overlays that are switched on and does not clear one that is off, so it expects
// a fresh record.
void BrickConnectSceneControl::BuildOverlays(BIBrick& record)
{
    if (physicsOverlayMask != 0)
        RebuildPhysicsOverlay(record);
    if (showPathOverlay)
        RebuildPathOverlay(record);
}

// Adds a mesh to record.meshes for each geometry group that has geometry. In modes 2 and 3 the
// colour comes in through current, in mode 1 it is replaced here for each primitive rigid element,
// and in mode 4 it is ignored. Needs sceneManager and record.element to be set.
void BrickConnectSceneControl::BuildStructureColourMeshes(BIBrick& record, Material*& current)
{
    RigidElement* rigid = record.element;
    for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : rigid->GetPrimitiveRigidElements())
    {
        // The meshes hold their material; this holds one that draws nothing.
        RefPointer<Material> made;
        if (debugColourMode == 1)
        {
            made = CreateRandomColoredMaterial(sceneManager);
            current = made.Get();
        }
        for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
        {
            if (isolateMode && !IsPartIsolated(element->GetPart()))
                continue;
            Primitive* primitive = element->GetPrimitive();
            if (!primitive)
                continue;
            Material* material = current;
            if (debugColourMode == 4)
                material = element->AllFieldsEmpty() ? emptyFieldsMaterial.Get() : usedFieldsMaterial.Get();
            // Relative to the rigid element, with the stored transformation applied first.
            // QueueRecords adds the element's world placement when drawing, so the mesh itself
            // carries no world position.
            const Matrix3D placement = primitiveRigid->GetTransformation() * element->GetStoredTransformation();
            for (u32 group = 0; group < GeometryGroupCount(primitive); ++group)
            {
                VertexBuffer* geometry = sceneManager->GetPartGeometry(primitive, group);
                if (!geometry)
                    continue;
                PlacedMesh placed;
                placed.transform = placement;
                placed.mesh = Make<SingleMesh>(material, geometry);
                record.meshes.Append(placed);
            }
        }
    }
}

// The shapes go into record.meshes, not physicsMeshes, so they are drawn in place of the bricks
// and follow showBrickMeshes.
void BrickConnectSceneControl::BuildPhysicsColourMeshes(BIBrick& record)
{
    SimplePhysicsSceneDebugInfo* info =
        scene->CreatePhysicsDebugInfo(record.element, GetDebugColourMask(), GetIsolationFilter(), Matrix3D());
    if (!info)
        return;
    AddPhysicsDebugMeshes(info, record.meshes);
    info->Release();
}

// Needs a scene, and appends to meshRecords without emptying it first. The level at which a random
// colour is made decides how far it is shared: over a hinged element in mode 3, a rigid element in
// mode 2 and a primitive rigid element in mode 1.
void BrickConnectSceneControl::BuildDebugColourRecords()
{
    if (debugColourMode == 4)
    {
        emptyFieldsMaterial = MakeDebugMaterial(sceneManager, Color(0.0f, 1.0f, 0.0f, 1.0f));
        usedFieldsMaterial = MakeDebugMaterial(sceneManager, Color(1.0f, 0.0f, 0.0f, 1.0f));
    }
    Material* current = nullptr;
    for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
    {
        // Declared outside the inner loop, so the material behind current stays alive for all
        // rigid elements of this hinged element.
        RefPointer<Material> hingedMaterial;
        if (debugColourMode == 3)
        {
            hingedMaterial = CreateRandomColoredMaterial(sceneManager);
            current = hingedMaterial.Get();
        }
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            BIBrick record;
            record.element = rigid.Get();
            RefPointer<Material> rigidMaterial;
            if (debugColourMode == 2)
            {
                rigidMaterial = CreateRandomColoredMaterial(sceneManager);
                current = rigidMaterial.Get();
            }
            if (debugColourMode >= 1 && debugColourMode <= 4)
                BuildStructureColourMeshes(record, current);
            else if (debugColourMode == 5 || debugColourMode == 6)
                BuildPhysicsColourMeshes(record);
            BuildOverlays(record);
            // An element whose parts are all filtered out by isolation can leave nothing to draw,
            // and such a record is dropped.
            if (!record.IsEmpty())
                meshRecords.Append(record);
        }
    }
}

} // namespace VARO
