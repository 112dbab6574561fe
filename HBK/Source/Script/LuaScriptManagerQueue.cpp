/*
 * Keeps the parsers of one load request and, once they have ended, flattens their include tree
 * into ordered lists. Each parser added also becomes a dependency, which holds Run back until that
 * parser is done. The parse results are guarded by the manager's queue mutex, while a separate
 * mutex and condition hand completion to a synchronous waiter.
 */
#include "Script/LuaScriptManagerQueue.h"

#include "Script/LuaScriptManagerParser.h"
#include "Storage/Directory.h"

namespace VARO {

LuaScriptManager::Queue::Queue(LuaScriptManager& owner, const Path& path,
                               LuaScriptManagerLoadCallback* loadCallback, bool synchronous)
    : manager(owner), root(new Parser(owner, *this, path)), callback(loadCallback), wait(synchronous)
{
}

LuaScriptManager::Queue::~Queue() = default;

bool LuaScriptManager::Queue::Run()
{
    {
        std::lock_guard<std::recursive_mutex> lock(manager.queueMutex);
        if (state != Failed)
        {
            // A counter of 0x20003 reserves room for 3 layout files and 2 chunks.
            xmlParsers.Reserve(counter & 0xFFFF);
            luaParsers.Reserve(counter >> 16);
            root->Collect(xmlParsers, luaParsers);
            counter = 0;
            state = Parsed;
        }
    }
    manager.Wake();
    return true;
}

LuaScriptManager::Parser* LuaScriptManager::Queue::FindFileParser(const Path& path) const
{
    for (u32 index = 0; index < paths.GetSize(); ++index)
    {
        if (IsSamePath(paths[index], path))
            return fileParsers[index];
    }
    return nullptr;
}

void LuaScriptManager::Queue::AddFileParser(Parser* parser, u32 counterStep)
{
    parsers.Append(RefPointer<Parser>(parser));
    // Appended together with fileParsers, because FindFileParser uses one index for both.
    paths.Append(parser->GetPath());
    fileParsers.Append(parser);
    pendingParsers.Append(parser);
    counter += counterStep;
    AddDependency(parser);
}

void LuaScriptManager::Queue::AddChunkParser(Parser* parser)
{
    parsers.Append(RefPointer<Parser>(parser));
    counter += 0x10000;
    AddDependency(parser);
}

void LuaScriptManager::Queue::SignalDone()
{
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneCondition.notify_all();
}

void LuaScriptManager::Queue::WaitUntilDone()
{
    std::unique_lock<std::mutex> lock(doneMutex);
    // The flag also catches a signal sent before the wait began.
    doneCondition.wait(lock, [this] { return done; });
    done = false;
}

} // namespace VARO
