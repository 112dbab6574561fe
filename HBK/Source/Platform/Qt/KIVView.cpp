/*
 * Takes files dragged onto a see-through widget and hands a dropped model file to the application.
 * While a drag enters and moves, a local file is enough for acceptance; the file's suffix is
 * checked only at the drop. Each of the three events asks AcceptsDrops afresh, since something
 * modal may begin or end during a drag.
 */
#include "Platform/Qt/KIVView.h"

#include "Base/Platform.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/QtStrings.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Platform/Qt/Window.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace VARO {

namespace {

// The first local file of the drag, or an empty text.
QString FirstFileName(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Only the first address counts: if it is not local, later local files are not looked at.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

} // namespace

KIVView::KIVView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    // The widget paints nothing, so these let the view beneath show through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool KIVView::IsModelFileName(const QString& fileName)
{
    // The suffix is the part after the last dot, so "a.b.QBZ" counts as "qbz".
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("qbz"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("qbzml"), Qt::CaseInsensitive) == 0;
}

Window* KIVView::GetVAROWindow() const
{
    // Null when the top-level widget is of another class, which AcceptsDrops takes as a refusal.
    const auto* native = qobject_cast<const VAROMacWindow*>(window());
    return native != nullptr ? native->GetVAROWindow() : nullptr;
}

bool KIVView::AcceptsDrops() const
{
    const Window* varoWindow = GetVAROWindow();
    if (varoWindow == nullptr || varoWindow->GetModalDepth() != 0)
        return false;
    // Qt's own modal widgets are asked about apart from the window's modal depth and the
    // application's modal state; any one of them refuses the drop.
    if (QApplication::activeModalWidget() != nullptr)
        return false;
    const Application* application = Application::Get();
    return application == nullptr || !const_cast<Application*>(application)->IsModal();
}

void KIVView::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDrops() && !FirstFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void KIVView::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDrops() && !FirstFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void KIVView::dropEvent(QDropEvent* event)
{
    const QString fileName = FirstFileName(event->mimeData());
    Application* application = Application::Get();
    if (!AcceptsDrops() || fileName.isEmpty() || !IsModelFileName(fileName) || application == nullptr)
    {
        event->ignore();
        return;
    }
    Path path;
    path.Append(Platform::NativePathToPath(FromQString(fileName)));
    // The drop is reported as taken only when the file did open.
    if (application->OpenFile(path))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace VARO
