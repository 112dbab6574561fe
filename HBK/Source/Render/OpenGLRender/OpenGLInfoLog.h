#pragma once

#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <string>
#include <vector>

namespace VARO {

// The driver's log of a shader or program object: lengthQuery(GLint*) gives
// its length, logQuery(size, GLsizei* length, GLchar* buffer) fills it. The
// text ends where the driver says, never past the buffer.
template <class LengthQuery, class LogQuery>
std::string ReadOpenGLInfoLog(LengthQuery&& lengthQuery, LogQuery&& logQuery)
{
    GLint size = 0;
    lengthQuery(&size);
    if (size <= 0)
        return std::string();
    std::vector<GLchar> buffer(static_cast<std::size_t>(size) + 1, '\0');
    GLsizei written = 0;
    logQuery(size, &written, buffer.data());
    if (written < 0 || written > size)
        written = 0;
    std::string text(buffer.data(), static_cast<std::size_t>(written));
    // Some drivers count the terminator in the length they report.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

} // namespace VARO
