#include "Platform/Qt/Main.h"

#include "Base/TextEncoding.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/PlatformServices.h"

#include <clocale>
#include <cstring>

namespace VARO {

bool FindTraceName(const BasicArray<String>& arguments, String& name)
{
    const String option("-TraceName");
    u32 index = 0;
    while (index < arguments.GetSize())
    {
        if (!arguments[index].StartsWith(UniChar(u'-')))
        {
            ++index;
            continue;
        }
        if (index + 1 == arguments.GetSize())
            return false;
        if (arguments[index].EqualsNoCase(option))
        {
            name = arguments[index + 1];
            return true;
        }
        index += 2;
    }
    return false;
}

int RunMain(int argc, char** argv, MainBody body)
{
    BasicArray<String> arguments;
    // Linux hands file names over as UTF-8 bytes; ASCII options read the same.
    for (int index = 0; index < argc; ++index)
        arguments.Append(
            DecodeString(TextEncoding::UTF8, argv[index], static_cast<u32>(std::strlen(argv[index]))));

    String traceName;
    if (FindTraceName(arguments, traceName))
        SetTraceName(traceName);

    // Numbers in files and preferences are written with a point, whatever
    // the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    InstallPlatformServices();

    Thread mainThread;
    mainThread.Attach();
    const int exitCode = body(arguments);
    mainThread.Detach();
    return exitCode;
}

} // namespace VARO
