#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace VARO::LuaTest {

// One call of _ERRORREPORTER; nil arguments are empty optionals.
struct Report
{
    std::optional<std::string> message;
    std::optional<std::string> source;
    lua_Integer line = -1;
};

// A prepared state for each test, with the trace log kept in memory.
class LuaStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTraceFlags(kTraceKeepLines);
        ClearTrace();
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
    }

    void TearDown() override
    {
        LuaPlus::LuaState::Destroy(state);
        SetTraceFlags(kTraceToConsole);
    }

    lua_State* Raw() const { return state->GetCState(); }

    // Runs script text protected and drops its results.
    bool Run(const char* text)
    {
        const int top = state->GetTop();
        const bool succeeded = LuaDoString(state, text);
        state->SetTop(top);
        return succeeded;
    }

    // Makes _ERRORREPORTER keep its arguments for Reports().
    void RecordReports()
    {
        ASSERT_TRUE(Run("reports = {}\n"
                        "function _ERRORREPORTER(message, source, line)\n"
                        "    reports[#reports + 1] = {message = message, source = source, line = line}\n"
                        "end"));
    }

    std::vector<Report> Reports()
    {
        std::vector<Report> found;
        const LuaPlus::LuaObject reports = state->GetGlobal("reports");
        for (int index = 1;; ++index)
        {
            const LuaPlus::LuaObject entry = reports.GetByIndex(index);
            if (!entry.IsTable())
                break;
            Report report;
            if (entry["message"].IsString())
                report.message = std::string(entry["message"].GetString());
            if (entry["source"].IsString())
                report.source = std::string(entry["source"].GetString());
            report.line = static_cast<lua_Integer>(entry["line"].GetNumber());
            found.push_back(report);
        }
        return found;
    }

    // A global as 8-bit text ("<nil>" when it is no string or number).
    std::string GlobalText(const char* name)
    {
        const LuaPlus::LuaObject value = state->GetGlobal(name);
        if (value.IsNumber())
        {
            value.Push();
            std::string text = lua_tostring(Raw(), -1);
            state->Pop();
            return text;
        }
        return value.IsString() ? std::string(value.GetString()) : std::string("<nil>");
    }

    // The trace lines written since the last ClearTrace.
    std::string TraceText() const { return GetTraceLog().SubString(traceStart).ToUTF8().GetData(); }
    void ClearTrace() { traceStart = GetTraceLog().GetLength(); }

    LuaPlus::LuaState* state = nullptr;
    u32 traceStart = 0;
};

} // namespace VARO::LuaTest
