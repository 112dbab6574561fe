/*
 * Base for tests that read back what the trace wrote. SetUp points the shared trace at a folder
 * inside a temporary one and remembers its flags and name; TearDown puts them back, because the
 * trace outlives a single test. ReadLog returns the raw bytes of one log.
 */
#pragma once

#include "Base/ManualClock.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Sends the trace to a fresh "Logs" folder only, with a clock that stands
// still, and restores the trace afterwards.
class TraceLogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsCreated());
        root = folder.Native();
        logs = root / "Logs";
        VARO::Platform::Get().SetLogsFolder(VARO::String(logs.c_str()));
        trace = VARO::TraceHook::Get();
        savedFlags = trace->GetFlags();
        savedName = trace->GetName();
        trace->SetFlags(VARO::kTraceToFile);
        trace->SetName(VARO::String("TraceTest"));
        // Elapsed time now counts from the manual clock's present time, so a line traced before
        // the clock moves says Elapsed(0).
        trace->RestartElapsed();
    }

    void TearDown() override
    {
        trace->SetFlags(savedFlags);
        trace->SetName(savedName);
        VARO::Platform::Get().SetLogsFolder(VARO::String());
    }

    // A log that was never created gives an empty string, which tests use to show that nothing was
    // traced.
    std::string ReadLog(const std::string& name = "TraceTest") const
    {
        std::ifstream file(logs / (name + ".log"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    VARO::ManualClock clock{1000000};
    VARO::Testing::TemporaryFolder folder{"trace"};
    std::filesystem::path root;
    std::filesystem::path logs;
    VARO::RefPointer<VARO::TraceHook> trace;
    VARO::u32 savedFlags = 0;
    VARO::String savedName;
};
