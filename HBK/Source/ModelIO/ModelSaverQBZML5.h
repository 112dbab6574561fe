#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "ModelIO/ModelSaver.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Matrix3D;
struct Vector3;

// Writes the stored model tree as a QBZML version 5 document. The text is built by hand in
// one buffer (fixed element and attribute order, two spaces of indentation per level, CR LF
// line ends), converted to UTF-8 and saved in one step, so the old file stays whole until
// the new one has been written completely. Records get their reference IDs as they are
// written, counting from 0 per kind.
class ModelSaverQBZML5 : public ModelSaver
{
public:
    ModelSaverQBZML5();
    ~ModelSaverQBZML5() override;
    ModelSaverQBZML5(const ModelSaverQBZML5&) = delete;
    ModelSaverQBZML5& operator=(const ModelSaverQBZML5&) = delete;

    bool Save(const Path& path, const StorageScene2& scene) override;
    // The older tree belongs to the older formats: nothing is written.
    bool SaveStorageScene(const Path& path, const StorageScene& scene) override;

    // Builds the document for `scene` and hands out its UTF-8 bytes.
    void WriteDocument(AString& out, const StorageScene2& scene);

    // Why the last save failed; empty after a save that succeeded.
    const String& GetErrorText() const { return errorText; }
    // The document of the last save, kept until the next one.
    const String& GetText() const { return text; }

private:
    using Scene = StorageScene2;
    using Events = BasicArray<RefPointer<Scene::BIEvent>>;

    void ClearIDs();

    // Element writers; `indent` is the number of spaces before the element's tags.
    void WriteMeta(const Scene::Meta& meta, u32 indent);
    void WriteCameras(const BasicArray<RefPointer<Scene::Camera>>& cameras, u32 indent);
    void WriteBehaviors(const BasicArray<Scene::Behavior>& behaviors, u32 indent);
    void WriteBricks(const BasicArray<RefPointer<Scene::Brick>>& bricks, u32 indent);
    void WriteParts(const BasicArray<RefPointer<Scene::Part>>& parts, u32 indent);
    void WriteBones(const BasicArray<RefPointer<Scene::Bone>>& bones, u32 indent);
    void WriteRigidSystem(const Scene::RigidSystem& system, u32 indent);
    void WriteRigid(const Scene::Rigid& rigid, u32 indent);
    void WriteJoint(const Scene::Joint& joint, u32 indent);
    void WriteRigidRef(const Scene::Rigid* rigid, const Vector3& a, const Vector3& z, const Vector3& t,
                       u32 indent);
    void WriteGroupSystem(const Scene::GroupSystem& system, u32 indent);
    void WriteGroup(const Scene::Group& group, u32 indent);
    void WriteBuildingInstructions(const BasicArray<Scene::BI>& instructions, u32 indent);
    void WriteEvents(const Events& events, u32 indent);

    // Tags.
    // Names are written as they are; those of meta records come from the tree.
    template <class Name> void OpenStartTag(const Name& name, u32 indent);
    void CloseStartTag();
    void CloseEmptyTag();
    template <class Name> void WriteEndTag(const Name& name, u32 indent);

    // Value writers; every value is escaped.
    template <class Name> void WriteAttribute(const Name& name, const String& value);
    void WriteAttribute(const char* name, u32 value);
    void WriteAttribute(const char* name, float value);
    void WriteFlag(const char* name);
    void WriteTransformation(const Matrix3D& matrix);
    void WriteVector(const char* name, const Vector3& vector);
    // The numbers from `start` on; an empty list gives an empty value.
    void WriteNumberList(const char* name, const BasicArray<u32>& numbers, u32 start);
    void WriteBoneRefs(const BasicArray<RefPointer<Scene::Bone>>& bones);
    void WritePartRefs(const BasicArray<RefPointer<Scene::Part>>& parts);

    // The reason the last save's refusal gave.
    String errorText;
    String text;
    // Reference IDs of the records written so far, by record; only filled while a document
    // is built, so no entry outlives the tree it points into.
    BasicMap<const Scene::Camera*, u32> cameraIDs;
    BasicMap<const Scene::Brick*, u32> brickIDs;
    BasicMap<const Scene::Part*, u32> partIDs;
    BasicMap<const Scene::Bone*, u32> boneIDs;
    BasicMap<const Scene::Rigid*, u32> rigidIDs;
    u32 unnamedInstructions = 0;
};

} // namespace VARO
