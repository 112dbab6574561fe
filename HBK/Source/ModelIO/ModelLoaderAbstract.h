#pragma once

#include "ModelIO/ModelLoader.h"

namespace VARO {

class BrickDatabase;

// Reads a model file whose format nobody names: the same bytes go to one reader after
// another, newest QBZML version first and LDraw last, until one reads them or one shows
// that the file is of its format but broken. The file's name plays no part.
//
// The read keeps no records when a reader succeeds (what that reader could live with is
// handed on apart, as the accepted records); when it fails, it keeps the records of the
// reader that ended it. A
// file whose root element is "QBZML" but that no version reads keeps the records of the
// QBZML reader of its version (or the newest), and a zip archive (a QBZ file handed over
// whole) the zip reader's reason, as a miscError: LDraw judges only what is neither.
class ModelLoaderAbstract : public ModelLoader
{
public:
    // The attempts in the order they are made; NoAttempt before the first read.
    static constexpr u32 NoAttempt = 0;
    static constexpr u32 QBZML5Attempt = 1;
    static constexpr u32 QBZML4Attempt = 2;
    static constexpr u32 QBZML3Attempt = 3;
    static constexpr u32 QBZML2Attempt = 4;
    static constexpr u32 LDrawAttempt = 5;
    // The bytes are a zip archive: no model reader is asked.
    static constexpr u32 ArchiveAttempt = 6;

    // The database (may be null) is handed on to the readers that use one; when not null
    // it must outlive the loader.
    explicit ModelLoaderAbstract(BrickDatabase* database);
    ~ModelLoaderAbstract() override;

    bool Read(const AString& data, StorageScene2& target, u32 options) override;

    // The attempt that decided the last read: the one whose reader read the file, or the
    // one whose failure ended the read.
    u32 GetDecidingAttempt() const { return decidingAttempt; }
    // What the reader that read the file lived with (a brick left out for its placement),
    // kept apart from this loader's records and flags, which stay those of a failed read;
    // empty after a failed read.
    const BasicArray<RefPointer<Error>>& GetAcceptedRecords() const { return acceptedRecords; }
    // How many of the records are bricks left out because they stood at no place a model
    // can hold.
    static u32 CountMisplacedBricks(const BasicArray<RefPointer<Error>>& records);

private:
    bool Accept(u32 attempt, const ModelLoader& reader);
    // Ends the read with the failed reader's records, in their order.
    bool Refuse(u32 attempt, const ModelLoader& reader);
    bool RefuseQBZML(const ModelLoader& version5, const ModelLoader& version4);
    bool RefuseArchive(const AString& data);

    BrickDatabase* brickDatabase;
    u32 decidingAttempt = NoAttempt;
    BasicArray<RefPointer<Error>> acceptedRecords;
};

} // namespace VARO
