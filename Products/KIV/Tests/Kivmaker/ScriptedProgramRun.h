#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// The built program with its test hooks as a child process of a test: its own home and asset
// folder, alerts on stderr, and the test's scripts reporting through files.

namespace VARO {
namespace Testing {

struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    std::string errors;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The user data folder the program uses under the home the test gives it.
inline std::string UserDataUnder(const std::string& home)
{
    return home + "/data/VARO Company/VARO Kivmaker";
}

// The shipped brick library in place, as the start screen would have put it.
inline void InstallShippedLibrary(const std::string& home, const std::string& assets)
{
    std::filesystem::create_directories(UserDataUnder(home));
    std::filesystem::copy_file(std::filesystem::path(assets) / "db.zok", UserDataUnder(home) + "/db.zok");
}

// The shipped palettes in place, as a first start would have put them.
inline void InstallShippedPalettes(const std::string& home, const std::string& assets)
{
    std::filesystem::copy(std::filesystem::path(assets) / "Palettes", UserDataUnder(home) + "/Palettes",
                          std::filesystem::copy_options::recursive);
}

// A copy of the shipped asset folder whose "Scripts" the test may change: every other entry
// is linked, every script copied.
inline void CopyAssetsWithOwnScripts(const std::string& shipped, const std::filesystem::path& assets)
{
    namespace fs = std::filesystem;
    fs::create_directories(assets / "Scripts");
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
    {
        if (entry.path().filename() != "Scripts")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(shipped) / "Scripts"))
        fs::copy_file(entry.path(), assets / "Scripts" / entry.path().filename());
}

// Runs the program until `reported` answers true, then asks it to quit as a termination
// request does; a run that ends on its own ends the wait. `watch`, when given, is called
// with the program's process id at every look, to work on its window while it runs.
inline ProgramRun RunProgramUntil(const std::string& home, const std::string& assets, const QStringList& arguments,
                                  const std::function<bool()>& reported, int timeoutMs,
                                  const std::function<void(qint64)>& watch = {})
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(home + "/data"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("KIVMAKER_ASSETS", QString::fromStdString(assets));
    program.setProcessEnvironment(environment);
    program.start(QString(KIVMAKER_UNDER_TEST_EXECUTABLE), arguments);
    ProgramRun run;
    if (!program.waitForStarted(10000))
        return run;
    // Waiting a little at a time also notices a run that ended on its own.
    bool ended = false;
    for (int waited = 0; waited < timeoutMs && !ended; waited += 100)
    {
        ended = program.waitForFinished(100);
        if (!ended && watch)
            watch(program.processId());
        if (!ended && reported())
        {
            program.terminate();
            break;
        }
    }
    run.finished = ended || program.waitForFinished(timeoutMs);
    if (!run.finished)
    {
        program.kill();
        program.waitForFinished(10000);
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = program.readAllStandardError().toStdString();
    return run;
}

} // namespace Testing
} // namespace VARO
