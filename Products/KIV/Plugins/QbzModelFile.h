#pragma once

#include "Base/AString.h"
#include "Base/Types.h"
#include "Storage/Path.h"

namespace VARO {

// A model file as the plug-in programs meet it: a QBZ file, which is a zip container holding
// the model and its picture, or a plain QBZML file.
class QbzModelFile
{
public:
    static constexpr const char* ModelMember = "IMAGE100.QBZML";
    static constexpr const char* PictureMember = "IMAGE100.PNG";

    explicit QbzModelFile(const Path& file);

    // Opening the file as a directory succeeds exactly for a zip container.
    bool IsContainer() const { return container; }
    // The member of a container, or the file itself for a plain model file.
    Path ModelPath() const;
    // False when the file is no container or the container lacks the member.
    bool MemberPath(const char* member, Path& out) const;

    // Reads a file whole when it holds at most `maximumBytes`; false otherwise, before
    // reading anything of a larger one.
    static bool ReadWhole(const Path& path, u64 maximumBytes, AString& bytes);

private:
    Path file;
    bool container = false;
};

} // namespace VARO
