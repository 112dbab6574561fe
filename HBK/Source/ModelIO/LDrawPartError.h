#pragma once

#include "Base/String.h"
#include "ModelIO/ModelLoaderError.h"

namespace VARO {

// A part error of the LDraw reader that names no part and carries a text of its own
// (which line could not be read, and why). Its text reads like that of any record with a
// description: "partError Description: <text> error detail misc".
class LDrawPartError : public ModelLoader::PartError
{
public:
    explicit LDrawPartError(const String& lineText);
    void AppendDescription(String& out) const override;

    const String text;
};

} // namespace VARO
