#include "KIVLib/TestHooks/TestHooks.h"

#include "Base/AString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace VARO {
namespace {

std::string ReadProgram(const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::string bytes(file ? static_cast<std::size_t>(file.tellg()) : 0u, '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file ? bytes : std::string();
}

// A name as a program keeps it among its strings: whole, ended by a zero byte.
bool HoldsName(const std::string& program, const String& name)
{
    const AString text = name.ToUTF8();
    const std::string ended(text.GetData(), text.GetLength() + 1);
    return memmem(program.data(), program.size(), ended.data(), ended.size()) != nullptr;
}

// The shipped program cannot be driven or read by the test hooks' script functions: it
// holds none of their names. The program the process tests start holds every one.
TEST(ShippedProgramTest, HoldsNoneOfTheTestHooksScriptNames)
{
    const BasicArray<String> names = TestHooks::GetScriptNames();
    ASSERT_GE(names.GetSize(), 10u);
    const std::string shipped = ReadProgram(KIVMAKER_EXECUTABLE);
    const std::string underTest = ReadProgram(KIVMAKER_UNDER_TEST_EXECUTABLE);
    ASSERT_FALSE(shipped.empty()) << KIVMAKER_EXECUTABLE;
    ASSERT_FALSE(underTest.empty()) << KIVMAKER_UNDER_TEST_EXECUTABLE;
    for (const String& name : names)
    {
        EXPECT_FALSE(HoldsName(shipped, name)) << name.ToUTF8().GetData();
        EXPECT_TRUE(HoldsName(underTest, name)) << name.ToUTF8().GetData();
    }
}

} // namespace
} // namespace VARO
