#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Thread.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Storage/Path.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

class Directory;
class LuaScriptManagerLoadCallback;
class OperationQueue;
class XMLDOM;

// Owns the main Lua state and loads the interface's script files: layout
// files (".xml": layouts, includes and embedded Lua) and Lua files (".lua").
// A request names one file; everything it includes joins the request. A
// worker thread reads the files, parsers compile the Lua text on an
// operation queue, and the main thread, on the system updater's tick, adds
// the layouts to the layout table and runs the compiled chunks in include
// order, then tells the requester whether everything succeeded. Scripts
// reach it through the global table ScriptManager (Load, IsLoaded,
// AbortLoading). One instance; everything but the worker and the parsers
// runs on the main thread.
class LuaScriptManager : private UpdateObserver, private Thread, public virtual Object
{
public:
    class Queue;
    class Parser;
    class XMLParser;
    class LUAParser;

    // Without a state one is made (and destroyed with the manager), without
    // a layout table an empty one, and without a scripts directory the asset
    // folder is used. With keepUpdating the manager observes the system
    // updater for good and steps the collector; otherwise only while
    // requests are open.
    LuaScriptManager(LuaPlus::LuaState* state, XMLDOM* layouts, bool keepUpdating,
                     Directory* scriptsDirectory = nullptr);
    ~LuaScriptManager() override;
    LuaScriptManager(const LuaScriptManager&) = delete;
    LuaScriptManager& operator=(const LuaScriptManager&) = delete;

    // Ends loading for good and stops observing.
    void FinalRelease() override;

    // The instance; null when there is none.
    static RefPointer<LuaScriptManager> Get();

    LuaPlus::LuaState* GetLuaState() const { return state; }
    // Its root holds every loaded layout.
    XMLDOM* GetLayouts() const { return layouts.Get(); }
    LuaPlus::LuaObject GetGlobals() const;

    // The path is relative to the scripts directory and must stay inside it.
    // Null, nothing queued and no callback, when it does not resolve. With
    // wait the request has completed, and its callback run, on return.
    RefPointer<Object> QueueScript(const String& path, LuaScriptManagerLoadCallback* callback, bool wait);
    // Parsed by an earlier request, and not part of the request now running.
    bool IsPathLoaded(const String& path) const;
    // With null, whether any request is open; else whether this one is.
    bool IsLoading(Object* request) const;
    bool HasLoadFailed(Object* request) const;
    // Ends the worker for good; open requests are dropped without callback.
    void StopLoading();

private:
    void RegisterScriptFunctions();
    RefPointer<Queue> Enqueue(const Path& path, LuaScriptManagerLoadCallback* callback, bool wait);
    RefPointer<Queue> FailAtOnce(const RefPointer<Queue>& request);
    void ObserveSystemUpdater();
    Path ScriptsPath() const;
    bool ResolvePath(const Path& base, const String& relative, Path& resolved) const;
    bool IsAmongLoadedPaths(const Path& path) const;
    static bool IsSamePath(const Path& first, const Path& second);

    // Main thread.
    void Update() override;
    RefPointer<Queue> TakeFinishedRequest();
    void StepCollector();
    void RunParsedRequest(const RefPointer<Queue>& request);
    void AddLayouts(const XMLParser& parser);
    bool RunChunk(const LUAParser& parser);
    void CompleteRequest(const RefPointer<Queue>& request);

    // Worker thread.
    bool Run() override;
    bool RunWorker();
    bool StartNextRequest();
    bool CompleteWorkerRequestWhenDone(const RefPointer<Queue>& request);
    bool ReadNextPendingFile(Queue& request);
    void EndWorker();
    void AwaitOperations();
    void Sleep();

    // Worker or parser threads; they take the queue mutex.
    void ParseFile(Queue& request, const Path& path, Parser& parent);
    void IncludeFile(Queue& request, const String& relative, Parser& parent);
    void AddScriptChunk(Queue& request, const AString& text, Parser& parent);
    void Fail(Queue& request);
    void Wake();
    // The debug trace: written only with verbose tracing.
    static void TraceFile(const char* before, const Path& path, const char* after = "");
    static void TraceNotFound(const Path& base, const String& relative);

    LuaPlus::LuaState* state = nullptr;
    bool ownsState = false;
    RefPointer<XMLDOM> layouts;
    RefPointer<Directory> scriptsDirectory;

    // Guarded by the queue mutex.
    BasicArray<Path> loadedPaths;
    BasicArray<RefPointer<Queue>> pending;
    BasicArray<RefPointer<Queue>> waiting;
    BasicArray<RefPointer<Queue>> finished;
    RefPointer<Queue> workerRequest;
    RefPointer<Queue> mainRequest;

    RefPointer<OperationQueue> operations;
    // May be held while the wake mutex is taken, never the reverse.
    mutable std::recursive_mutex queueMutex;
    std::condition_variable wakeCondition;
    std::mutex wakeMutex;
    bool wakeFlag = false;
    std::atomic<bool> aborting{false};
    bool keepUpdating = false;
    u32 collectorCounter = 0;
};

} // namespace VARO
