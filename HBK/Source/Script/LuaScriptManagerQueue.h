#pragma once

#include "Base/BasicArray.h"
#include "Base/Operation.h"
#include "Base/RefPointer.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaScriptManagerLoadCallback.h"
#include "Storage/Path.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace VARO {

// One load request. As an operation it runs after every parser of the
// request has ended and collects them in include order.
class LuaScriptManager::Queue : public Operation
{
public:
    enum State : u32
    {
        Created = 0,
        BeingParsed = 1,
        Parsed = 2,
        HandedToMainThread = 3,
        AddingLayouts = 4,
        RunningChunks = 5,
        Succeeded = 6,
        Failed = 7,
    };

    Queue(LuaScriptManager& manager, const Path& path, LuaScriptManagerLoadCallback* callback, bool wait);
    ~Queue() override;

    bool Run() override;

    // Under the queue mutex: the parser of a file of this request, or null.
    Parser* FindFileParser(const Path& path) const;
    // Under the queue mutex.
    void AddFileParser(Parser* parser, u32 counterStep);
    void AddChunkParser(Parser* parser);

    // A synchronous request's hand-over between the worker and the waiting thread.
    void SignalDone();
    void WaitUntilDone();

    LuaScriptManager& manager;
    std::atomic<u32> state{Created};
    // While parsing the low 16 bits count layout files and the high 16 bits
    // Lua chunks; on the main thread the index of the next one.
    u32 counter = 0;
    // Every file of the request, with its parser at the same index.
    BasicArray<Path> paths;
    BasicArray<Parser*> fileParsers;
    // Read by the worker, in order.
    BasicArray<Parser*> pendingParsers;
    // Owns every parser of the request; parsers refer to each other uncounted.
    BasicArray<RefPointer<Parser>> parsers;
    RefPointer<Parser> root;
    BasicArray<const XMLParser*> xmlParsers;
    BasicArray<const LUAParser*> luaParsers;
    // Released on the main thread once called: a script callback holds a
    // value of the main state.
    RefPointer<LuaScriptManagerLoadCallback> callback;
    const bool wait;
    bool chunkFailed = false;
    bool completed = false;

private:
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
};

} // namespace VARO
