#include "Kivmaker/StartupSequence.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "ModelIO/ModelLoaderError.h"
#include "Storage/Path.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// The model named on the command line opens as any file the desktop opens does, once the
// window can tell the user about it; the start-up only reads it ahead, while the interface
// is made, and says on the console what the read found.

namespace VARO {

namespace {

std::string ToNative(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

String FromNative(const std::string& text)
{
    return DecodeString(TextEncoding::UTF8, text.data(), static_cast<u32>(text.size()));
}

void ReportToConsole(const std::string& message)
{
    std::fprintf(stderr, "Kivmaker: %s\n", message.c_str());
}

// One indented line per record of the read.
std::string DescribeRecords(const ModelLoader& loader)
{
    std::string reasons;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        String text;
        record->AppendDescription(text);
        reasons += "\n  " + ToNative(text);
    }
    return reasons;
}

// The console keeps the reasons of a read that was not whole; the user is told in the window.
void ReportReadToConsole(const KIVApplication::ModelFileRead& read, const std::string& native,
                         const std::filesystem::path& absolute)
{
    const std::string reasons = read.loader ? DescribeRecords(*read.loader) : std::string();
    std::error_code error;
    if (read.model && read.loader)
        ReportToConsole("parts of the model \"" + native + "\" could not be read:" + reasons);
    else if (read.model)
        return;
    else if (read.oldFormat)
        ReportToConsole("the model \"" + native + "\" is of an older version");
    else if (!std::filesystem::exists(absolute, error))
        ReportToConsole("cannot open the model \"" + native + "\": no such file");
    else
        ReportToConsole("cannot read the model \"" + native + "\"" + (reasons.empty() ? std::string(".") : ":" + reasons));
}

} // namespace

bool StartupSequence::StartReadingModel()
{
    if (!HasModelArgument())
        return true;
    const std::string native = ToNative(remainingArguments[1]);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    // A folder on the way that does not exist leaves a path that reads as a missing file.
    static_cast<void>(modelFile.Append(Platform::NativePathToPath(FromNative(error ? native : absolute.string()))));
    // The brick library is only read from now on, which any thread may do.
    application->ReadModelFileAhead(modelFile, sceneManager->GetBrickDatabase(),
                                    [native, absolute](const KIVApplication::ModelFileRead& read) {
                                        ReportReadToConsole(read, native, absolute);
                                    });
    return true;
}

} // namespace VARO
