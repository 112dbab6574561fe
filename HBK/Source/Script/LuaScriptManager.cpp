/*
 * Loads layout and Lua files in the background and puts their results into effect on the main
 * thread. Enqueue enters a request in the pending and waiting lists; the worker takes one at a
 * time from waiting, reads its files and leaves the parsing to the operation queue. A parsed or
 * failed request then goes through the finished list to Update, or back to the caller blocked in
 * Enqueue, and both finish it with RunParsedRequest and CompleteRequest. The queue mutex guards
 * the lists and the two current-request slots, while the worker sleeps on a flag with its own
 * mutex. StopLoading is final, because the abort flag is never reset.
 */
#include "Script/LuaScriptManager.h"

#include "Base/Clock.h"
#include "Base/OperationQueue.h"
#include "Base/Platform.h"
#include "Base/SystemUpdater.h"
#include "Base/TraceHook.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaScriptManagerLUAParser.h"
#include "Script/LuaScriptManagerLoadCallback_script.h"
#include "Script/LuaScriptManagerQueue.h"
#include "Script/LuaScriptManagerXMLParser.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Script/LuaValueConversions.h"
#include "Storage/Directory.h"
#include "Storage/IsPathInsideDirectory.h"
#include "Storage/ReadFileToAString.h"

namespace VARO {

namespace {

constexpr u32 kScriptManagerAssetsFolder = 9;
// The main thread takes no further request after this much work in a tick.
constexpr u64 kUpdateBudgetMicroseconds = 4000;
// One small collector step every 102nd update, about once a second at the
// 0.01 s heartbeat, instead of full collections.
constexpr u32 kUpdatesBetweenCollectorSteps = 101;
constexpr int kCollectorStepSize = 5;

// Holds no reference. The constructor sets it, and teardown clears it only while it still names
// the manager going away, so a later manager's entry survives.
std::atomic<LuaScriptManager*> instance{nullptr};

bool HasEnding(const String& name, const char* ending)
{
    const String suffix(ending);
    const u32 length = suffix.GetLength();
    // The length test comes first so that the unsigned subtraction cannot wrap. For "Main.LUA" and
    // ".lua" the comparison starts at 8 - 4 = 4 and ignores case.
    return name.GetLength() >= length && name.EqualsNoCase(name.GetLength() - length, length, suffix);
}

// The only way into the main state for precompiled chunks: the dumps that
// this process's parsers made from Lua text. Everything else goes through
// LuaLoadBuffer, which refuses them.
bool LoadCompiledChunk(lua_State* state, const AString& chunk)
{
    if (luaL_loadbuffer(state, chunk.GetData(), chunk.GetLength(), "?") == 0)
        return true;
    // A failed load leaves one message on the Lua stack, which is removed after reporting; a
    // successful load leaves the compiled function there for the caller to run.
    ReportLuaError(state);
    lua_pop(state, 1);
    return false;
}

LuaScriptManager* ManagerOf(lua_State* state)
{
    return static_cast<LuaScriptManager*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// ScriptManager.Load(path, callback, wait)
int ScriptManagerLoad(lua_State* state)
{
    const String path = LuaCheckString(state, 1);
    LuaScriptManager* manager = ManagerOf(state);
    const bool hasCallback = lua_isfunction(state, 2);
    // A loaded file is not queued again; the callback runs here with true, before Load returns to
    // the script.
    if (manager->IsPathLoaded(path))
    {
        if (hasCallback)
        {
            lua_pushvalue(state, 2);
            lua_pushboolean(state, 1);
            LuaPCall(state, 1, 0);
        }
        return 0;
    }
    RefPointer<LuaScriptManagerLoadCallback> callback;
    if (hasCallback)
        callback = Make<LuaScriptManagerLoadCallback_script>(LuaPlus::LuaObject(state, 2));
    // Leaving out the third argument counts as false, so the load is then asynchronous.
    manager->QueueScript(path, callback.Get(), lua_toboolean(state, 3) != 0);
    return 0;
}

// ScriptManager.IsLoaded(path)
int ScriptManagerIsLoaded(lua_State* state)
{
    const String path = LuaCheckString(state, 1);
    lua_pushboolean(state, ManagerOf(state)->IsPathLoaded(path) ? 1 : 0);
    return 1;
}

// ScriptManager.AbortLoading()
int ScriptManagerAbortLoading(lua_State* state)
{
    ManagerOf(state)->StopLoading();
    return 0;
}

} // namespace

LuaScriptManager::LuaScriptManager(LuaPlus::LuaState* givenState, XMLDOM* givenLayouts,
                                   bool keepUpdatingAlways, Directory* givenScriptsDirectory)
    : state(givenState), layouts(givenLayouts), keepUpdating(keepUpdatingAlways)
{
    instance.store(this);
    if (state == nullptr)
    {
        state = CreateLuaState();
        // Stays false for a state passed in, which the destructor must leave to its owner.
        ownsState = state != nullptr;
    }
    if (!layouts)
        layouts = Make<XMLDOM>();
    scriptsDirectory = givenScriptsDirectory != nullptr
                           ? RefPointer<Directory>(givenScriptsDirectory)
                           : Platform::Get().GetSpecialDirectory(kScriptManagerAssetsFolder, true);
    operations = Make<OperationQueue>();
    RegisterScriptFunctions();
    if (keepUpdating)
        ObserveSystemUpdater();
    // The worker starts last, since it uses the operation queue, the scripts directory and the
    // lists as soon as it runs.
    Start(0);
}

LuaScriptManager::~LuaScriptManager()
{
    // Also drops the requests made after an earlier abort.
    StopLoading();
    // Loading has to be stopped before this point, because script callbacks hold values of the
    // state. A state that is not owned lives on, so the global table is taken out of it: its
    // functions carry a raw pointer to this manager.
    if (state != nullptr)
    {
        if (ownsState)
            LuaPlus::LuaState::Destroy(state);
        else
            state->GetGlobals().SetNil("ScriptManager");
    }
    LuaScriptManager* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

void LuaScriptManager::FinalRelease()
{
    LuaScriptManager* self = this;
    instance.compare_exchange_strong(self, nullptr);
    StopLoading();
    UpdateObserver::FinalRelease();
}

RefPointer<LuaScriptManager> LuaScriptManager::Get()
{
    return RefPointer<LuaScriptManager>(instance.load());
}

LuaPlus::LuaObject LuaScriptManager::GetGlobals() const
{
    return state != nullptr ? state->GetGlobals() : LuaPlus::LuaObject();
}

void LuaScriptManager::RegisterScriptFunctions()
{
    if (state == nullptr)
        return;
    static const luaL_Reg functions[] = {
        {"Load", ScriptManagerLoad},
        {"IsLoaded", ScriptManagerIsLoaded},
        {"AbortLoading", ScriptManagerAbortLoading},
        {nullptr, nullptr},
    };
    // The manager's address travels as a light userdata and becomes upvalue 1 of the registered
    // functions, where ManagerOf reads it. Lua neither owns nor frees it. The pop leaves the stack
    // as it was.
    lua_pushlightuserdata(state->GetCState(), this);
    const LuaPlus::LuaObject self(state, -1);
    state->Pop();
    state->GetGlobals().CreateTable("ScriptManager").RegisterFunctions(functions, &self, 1);
}

// Requests -----------------------------------------------------------------

RefPointer<Object> LuaScriptManager::QueueScript(const String& path, LuaScriptManagerLoadCallback* callback,
                                                 bool wait)
{
    Path resolved;
    if (!ResolvePath(ScriptsPath(), path, resolved))
    {
        TraceNotFound(ScriptsPath(), path);
        return nullptr;
    }
    return RefPointer<Object>(Enqueue(resolved, callback, wait).Get());
}

RefPointer<LuaScriptManager::Queue>
LuaScriptManager::Enqueue(const Path& path, LuaScriptManagerLoadCallback* callback, bool wait)
{
    RefPointer<Queue> request = Make<Queue>(*this, path, callback, wait);
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        // The worker has ended: a synchronous request would wait for ever.
        if (wait && aborting)
            return FailAtOnce(request);
        pending.Append(request);
        // A synchronous request goes to the front, so the worker takes it before the others that
        // wait. A request the worker has already started is still completed first. The abort test
        // above and this insertion share one lock, so EndWorker either finds the request in the
        // list or has already made the test succeed.
        if (wait)
            waiting.Insert(0, request);
        else
            waiting.Append(request);
    }
    Wake();
    if (!wait)
    {
        if (!aborting)
            ObserveSystemUpdater();
        return request;
    }
    // The lock has been released by now, as the worker needs it to make progress. The caller then
    // does for this request what Update does for the asynchronous ones. If loading was aborted
    // meanwhile, the state is Failed, no chunk runs and the callback is told false.
    request->WaitUntilDone();
    RunParsedRequest(request);
    CompleteRequest(request);
    return request;
}

// The request never enters pending, so IsLoading does not report it while HasLoadFailed does. The
// callback is moved into a local first, so the request no longer holds it once this returns.
RefPointer<LuaScriptManager::Queue> LuaScriptManager::FailAtOnce(const RefPointer<Queue>& request)
{
    request->state = Queue::Failed;
    request->completed = true;
    const RefPointer<LuaScriptManagerLoadCallback> callback = std::move(request->callback);
    if (callback)
        callback->OnLoaded(request.Get(), false);
    return request;
}

void LuaScriptManager::ObserveSystemUpdater()
{
    if (GetSubject() != nullptr)
        return;
    if (const RefPointer<Updater> updater = SystemUpdater::Get())
        Connect(updater.Get());
}

Path LuaScriptManager::ScriptsPath() const
{
    Path path;
    path.SetFromElement(scriptsDirectory.Get());
    return path;
}

bool LuaScriptManager::ResolvePath(const Path& base, const String& relative, Path& resolved) const
{
    // Script files come from the asset folder only; an absolute path, or one
    // that leaves it through ".." or a link, names no script.
    if (!scriptsDirectory || relative.StartsWith(UniChar(u'/')))
        return false;
    resolved = base;
    return resolved.Append(relative) && IsPathInsideDirectory(resolved, scriptsDirectory.Get());
}

// The caller must hold the queue mutex.
bool LuaScriptManager::IsAmongLoadedPaths(const Path& path) const
{
    for (const Path& loaded : loadedPaths)
    {
        if (IsSamePath(loaded, path))
            return true;
    }
    return false;
}

bool LuaScriptManager::IsSamePath(const Path& first, const Path& second)
{
    // Names of files compare without case throughout the program.
    return first.GetString(true).EqualsNoCase(second.GetString(true));
}

bool LuaScriptManager::IsPathLoaded(const String& path) const
{
    Path resolved;
    if (!ResolvePath(ScriptsPath(), path, resolved))
        return false;
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    if (!IsAmongLoadedPaths(resolved))
        return false;
    // The worker records the paths when parsing ends, before the main thread has run the chunks.
    // Files of the request in the main slot therefore still count as not loaded.
    return !mainRequest || mainRequest->FindFileParser(resolved) == nullptr;
}

bool LuaScriptManager::IsLoading(Object* request) const
{
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    if (request == nullptr)
        return !pending.IsEmpty();
    // A queued request stays in pending until its callback has returned, so it still counts as
    // open when asked from inside that callback.
    for (const RefPointer<Queue>& open : pending)
    {
        if (static_cast<Object*>(open.Get()) == request)
            return true;
    }
    return false;
}

bool LuaScriptManager::HasLoadFailed(Object* request) const
{
    // The cast yields null for a null pointer and for an object that is not a request; both give
    // false.
    const auto* queue = dynamic_cast<const Queue*>(request);
    return queue != nullptr && queue->state == Queue::Failed;
}

void LuaScriptManager::StopLoading()
{
    // The order matters: the flag is set before the wake, so the worker sees it when it gets up,
    // and the lists are emptied only after the thread has ended and can no longer add to them.
    aborting = true;
    Wake();
    if (IsRunning())
        WaitUntilFinished();
    Disconnect();
    // Takes over the open requests so that their callbacks are released after the lock is given
    // up.
    BasicArray<RefPointer<Queue>> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        dropped = std::move(pending);
        waiting.Clear();
        finished.Clear();
        mainRequest = nullptr;
    }
    // Their callbacks are never called; a script callback holds a value of
    // the state, which must go while the state lives, whoever keeps the
    // request.
    for (const RefPointer<Queue>& request : dropped)
        request->callback = nullptr;
}

// Main thread --------------------------------------------------------------

void LuaScriptManager::Update()
{
    const u64 start = Clock::NowMicroseconds();
    // The request stays in the main slot while its chunks run. A tick that arrives in the meantime
    // gets the same request and continues it instead of starting the next one.
    while (const RefPointer<Queue> request = TakeFinishedRequest())
    {
        RunParsedRequest(request);
        CompleteRequest(request);
        {
            std::lock_guard<std::recursive_mutex> lock(queueMutex);
            // A nested tick may have emptied the slot already, so only this request's own entry is
            // cleared.
            if (mainRequest == request)
                mainRequest = nullptr;
        }
        // A request is always finished whole; the next waits when time is up.
        if (Clock::NowMicroseconds() - start >= kUpdateBudgetMicroseconds)
            break;
    }
    if (keepUpdating)
        StepCollector();
}

RefPointer<LuaScriptManager::Queue> LuaScriptManager::TakeFinishedRequest()
{
    bool stopObserving = false;
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        if (mainRequest)
            return mainRequest;
        if (!finished.IsEmpty())
        {
            mainRequest = finished.GetFirst();
            finished.Erase(0);
            return mainRequest;
        }
        // Decided under the lock, carried out after it. Observing ends only when the worker has no
        // request and none waits; Enqueue connects again for the next asynchronous one.
        stopObserving = !keepUpdating && !workerRequest && waiting.IsEmpty();
    }
    if (stopObserving)
        Disconnect();
    return nullptr;
}

void LuaScriptManager::StepCollector()
{
    if (collectorCounter < kUpdatesBetweenCollectorSteps)
    {
        ++collectorCounter;
        return;
    }
    if (state != nullptr)
        state->CollectStep(kCollectorStepSize);
    collectorCounter = 0;
}

// Takes a parsed request through AddingLayouts and RunningChunks to its result. A request that
// failed while parsing matches none of the states, so neither its layouts nor its chunks take
// effect.
void LuaScriptManager::RunParsedRequest(const RefPointer<Queue>& request)
{
    // The counter lets a tick that comes while a chunk runs (a modal loop)
    // carry on where this one is, so nothing runs twice.
    if (request->state == Queue::Parsed || request->state == Queue::HandedToMainThread)
    {
        request->counter = 0;
        request->state = Queue::AddingLayouts;
    }
    if (request->state == Queue::AddingLayouts)
    {
        // All layouts of the request are added before its first chunk runs, so a chunk finds them
        // whichever of the files they came from.
        while (request->counter < request->xmlParsers.GetSize())
            AddLayouts(*request->xmlParsers[request->counter++]);
        request->counter = 0;
        request->state = Queue::RunningChunks;
    }
    if (request->state == Queue::RunningChunks)
    {
        // A failing chunk fails the request; the chunks after it still run.
        while (request->counter < request->luaParsers.GetSize())
        {
            // The counter moves on before the chunk runs. If a tick arrives during the first of
            // three chunks, the counter is 1; the nested call runs the second and third and leaves
            // it at 3, and this loop then ends.
            if (!RunChunk(*request->luaParsers[request->counter++]))
                request->chunkFailed = true;
        }
        // When a nested tick has already set the result, the state has left RunningChunks and is
        // kept.
        if (request->state == Queue::RunningChunks)
            request->state = request->chunkFailed ? Queue::Failed : Queue::Succeeded;
    }
}

void LuaScriptManager::AddLayouts(const XMLParser& parser)
{
    const BasicArray<RefPointer<XMLDOMNode>>& table = layouts->GetChildren();
    for (const RefPointer<XMLDOMNode>& layout : parser.GetLayouts())
    {
        const String& name = layout->GetName();
        u32 index = 0;
        while (index < table.GetSize() && table[index]->GetName() != name)
            ++index;
        // The search ran to the end, so the name is new. Otherwise the index is that of the old
        // layout, and the new one takes its place there.
        if (index == table.GetSize())
        {
            layouts->AddChild(layout.Get());
            continue;
        }
        String line("XML layout file: ");
        line += parser.GetPath().GetString(true);
        line += " has a layout named: ";
        line += name;
        line += " that clash with the existing layout, the old layout is overwritten.";
        TraceVerbose(line);
        layouts->ReplaceChild(index, layout.Get());
    }
}

bool LuaScriptManager::RunChunk(const LUAParser& parser)
{
    if (state == nullptr)
        return false;
    lua_State* rawState = state->GetCState();
    // The loaded function is on the stack only after a successful load, so the call must not
    // happen otherwise. It takes no arguments and its results are dropped.
    return LoadCompiledChunk(rawState, parser.GetChunk()) && LuaPCall(rawState, 0, 0);
}

void LuaScriptManager::CompleteRequest(const RefPointer<Queue>& request)
{
    // A tick during one of its chunks may have completed it already.
    if (request->completed)
        return;
    // Set before the callback runs, so a tick arriving inside the callback cannot call it a second
    // time. The request leaves pending only afterwards.
    request->completed = true;
    const RefPointer<LuaScriptManagerLoadCallback> callback = std::move(request->callback);
    if (callback)
        callback->OnLoaded(request.Get(), request->state == Queue::Succeeded);
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    pending.Remove(request);
}

// Worker thread ------------------------------------------------------------

bool LuaScriptManager::Run()
{
    return RunWorker();
}

bool LuaScriptManager::RunWorker()
{
    while (!aborting)
    {
        RefPointer<Queue> request;
        {
            std::lock_guard<std::recursive_mutex> lock(queueMutex);
            request = workerRequest;
        }
        // One step per round. With a request at hand the worker completes it if its parsing has
        // ended, or else reads one more file; without one it starts the next. It sleeps only when
        // there was nothing to do, so events that change this must call Wake.
        const bool progressed = request
                                    ? CompleteWorkerRequestWhenDone(request) || ReadNextPendingFile(*request)
                                    : StartNextRequest();
        if (!progressed)
            Sleep();
    }
    EndWorker();
    return true;
}

bool LuaScriptManager::StartNextRequest()
{
    RefPointer<Queue> request;
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        if (waiting.IsEmpty())
            return false;
        request = waiting.GetFirst();
        waiting.Erase(0);
        request->state = Queue::BeingParsed;
        workerRequest = request;
    }
    // The file's parser is attached below the root before the request itself becomes an operation,
    // so that the request has it to wait for.
    ParseFile(*request, request->root->GetPath(), *request->root);
    // Runs once every parser it depends on has ended.
    operations->AddOperation(request.Get());
    return true;
}

bool LuaScriptManager::CompleteWorkerRequestWhenDone(const RefPointer<Queue>& request)
{
    const u32 parseState = request->state;
    if (parseState != Queue::Parsed && parseState != Queue::Failed)
        return false;
    // One failed file does not stop the parsers already queued. They are cancelled and waited for
    // first, so that none still works on the request when it is handed over.
    if (parseState == Queue::Failed)
        AwaitOperations();
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    if (parseState == Queue::Parsed)
        loadedPaths.Insert(0, request->paths.begin(), request->paths.end());
    // A synchronous request goes straight back to its blocked caller and never enters the finished
    // list. An asynchronous one goes there even when it failed, since its callback still has to be
    // told.
    if (request->wait)
        request->SignalDone();
    else
    {
        if (parseState == Queue::Parsed)
            request->state = Queue::HandedToMainThread;
        finished.Append(request);
    }
    // Frees the slot, so the next round of the worker starts another request.
    workerRequest = nullptr;
    return true;
}

bool LuaScriptManager::ReadNextPendingFile(Queue& request)
{
    Parser* parser = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        if (request.pendingParsers.IsEmpty())
            return false;
        parser = request.pendingParsers.GetFirst();
        // The parser is taken from the list under the lock, but the file is read without it, so
        // other threads are not held up by the disk.
        request.pendingParsers.Erase(0);
    }
    AString bytes;
    if (!ReadFileToAString(parser->GetPath(), bytes))
    {
        TraceFile("Failed to load file: ", parser->GetPath());
        Fail(request);
        // A failure counts as progress: the next round finds the state Failed and completes the
        // request.
        return true;
    }
    parser->SetContents(std::move(bytes));
    operations->AddOperation(parser);
    return true;
}

void LuaScriptManager::EndWorker()
{
    AwaitOperations();
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    // Nobody may wait for a worker that has ended.
    for (u32 index = 0; index < waiting.GetSize();)
    {
        // Erasing moves the next request to the same index, so the index advances only past the
        // asynchronous ones. Those stay in the list, since no thread is blocked on them, and
        // StopLoading clears it.
        const RefPointer<Queue> request = waiting[index];
        if (!request->wait)
        {
            ++index;
            continue;
        }
        waiting.Erase(index);
        request->state = Queue::Failed;
        request->SignalDone();
    }
    if (workerRequest)
    {
        if (workerRequest->wait)
        {
            workerRequest->state = Queue::Failed;
            workerRequest->SignalDone();
        }
        else
            finished.Append(workerRequest);
        workerRequest = nullptr;
    }
}

// Must be called without the queue mutex: running parsers take it to add files and chunks, and
// waiting for them while holding it would never end.
void LuaScriptManager::AwaitOperations()
{
    operations->CancelAllOperations();
    operations->WaitUntilAllOperationsAreFinished();
}

void LuaScriptManager::Sleep()
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    // The flag remembers a wake that came between the worker's last look and this wait, and it
    // filters out spurious ones. Several wakes may merge into one, because the worker goes on
    // until it finds nothing to do.
    wakeCondition.wait(lock, [this] { return wakeFlag; });
    wakeFlag = false;
}

void LuaScriptManager::Wake()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    wakeFlag = true;
    wakeCondition.notify_one();
}

// Parsing, on the worker and the parsers' threads ---------------------------

void LuaScriptManager::ParseFile(Queue& request, const Path& path, Parser& parent)
{
    if (aborting)
        return;
    // Held from the lookup to the insertion, so two parsers that include the same file at the same
    // time cannot both create a parser for it. A path loaded by an earlier request adds nothing,
    // so it is not run again.
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    if (IsAmongLoadedPaths(path))
        return;
    if (Parser* existing = request.FindFileParser(path))
    {
        // The file already belongs to this request. Its parser gets a further parent instead of
        // being made twice, and its chunk is listed once.
        parent.AddChild(existing);
        return;
    }
    const String& name = path.GetName();
    RefPointer<Parser> parser;
    u32 counterStep = 0;
    if (HasEnding(name, ".xml"))
    {
        parser = Make<XMLParser>(*this, request, path);
        counterStep = 1;
    }
    else if (HasEnding(name, ".lua"))
    {
        parser = Make<LUAParser>(*this, request, path, 0, false);
        counterStep = 0x10000;
    }
    else
    {
        TraceFile("Unknown file type: ", path);
        // Takes the queue mutex again, which works because it is recursive.
        Fail(request);
        return;
    }
    parent.AddChild(parser.Get());
    request.AddFileParser(parser.Get(), counterStep);
    // The new parser still needs its contents, so the worker is woken to read the file.
    Wake();
}

void LuaScriptManager::IncludeFile(Queue& request, const String& relative, Parser& parent)
{
    // Includes are relative to the folder of the including file: "part.lua" named in "ui/main.xml"
    // means "ui/part.lua". The result must still lie inside the scripts directory.
    Path folder = parent.GetPath();
    folder.GoUp();
    Path resolved;
    if (!ResolvePath(folder, relative, resolved))
    {
        TraceNotFound(folder, relative);
        Fail(request);
        return;
    }
    ParseFile(request, resolved, parent);
}

void LuaScriptManager::AddScriptChunk(Queue& request, const AString& text, Parser& parent)
{
    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    if (aborting)
        return;
    // Starts at 1, while a parser for a whole file gets 0. The count covers the parent's children
    // so far, included files as well as chunks, so with two present the new chunk gets 3.
    const u32 ordinal = parent.GetChildCount() + 1;
    const RefPointer<Parser> chunk = Make<LUAParser>(*this, request, parent.GetPath(), ordinal, true);
    chunk->SetContents(AString(text));
    parent.AddChild(chunk.Get());
    request.AddChunkParser(chunk.Get());
    // The text is already at hand, so the chunk goes to the operation queue here and needs no file
    // read by the worker.
    operations->AddOperation(chunk.Get());
}

void LuaScriptManager::Fail(Queue& request)
{
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        request.state = Queue::Failed;
    }
    // The worker may be asleep while parsers run; it has to get up to see the state and complete
    // the request.
    Wake();
}

void LuaScriptManager::TraceFile(const char* before, const Path& path, const char* after)
{
    String line(before);
    line += path.GetString(true);
    line += after;
    TraceVerbose(line);
}

void LuaScriptManager::TraceNotFound(const Path& base, const String& relative)
{
    String line("Failed to find file: ");
    line += base.GetString(true);
    line += "/";
    line += relative;
    TraceVerbose(line);
}

} // namespace VARO
