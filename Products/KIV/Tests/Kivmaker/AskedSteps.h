#pragma once

#include "ProgramWindow.h"
#include "ScriptedProgramRun.h"

#include <fstream>
#include <istream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

// What a driver script asks the test to do on the program's window: a step reports
// "<request> <name> <arguments...>" and holds the steps (the building driver's AwaitAnswer)
// until "<name>.<answer>" shows in the folder it watches; the test does each request once and
// leaves that file.

namespace VARO {
namespace Testing {

class AskedSteps
{
public:
    AskedSteps(std::string requestWord, std::string answerEnding)
        : request(std::move(requestWord)), answer(std::move(answerEnding))
    {
    }

    // For the next run of the program.
    void Forget()
    {
        done.clear();
        window.Forget();
    }

protected:
    // Does each request of the report not done yet, once the program's window is found. The
    // deed reads the request's arguments and does it; it returns false, doing nothing, while
    // they are not all there (the driver may still be writing the line).
    template <typename Deed>
    void DoAsked(qint64 pid, const std::string& reportPath, const std::string& folder, Deed deed)
    {
        std::istringstream lines(ReadWholeFile(reportPath));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word;
            std::string name;
            if (!(words >> word >> name) || word != request || done.count(name) != 0 || !window.Find(pid) ||
                !deed(words))
                continue;
            done.insert(name);
            std::ofstream(folder + "/" + name + "." + answer) << answer << "\n";
        }
    }

    ProgramWindow window;

private:
    const std::string request;
    const std::string answer;
    std::set<std::string> done;
};

} // namespace Testing
} // namespace VARO
