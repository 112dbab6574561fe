#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "ModelIO/ModelSaverStorageScene.h"

namespace VARO {

// Writes a model as a QBZML version 4 document, the older grammar of one model of rigid
// groups of parts. The inherited Save builds the old tree; the document is built by hand
// in one text (fixed element and attribute order, fixed indentation, CR LF line ends),
// converted to UTF-8 and saved in one step, so the old file stays whole until the new
// one has been written completely.
class ModelSaverQBZML4 : public ModelSaverStorageScene
{
public:
    ModelSaverQBZML4();
    ~ModelSaverQBZML4() override;
    ModelSaverQBZML4(const ModelSaverQBZML4&) = delete;
    ModelSaverQBZML4& operator=(const ModelSaverQBZML4&) = delete;

    // Notes what version 4 cannot hold (see GetOmissionText), then saves.
    bool Save(const Path& path, const StorageScene2& source) override;
    bool SaveStorageScene(const Path& path, const StorageScene& scene) override;

    // Builds the document for `scene` and hands out its UTF-8 bytes.
    void WriteDocument(AString& out, const StorageScene& scene);

    // Why the last failed save failed; kept until a later failure replaces it.
    const String& GetErrorText() const { return errorText; }

    // What the last Save could not put into the file: bricks whose parts do not have
    // exactly one bone (flexible elements), joints, groups and behaviours. Empty when
    // nothing was lost. The same text goes to the trace.
    const String& GetOmissionText() const { return omissionText; }
    const BasicArray<RefPointer<StorageScene2::Brick>>& GetOmittedBricks() const { return omittedBricks; }

private:
    class WriteContext;

    void NoteOmissions(const StorageScene2& source);

    // The reason the last save's refusal gave.
    String errorText;
    String omissionText;
    BasicArray<RefPointer<StorageScene2::Brick>> omittedBricks;
};

} // namespace VARO
