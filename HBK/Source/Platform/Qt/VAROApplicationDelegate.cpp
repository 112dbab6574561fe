#include "Platform/Qt/VAROApplicationDelegate.h"

#include "Base/AString.h"
#include "Base/MainUpdater.h"
#include "Base/SystemUpdater.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/ModalUpdateReciever.h"
#include "Platform/Qt/ModalWindow.h"
#include "Platform/Qt/QtStrings.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileOpenEvent>

#include <clocale>

namespace VARO {

namespace {

constexpr int kTickMilliseconds = 10;

void TickSystemUpdater()
{
    if (const RefPointer<Updater> system = SystemUpdater::Get())
        system->Update();
}

// The program talks to no message bus, but the toolkit asks for the session's (for screen
// readers and a desktop-wide menu bar). In a session that has none, the bus library would start
// one through dbus-launch, two processes at every start; an address that names no bus lets it
// answer at once that there is none.
void AnswerMissingSessionBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace

VAROApplicationDelegate::VAROApplicationDelegate(Application& owner) : application(owner)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTickMilliseconds);
    connect(&timer, &QTimer::timeout, this, &VAROApplicationDelegate::Update);
    SystemUpdater::SetWakeHandler([this] {
        QMetaObject::invokeMethod(this, [this] { ConnectQueuedObservers(); }, Qt::QueuedConnection);
    });
}

VAROApplicationDelegate::~VAROApplicationDelegate()
{
    // Afterwards no thread posts to this object any more; what it posted dies with it.
    SystemUpdater::SetWakeHandler(nullptr);
    timer.stop();
    if (QCoreApplication* qtApplication = QCoreApplication::instance())
        qtApplication->removeEventFilter(this);
}

void VAROApplicationDelegate::CreateQtApplication()
{
    for (const String& argument : application.GetArguments())
    {
        const AString utf8 = argument.ToUTF8();
        qtArgumentText.emplace_back(utf8.GetData(), utf8.GetLength());
    }
    for (std::string& text : qtArgumentText)
        qtArguments.push_back(text.data());
    qtArguments.push_back(nullptr);
    qtArgumentCount = static_cast<int>(qtArgumentText.size());
    AnswerMissingSessionBus();
    ownQtApplication.Reset(new QApplication(qtArgumentCount, qtArguments.data()));
    // Qt adopts the user's locale for everything; numbers stay with a point.
    std::setlocale(LC_NUMERIC, "C");
}

void VAROApplicationDelegate::Launch()
{
    if (QCoreApplication::instance() == nullptr)
        CreateQtApplication();
    QCoreApplication* qtApplication = QCoreApplication::instance();
    QCoreApplication::setApplicationName(ToQString(application.GetName()));
    if (auto* guiApplication = qobject_cast<QGuiApplication*>(qtApplication))
        guiApplication->setQuitOnLastWindowClosed(false);
    qtApplication->installEventFilter(this);

    // The launch callbacks arrive while the Application is still being
    // constructed, so they reach its own operations.
    application.Application::WillFinishLaunching();
    QCoreApplication::processEvents();
    finishedLaunching = true;
    application.Application::DidFinishLaunching();
}

void VAROApplicationDelegate::StartRunloop()
{
    if (runLoopRunning)
        return;
    runLoopRunning = true;
    timer.start();
    // The first tick comes before the window's first frame, so that the first picture a
    // user sees is the one the start leads to (its edit mode), not an interim one.
    QMetaObject::invokeMethod(this, &VAROApplicationDelegate::Update, Qt::QueuedConnection);
    // The application's own loop, so that Qt's quit requests reach the
    // event filter below.
    QCoreApplication::exec();
    timer.stop();
    runLoopRunning = false;
}

void VAROApplicationDelegate::StopRunloop()
{
    timer.stop();
    // Leaves every loop of the main thread: modal runs and open panels too.
    QCoreApplication::exit(0);
}

void VAROApplicationDelegate::Update()
{
    if (IsModal())
        return;
    if (const RefPointer<Updater> main = MainUpdater::Get())
        main->Update();
    TickSystemUpdater();
}

void VAROApplicationDelegate::ConnectQueuedObservers()
{
    // Before the run loop starts the queued observers wait for its first tick, as ever.
    if (runLoopRunning || IsModal())
        SystemUpdater::ConnectQueued();
}

void VAROApplicationDelegate::ModalRun(ModalWindow* window, ModalUpdateReciever* receiver)
{
    QEventLoop loop;
    ModalState state{window, receiver, &loop};
    QTimer modalTimer;
    modalTimer.setTimerType(Qt::PreciseTimer);
    modalTimer.setInterval(kTickMilliseconds);
    connect(&modalTimer, &QTimer::timeout, this, [this, &state] { UpdateModal(&state); });

    modalRuns.Append(&state);
    modalTimer.start();
    if (window != nullptr)
    {
        window->Invalidate();
        window->SetNativeModal(true);
    }
    loop.exec();
    modalTimer.stop();
    if (window != nullptr)
        window->SetNativeModal(false);
    modalRuns.Remove(&state);
}

void VAROApplicationDelegate::UpdateModal(const ModalState* state)
{
    // An outer run waits while an inner one holds the program.
    if (modalRuns.IsEmpty() || modalRuns.GetLast() != state)
        return;
    if (state->window != nullptr)
        state->window->ModalUpdate();
    if (state->receiver != nullptr)
        state->receiver->ModalUpdate();
    TickSystemUpdater();
}

void VAROApplicationDelegate::ModalStop()
{
    if (!modalRuns.IsEmpty())
        modalRuns.GetLast()->loop->exit(0);
}

bool VAROApplicationDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != QCoreApplication::instance())
        return false;
    switch (event->type())
    {
    case QEvent::Quit:
        // Ending here would skip the main body's teardown.
        application.Terminate();
        return true;
    case QEvent::FileOpen:
        application.HandleOpenFileRequest(FromQString(static_cast<QFileOpenEvent*>(event)->file()));
        return true;
    default:
        return false;
    }
}

} // namespace VARO
