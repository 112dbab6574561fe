/*
 * Builds linked shaders from pair files. MakeObject finds or parses the pair's description, then
 * takes the OpenGL 2.0 or the ARB route, depending on what the card offers. Both routes fetch or
 * compile the stages and hand them to a new program's LinkProgram. Two maps keyed by path keep
 * descriptions and compiled stages between requests, and a reload bypasses only the stage map. A
 * failure at any of these steps makes the request return null.
 */
#include "Render/OpenGLRender/OpenGLShaderFactory.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLInfoLog.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLShader20.h"
#include "Render/OpenGLRender/OpenGLShaderARB.h"
#include "Render/OpenGLRender/OpenGLSharedShader20.h"
#include "Render/OpenGLRender/OpenGLSharedShaderARB.h"
#include "Render/OpenGLRender/Shader.h"
#include "Storage/Directory.h"
#include "Storage/ReadFileToAString.h"

#include <functional>
#include <string>

namespace VARO {

namespace {

String Number(u32 value)
{
    return String(std::to_string(value).c_str());
}

// Splits "major,minor" into its names.
BasicArray<AString> SplitNames(const char* list)
{
    BasicArray<AString> names;
    std::string text(list);
    std::size_t start = 0;
    while (true)
    {
        // For "major,minor" the first comma is at 5, which gives "major" and a new start of 6. The
        // next search finds none, and substr cuts the oversized count at the end of the text,
        // which gives "minor". A list without a comma, such as "min", yields one name.
        const std::size_t comma = text.find(',', start);
        names.Append(AString(text.substr(start, comma - start).c_str()));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

// The six counters and the card value each is compared with.
struct Counter
{
    const char* tag;
    // A member pointer lets MeetsRequirement check all the counters in one loop, so a new counter
    // needs only a row in the table.
    s32 (Render::*cardValue)() const;
};
constexpr Counter kCounters[] = {
    {"NumberOfVertexShaderTextureUnits", &Render::GetMaxVertexTextureUnits},
    {"NumberOfPixelShaderTextureUnits", &Render::GetMaxTextureUnits},
    {"NumberOfCombinedShaderTextureUnits", &Render::GetMaxCombinedTextureUnits},
    {"NumberOfVertexShaderUniformFloats", &Render::GetMaxVertexUniformComponents},
    {"NumberOfPixelShaderUniformFloats", &Render::GetMaxFragmentUniformComponents},
    {"NumberOfVaryingFloats", &Render::GetMaxVaryingFloats},
};

// Compiles one stage through either flavour's entry points; the handle, or
// 0 after tracing the driver's log. A failed shader object is deleted.
struct StageCompiler
{
    // The two flavours differ in function names and status constants but not in the sequence of
    // calls, so Compile holds the sequence and these members hold the differences.
    std::function<GLuint(GLenum)> create;
    std::function<void(GLuint, const GLchar*, GLint)> source;
    std::function<void(GLuint)> compile;
    std::function<void(GLuint, GLenum, GLint*)> parameter;
    std::function<void(GLuint, GLsizei, GLsizei*, GLchar*)> infoLog;
    std::function<void(GLuint)> destroy;
    GLenum compileStatus;
    GLenum logLength;

    GLuint Compile(const Path& path, GLenum type, const AString& text) const
    {
        GLuint handle = 0;
        // The return inside the guarded block leaves only that block, so a successful compile
        // still reaches the return of the handle below. The log has to be read before destroy,
        // because it belongs to the shader object.
        VARO_OPENGL_GUARDED({
            handle = create(type);
            source(handle, text.GetData(), static_cast<GLint>(text.GetLength()));
            compile(handle);
            GLint status = 0;
            parameter(handle, compileStatus, &status);
            if (status != 0)
                return;
            const std::string log =
                ReadOpenGLInfoLog([&](GLint* size) { parameter(handle, logLength, size); },
                                  [&](GLsizei size, GLsizei* length, GLchar* buffer) {
                                      infoLog(handle, size, length, buffer);
                                  });
            String line("SHADER ERROR INFO FOR FILE: ");
            line += path.GetName();
            line += ":\n\n";
            line += log.c_str();
            TraceVerbose(line);
            destroy(handle);
            handle = 0;
        });
        return handle;
    }
};

// The file of that name in the directory of `file`. The names come from
// the pair file, so they must stay in its directory: a name with a path
// separator or a "." or ".." is refused.
bool Beside(const Path& file, const String& name, Path& result)
{
    if (name.Find(String("/"), 0) != String::npos || name == String(".") || name == String(".."))
        return false;
    // Works on a copy and assigns result only at the end, so a refused name leaves the caller's
    // path as it was.
    Path beside(file);
    if (!beside.GoUp() || !beside.Append(name))
        return false;
    result = beside;
    return true;
}

} // namespace

// Orders the keys of both maps. Two paths are the same key when they share the Directory object
// and their names differ at most in case, so "Wall.vs" and "wall.vs" in one directory find the
// same entry.
bool OpenGLShaderFactory::PathLess::operator()(const Path& a, const Path& b) const
{
    const Directory* first = a.GetDirectory().Get();
    const Directory* second = b.GetDirectory().Get();
    // std::less gives a consistent total order for unrelated pointers, which the built-in
    // comparison does not promise and a sorted map depends on.
    if (first != second)
        return std::less<const Directory*>()(first, second);
    return a.GetName().CompareNoCase(b.GetName()) < 0;
}

OpenGLShaderFactory::OpenGLShaderFactory(OpenGLRender* owner) : render(owner) {}

OpenGLShaderFactory::~OpenGLShaderFactory() = default;

OpenGLSharedShader* OpenGLShaderFactory::GetSharedShader(const Path& path) const
{
    const auto found = sharedShaders.Find(path);
    return found == sharedShaders.end() ? nullptr : found->second.Get();
}

RefPointer<Object> OpenGLShaderFactory::MakeObject(ObjectFactoryArgs* arguments)
{
    if (!render->SupportsShaders())
        return nullptr;
    // Arguments of another type give null from the cast, and the request is then declined.
    const auto* args = dynamic_cast<Shader::LoadArgs*>(arguments);
    if (args == nullptr)
        return nullptr;
    const Description* description = FindDescription(args->path);
    if (description == nullptr)
        return nullptr;
    // The OpenGL 2.0 route is preferred. The ARB route is taken only without it, so within one
    // card's settings the stage cache fills with one flavour.
    if (!render->GetExtensions().openGL20)
        return CreateARB(*description, args->reload);
    return Create20(*description, args->reload);
}

// Returns the cached description or parses the file and caches the result. Only a complete
// description is inserted, so a pair file that failed to load is tried again at the next request.
// The reload flag does not reach this method, so a pair file already parsed is not read again.
const OpenGLShaderFactory::Description* OpenGLShaderFactory::FindDescription(const Path& path)
{
    const auto found = descriptions.Find(path);
    if (found != descriptions.end())
        return &found->second;
    RefPointer<XMLDOMAString> document = Make<XMLDOMAString>();
    if (!document->Load(path, nullptr))
        return nullptr;
    String vertexName;
    // The vertex stage is mandatory: a missing or empty attribute rejects the whole pair.
    if (!document->GetAttribute("VertexShader", vertexName) || vertexName.GetLength() == 0)
        return nullptr;
    Description description;
    if (!Beside(path, vertexName, description.vertex))
        return nullptr;
    // A missing or empty pixel name is accepted and leaves description.pixel with an empty name,
    // which the create methods read as no pixel stage. A name that is given but refused by Beside
    // rejects the pair.
    String pixelName;
    if (document->GetAttribute("PixelShader", pixelName) && pixelName.GetLength() != 0 &&
        !Beside(path, pixelName, description.pixel))
        return nullptr;
    // The document is kept because MeetsRequirements reads its Requirements element at every
    // OpenGL 2.0 request.
    description.document = document;
    return &descriptions.Insert(path, description).first->second;
}

RefPointer<Object> OpenGLShaderFactory::CreateARB(const Description& description, bool reload)
{
    // This flavour does not look at the pair's requirements.
    if (!render->GetExtensions().shaderObjects)
        return nullptr;
    // The raw pointers here and below do not own the stages; the references in sharedShaders keep
    // them alive while the program is linked.
    OpenGLSharedShaderARB* vertex = CompileShaderARB(description.vertex, GL_VERTEX_SHADER_ARB, reload);
    if (vertex == nullptr)
        return nullptr;
    OpenGLSharedShaderARB* pixel = nullptr;
    if (description.pixel.GetName().GetLength() != 0)
    {
        // A pixel stage that was named but does not compile fails the pair, rather than linking
        // the vertex stage alone.
        pixel = CompileShaderARB(description.pixel, GL_FRAGMENT_SHADER_ARB, reload);
        if (pixel == nullptr)
            return nullptr;
    }
    RefPointer<OpenGLShaderARB> shader = Make<OpenGLShaderARB>(render);
    // An unlinked shader goes with its only reference, and its program with it.
    if (shader->LinkProgram(vertex, pixel))
        return shader;
    return nullptr;
}

RefPointer<Object> OpenGLShaderFactory::Create20(const Description& description, bool reload)
{
    // Checked before any stage is compiled, so a pair the card cannot run costs no compile and
    // leaves nothing in the stage cache.
    if (!MeetsRequirements(description))
        return nullptr;
    OpenGLSharedShader20* vertex = CompileShader20(description.vertex, GL_VERTEX_SHADER, reload);
    if (vertex == nullptr)
        return nullptr;
    OpenGLSharedShader20* pixel = nullptr;
    if (description.pixel.GetName().GetLength() != 0)
    {
        pixel = CompileShader20(description.pixel, GL_FRAGMENT_SHADER, reload);
        if (pixel == nullptr)
            return nullptr;
    }
    RefPointer<OpenGLShader20> shader = Make<OpenGLShader20>(render);
    // An unlinked shader goes with its only reference, and its program with it.
    if (shader->LinkProgram(vertex, pixel))
        return shader;
    return nullptr;
}

bool OpenGLShaderFactory::MeetsRequirements(const Description& description) const
{
    // A pair without a Requirements element runs on any card that reaches this route. Otherwise
    // all the children must pass, and the first failure ends the check.
    const XMLDOMNodeAString* requirements = description.document->FindChild("Requirements");
    if (requirements == nullptr)
        return true;
    for (const RefPointer<XMLDOMNodeAString>& element : requirements->GetChildren())
    {
        if (!MeetsRequirement(description, *element))
            return false;
    }
    return true;
}

// Tries the element against each known tag in turn. A known tag with an unreadable attribute
// matches nothing either, so it ends at the final return and refuses the pair just as an unknown
// tag does.
bool OpenGLShaderFactory::MeetsRequirement(const Description& description,
                                           const XMLDOMNodeAString& element) const
{
    BasicArray<u32> values;
    for (const Counter& counter : kCounters)
    {
        // A true result means one value was read for each listed attribute name, so values[0]
        // exists here, and values[1] does for the version below.
        if (GetRequirementValues(element, counter.tag, "min", values))
            return CheckRequirement(description, counter.tag, "min",
                                    static_cast<u32>((render->*counter.cardValue)()), values[0]);
    }
    if (GetRequirementValues(element, "GLSLVersion", "major,minor", values))
    {
        const Version& card = render->GetExtensions().glslVersion;
        if (!CheckRequirement(description, "GLSLVersion", "major", card.major, values[0]))
            return false;
        // The minor number counts only when the majors are equal. With 1.10 required, a 1.20 card
        // passes because 20 is at least 10, while a 2.0 card passes on its major alone, although
        // its minor 0 is below 10.
        return card.major != values[0] ||
               CheckRequirement(description, "GLSLVersion", "minor", card.minor, values[1]);
    }
    // Support is turned into 1 or 0 so the ordinary comparison applies: required 1 needs
    // framebuffer objects, and required 0 passes on any card.
    if (GetRequirementValues(element, "RenderTarget", "supported", values))
        return CheckRequirement(description, "RenderTarget", "supported",
                                render->GetExtensions().framebufferObject ? 1u : 0u, values[0]);
    String line("OpenGLShaderFactory: Unknown requirements tag: ");
    line += element.GetName();
    TraceVerbose(line);
    return false;
}

// Reads the listed attributes of the element as unsigned numbers, in list order. False means
// either that the element has another tag, which is silent, or that an attribute is missing or not
// a number, which is traced.
bool OpenGLShaderFactory::GetRequirementValues(const XMLDOMNodeAString& element, const char* tag,
                                               const char* attributeList, BasicArray<u32>& values) const
{
    // The caller passes the same array for one tag after another, so it must start empty for the
    // indexes to match the attribute list.
    values.Clear();
    if (!(element.GetName() == AString(tag)))
        return false;
    for (const AString& name : SplitNames(attributeList))
    {
        String text;
        u32 value = 0;
        u32 position = 0;
        if (!element.GetAttribute(name, text) || !text.ParseUInt32(value, position))
        {
            String line("OpenGLShaderFactory: Unable to get attribute '");
            line += name;
            line += "' for tag '";
            line += tag;
            line += "'";
            TraceVerbose(line);
            // Drops the values read before the failing attribute, so the caller does not see half
            // a list.
            values.Clear();
            return false;
        }
        values.Append(value);
    }
    return true;
}

// The bound is inclusive: a card offering 16 units meets a requirement of 16. Only a failure is
// traced, with the names of both stages and both numbers.
bool OpenGLShaderFactory::CheckRequirement(const Description& description, const char* tag,
                                           const char* attribute, u32 supported, u32 required) const
{
    if (supported >= required)
        return true;
    String line("OpenGLShaderFactory: Unable to create shader pair ");
    line += description.vertex.GetName();
    line += ",";
    line += description.pixel.GetName();
    line += ". Requirement for '";
    line += tag;
    line += "' attribute '";
    line += attribute;
    line += "' is ";
    line += Number(required);
    line += ". Supported value is ";
    line += Number(supported);
    line += ".";
    TraceVerbose(line);
    return false;
}

// Returns the stage for a source file, from the cache unless reload is set. The result belongs to
// the cache and must not be released by the caller. The cache is written only after a successful
// compile, so a failed reload returns null but leaves the earlier stage in place.
OpenGLSharedShader20* OpenGLShaderFactory::CompileShader20(const Path& path, GLenum type, bool reload)
{
    if (!reload)
    {
        // The cache holds both flavours under their base type; the checked cast gives null for an
        // entry of the other one.
        const auto found = sharedShaders.Find(path);
        if (found != sharedShaders.end())
            return dynamic_cast<OpenGLSharedShader20*>(found->second.Get());
    }
    AString text;
    if (path.GetName().GetLength() == 0 || !ReadFileToAString(path, text))
        return nullptr;
    const OpenGLDispatch& gl = render->GetDispatch();
    // The lambdas capture gl by reference, which is enough because the compiler object does not
    // outlive this call.
    const StageCompiler compiler{
        [&](GLenum stage) { return gl.CreateShader(stage); },
        [&](GLuint handle, const GLchar* source, GLint length) {
            gl.ShaderSource(handle, 1, &source, &length);
        },
        [&](GLuint handle) { gl.CompileShader(handle); },
        [&](GLuint handle, GLenum name, GLint* value) { gl.GetShaderiv(handle, name, value); },
        [&](GLuint handle, GLsizei size, GLsizei* length, GLchar* log) {
            gl.GetShaderInfoLog(handle, size, length, log);
        },
        [&](GLuint handle) { gl.DeleteShader(handle); },
        GL_COMPILE_STATUS,
        GL_INFO_LOG_LENGTH};
    const GLuint handle = compiler.Compile(path, type, text);
    if (handle == 0)
        return nullptr;
    // From here the stage object owns the handle, and its destructor deletes the shader.
    RefPointer<OpenGLSharedShader> stage = Make<OpenGLSharedShader20>(render, handle);
    // Replaces any earlier stage for this path. The map's reference is also what keeps the
    // returned pointer valid once the local one is gone.
    sharedShaders[path] = stage;
    return static_cast<OpenGLSharedShader20*>(stage.Get());
}

// Follows the same cache rules as CompileShader20, but goes through the ARB entry points.
OpenGLSharedShaderARB* OpenGLShaderFactory::CompileShaderARB(const Path& path, GLenum type, bool reload)
{
    if (!reload)
    {
        const auto found = sharedShaders.Find(path);
        if (found != sharedShaders.end())
            return dynamic_cast<OpenGLSharedShaderARB*>(found->second.Get());
    }
    AString text;
    if (path.GetName().GetLength() == 0 || !ReadFileToAString(path, text))
        return nullptr;
    const OpenGLDispatch& gl = render->GetDispatch();
    // ARB shader objects have one query function and one delete function for shaders and programs
    // alike, so the constants passed here carry the ARB object names.
    const StageCompiler compiler{
        [&](GLenum stage) { return gl.CreateShaderObjectARB(stage); },
        [&](GLuint handle, const GLchar* source, GLint length) {
            gl.ShaderSourceARB(handle, 1, &source, &length);
        },
        [&](GLuint handle) { gl.CompileShaderARB(handle); },
        [&](GLuint handle, GLenum name, GLint* value) { gl.GetObjectParameterivARB(handle, name, value); },
        [&](GLuint handle, GLsizei size, GLsizei* length, GLchar* log) {
            gl.GetInfoLogARB(handle, size, length, log);
        },
        [&](GLuint handle) { gl.DeleteObjectARB(handle); },
        GL_OBJECT_COMPILE_STATUS_ARB,
        GL_OBJECT_INFO_LOG_LENGTH_ARB};
    const GLuint handle = compiler.Compile(path, type, text);
    if (handle == 0)
        return nullptr;
    RefPointer<OpenGLSharedShader> stage = Make<OpenGLSharedShaderARB>(render, handle);
    // As in the other flavour, the store comes last, so that only a compiled stage can replace a
    // cached one.
    sharedShaders[path] = stage;
    return static_cast<OpenGLSharedShaderARB*>(stage.Get());
}

} // namespace VARO
