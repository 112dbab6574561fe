/*
 * Turns each panel call into a request, has it answered, and converts the native path that comes
 * back into a program path. The Show functions fill in the request and Ask passes it to the
 * installed responder or, if a QApplication exists, to a Qt file dialog. SetFileResult or
 * SetFolderResult then checks the answer, and the caller's path is written only when that check
 * passes. The responder and the parent resolver are shared by all panels and guarded by one mutex.
 */
#include "Platform/Qt/FilePanels.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Platform/Qt/FilePanelParent.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/KeyboardReturn.h"
#include "Platform/Qt/QtStrings.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <mutex>

namespace VARO {

namespace {

struct PanelSeams
{
    std::mutex mutex;
    FilePanelResponder* responder = nullptr;
    FilePanelParentResolver parentResolver;
};

PanelSeams& Seams()
{
    static PanelSeams seams;
    return seams;
}

BasicArray<Pair<String, String>> UsableFilters(const BasicArray<Pair<String, String>>& filters)
{
    // Order is kept because the save panel's index counts in this reduced list: of A, a pair
    // without a type, and B, index 1 means B.
    BasicArray<Pair<String, String>> usable;
    for (const Pair<String, String>& filter : filters)
    {
        if (!filter.first.IsEmpty() && !filter.second.IsEmpty())
            usable.Append(filter);
    }
    return usable;
}

// The open panel offers types, not formats: two formats that share a type (a newer and an
// older model format) are one type there, as are types that differ only in case.
BasicArray<Pair<String, String>> OpenableTypes(const BasicArray<Pair<String, String>>& filters)
{
    // A pair with an empty name stays, unlike in UsableFilters, since the open panel shows only
    // patterns. The first pair of each type wins.
    BasicArray<Pair<String, String>> types;
    for (const Pair<String, String>& filter : filters)
    {
        if (filter.second.IsEmpty())
            continue;
        bool offered = false;
        for (const Pair<String, String>& type : types)
            offered = offered || type.second.EqualsNoCase(filter.second);
        if (!offered)
            types.Append(filter);
    }
    return types;
}

String NativeFolderOf(Directory* directory)
{
    return directory ? Platform::PathToNativePath(directory->GetName(true)) : String();
}

std::filesystem::path ToFileSystemPath(const String& native)
{
    const AString utf8 = native.ToUTF8();
    return std::filesystem::path(std::string(utf8.GetData(), utf8.GetLength()));
}

String FromFileSystemPath(const std::filesystem::path& path)
{
    return FromQString(QString::fromStdString(path.string()));
}

QWidget* ParentWidgetOf(Window* parent)
{
    if (!parent)
        return nullptr;
    PanelSeams& seams = Seams();
    std::lock_guard<std::mutex> lock(seams.mutex);
    // The resolver runs with the mutex held, so it must not install a responder or a resolver
    // itself; the mutex is not recursive.
    return seams.parentResolver ? seams.parentResolver(parent) : nullptr;
}

// The label as it stands when it names its pattern already ("QBZ-Files (*.qbz)"), otherwise
// with the pattern added, which is where the panel reads it from.
QString FilterText(const Pair<String, String>& filter)
{
    const QString label = ToQString(filter.first);
    const QString pattern = QStringLiteral("(*.") + ToQString(filter.second) + QStringLiteral(")");
    // With type "qbz", the label "Model (*.QBZ)" stays as it is and "Model" becomes "Model
    // (*.qbz)".
    if (label.endsWith(pattern, Qt::CaseInsensitive))
        return label;
    return label + QStringLiteral(" ") + pattern;
}

void SetUpSavePanel(QFileDialog& dialog, const FilePanelRequest& request)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.filters.IsEmpty())
        return;
    QStringList names;
    for (const Pair<String, String>& filter : request.filters)
        names.append(FilterText(filter));
    dialog.setNameFilters(names);
    // The chosen format's type is added after the answer, not by the dialog.
    dialog.selectNameFilter(names.first());
}

void SetUpOpenPanel(QFileDialog& dialog, const FilePanelRequest& request)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // All types go into one filter, so "obj" and "stl" give "*.obj *.stl" and files of both show
    // together. Without types no filter is set.
    QStringList patterns;
    for (const Pair<String, String>& filter : request.filters)
        patterns.append(QStringLiteral("*.") + ToQString(filter.second));
    if (!patterns.isEmpty())
        dialog.setNameFilter(patterns.join(u' '));
}

void RunDesktopPanel(const FilePanelRequest& request, FilePanelAnswer& answer, Window* parent)
{
    // Declared before the dialog, so it is destroyed only after the dialog is gone.
    const KeyboardReturn keyboard;
    QFileDialog dialog(ParentWidgetOf(parent));
    if (request.kind == FilePanelRequest::Kind::Save)
        SetUpSavePanel(dialog, request);
    else if (request.kind == FilePanelRequest::Kind::Open)
        SetUpOpenPanel(dialog, request);
    else
    {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.message.IsEmpty())
            dialog.setWindowTitle(ToQString(request.message));
    }
    if (!request.title.IsEmpty())
    {
        dialog.setWindowTitle(ToQString(request.title));
        dialog.setLabelText(QFileDialog::Accept, ToQString(request.title));
    }
    // The folder is set before the file name, so that the name is selected in that folder.
    if (!request.startFolder.IsEmpty())
        dialog.setDirectory(ToQString(request.startFolder));
    if (!request.fileName.IsEmpty())
        dialog.selectFile(ToQString(request.fileName));

    // On cancel the answer keeps its defaults, which Ask returns as not confirmed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    answer.confirmed = true;
    answer.nativePath = FromQString(dialog.selectedFiles().first());
    // The index is found by the filter's text, so two filters with the same text both give the
    // first one's index. A text that is not found gives -1, which becomes 0.
    const qsizetype filterIndex = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    answer.filterIndex = filterIndex > 0 ? static_cast<u32>(filterIndex) : 0;
}

FilePanelAnswer Ask(const FilePanelRequest& request, Window* parent)
{
    FilePanelAnswer answer;
    FilePanelResponder* responder = nullptr;
    {
        PanelSeams& seams = Seams();
        std::lock_guard<std::mutex> lock(seams.mutex);
        // The pointer is copied and the lock released before the panel runs. A panel can stay open
        // for long, and ParentWidgetOf takes the same mutex, so holding it here would deadlock.
        responder = seams.responder;
    }
    if (responder)
        responder->Answer(request, answer);
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        RunDesktopPanel(request, answer, parent);
    // A confirmation without a path counts as a cancel, so the callers can rely on a path that is
    // not empty.
    if (answer.nativePath.IsEmpty())
        answer.confirmed = false;
    return answer;
}

// The type a saved name must end with, unless it already does (any case).
String WithType(const String& nativePath, const String& type)
{
    String suffix(".");
    suffix.Append(type);
    // With type "qbz", "/a/Part.QBZ" is returned unchanged and "/a/Part.v2" becomes
    // "/a/Part.v2.qbz". The length test comes first because the unsigned subtraction would wrap
    // for a name shorter than the suffix.
    const u32 length = nativePath.GetLength();
    if (length > suffix.GetLength() &&
        nativePath.SubString(length - suffix.GetLength()).CompareNoCase(suffix) == 0)
        return nativePath;
    String typed = nativePath;
    typed.Append(suffix);
    return typed;
}

bool SetFileResult(Path& result, const String& nativePath)
{
    const std::filesystem::path native = ToFileSystemPath(nativePath);
    // A path ending in a slash has no file name, and an existing folder is no file. The file
    // itself need not exist, since a save usually names a new one.
    if (!native.has_filename() || std::filesystem::is_directory(native))
        return false;
    const RefPointer<Directory> folder =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(FromFileSystemPath(native.parent_path())), false);
    if (!folder)
        return false;
    // The path is put together in a local, so a failing Append leaves the caller's path as it was.
    Path chosen;
    chosen.SetFromElement(folder.Get());
    if (!chosen.Append(FromFileSystemPath(native.filename())))
        return false;
    result = chosen;
    return true;
}

bool SetFolderResult(Path& result, const String& nativePath)
{
    // This refuses a regular file as well as a path that does not exist.
    if (!std::filesystem::is_directory(ToFileSystemPath(nativePath)))
        return false;
    const RefPointer<Directory> folder =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(nativePath), false);
    if (!folder)
        return false;
    result.SetFromElement(folder.Get());
    return true;
}

} // namespace

bool ShowSaveFilePanel(Path& result, Directory* startDirectory, const String& fileName,
                       const BasicArray<Pair<String, String>>& filters, u32* selectedFilter, Window* parent,
                       const String& title)
{
    // Set before the panel runs, so that a cancel or a refused path also leaves 0 here.
    if (selectedFilter)
        *selectedFilter = 0;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::Save;
    request.startFolder = NativeFolderOf(startDirectory);
    request.fileName = fileName;
    request.filters = UsableFilters(filters);
    request.title = title;
    const FilePanelAnswer answer = Ask(request, parent);
    if (!answer.confirmed)
        return false;
    // Only a panel with a choice of formats has an index other than 0.
    const u32 index = request.filters.GetSize() > 1 && answer.filterIndex < request.filters.GetSize()
                          ? answer.filterIndex
                          : 0;
    // An index past the end, such as 5 with two filters, has become 0 by now. Without filters the
    // list is not indexed and the name stays as typed.
    const String nativePath =
        request.filters.IsEmpty() ? answer.nativePath : WithType(answer.nativePath, request.filters[index].second);
    // The check comes after the type is added, because the completed name might be that of an
    // existing folder.
    if (!SetFileResult(result, nativePath))
        return false;
    if (selectedFilter)
        *selectedFilter = index;
    return true;
}

bool ShowOpenFilePanel(Path& result, Directory* startDirectory, const String& fileName,
                       const BasicArray<Pair<String, String>>& filters, Window* parent, const String& title)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::Open;
    request.startFolder = NativeFolderOf(startDirectory);
    request.fileName = fileName;
    request.filters = OpenableTypes(filters);
    request.title = title;
    const FilePanelAnswer answer = Ask(request, parent);
    // The path is looked at only after a confirmation; an answer that names a folder makes the
    // call return false.
    return answer.confirmed && SetFileResult(result, answer.nativePath);
}

bool ShowChooseDirectoryPanel(Path& result, const String& message, Directory* startDirectory, Window* parent)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::ChooseDirectory;
    request.startFolder = NativeFolderOf(startDirectory);
    request.message = message;
    const FilePanelAnswer answer = Ask(request, parent);
    return answer.confirmed && SetFolderResult(result, answer.nativePath);
}

void SetFilePanelResponder(FilePanelResponder* responder)
{
    PanelSeams& seams = Seams();
    std::lock_guard<std::mutex> lock(seams.mutex);
    // Ask uses the pointer after releasing the lock, so the responder must outlive any panel it is
    // still answering.
    seams.responder = responder;
}

void SetFilePanelParentResolver(FilePanelParentResolver resolver)
{
    PanelSeams& seams = Seams();
    std::lock_guard<std::mutex> lock(seams.mutex);
    seams.parentResolver = std::move(resolver);
}

} // namespace VARO
