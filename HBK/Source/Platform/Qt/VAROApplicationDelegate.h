#pragma once

#include "Base/AutoPointer.h"
#include "Base/BasicArray.h"

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

class QApplication;
class QEventLoop;

namespace VARO {

class Application;
class ModalUpdateReciever;
class ModalWindow;

// The Qt side of the application object: owns the Qt application (unless
// one existed already), the main timer and the stack of modal runs, and
// hands desktop events to the Application.
class VAROApplicationDelegate : public QObject
{
    Q_OBJECT

public:
    explicit VAROApplicationDelegate(Application& application);
    ~VAROApplicationDelegate() override;

    // Makes sure a Qt application exists and runs the launch once.
    void Launch();
    bool HasFinishedLaunching() const { return finishedLaunching; }

    bool IsRunLoopRunning() const { return runLoopRunning; }
    // The main timer's interval while it ticks, else 0.
    int GetTickInterval() const { return timer.isActive() ? timer.interval() : 0; }
    // Ticks until StopRunloop; returns at once when already inside.
    void StartRunloop();
    void StopRunloop();

    void ModalRun(ModalWindow* window, ModalUpdateReciever* receiver);
    void ModalStop();
    bool IsModal() const { return !modalRuns.IsEmpty(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One modal run; each has its own timer, since a timer does not fire
    // again while its own tick is still running a nested run.
    struct ModalState
    {
        ModalWindow* window = nullptr;
        ModalUpdateReciever* receiver = nullptr;
        QEventLoop* loop = nullptr;
    };

    void CreateQtApplication();
    void Update();
    // Observers queued from any thread are connected as soon as the loop is free, while
    // the loop ticks at all.
    void ConnectQueuedObservers();
    void UpdateModal(const ModalState* state);

    Application& application;
    std::vector<std::string> qtArgumentText;
    std::vector<char*> qtArguments;
    int qtArgumentCount = 0;
    AutoPointer<QApplication> ownQtApplication;
    QTimer timer;
    bool runLoopRunning = false;
    BasicArray<ModalState*> modalRuns;
    bool finishedLaunching = false;
};

} // namespace VARO
