/*
 * Runs a Python web service as a child process for one test, and gives the test its port, a folder
 * of replies to serve and a folder of what the service received. The constructor makes both
 * folders, builds the command line and forks; the child's standard output is a pipe from which the
 * parent reads the port before the constructor returns. Fixtures are plain files, so a test adds
 * them afterwards. The destructor stops and reaps the child before the temporary folder is
 * destroyed.
 */
#pragma once

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VARO::Testing {

// The web tests' own service on 127.0.0.1 (LoopbackService/loopback_service.py),
// running for the life of the object on a port the system chose.
class LoopbackService
{
public:
    struct Options
    {
        // A certificate made by the test build: "loopback", "othername" or "untrusted".
        std::string certificate = "loopback";
        bool plain = false;
        // The tests fill these fields by position, {"loopback", false, true} being a stalling
        // service, so their order matters.
        bool stall = false;
        // Encrypted with protocol versions too old to be taken.
        bool oldProtocol = false;
    };

    static std::string CertificateFile(const std::string& name) { return std::string(KIVMAKER_WEB_TEST_CERTIFICATES) + "/" + name; }

    explicit LoopbackService(const Options& options) : folder("loopback-service")
    {
        std::filesystem::create_directories(Fixtures() + "/raw");
        std::filesystem::create_directories(Record());
        std::vector<std::string> arguments = {KIVMAKER_PYTHON, KIVMAKER_LOOPBACK_SERVICE, "--fixtures", Fixtures(),
                                              "--record", Record()};
        if (options.plain)
            arguments.push_back("--plain");
        else
        {
            arguments.insert(arguments.end(), {"--certificate", CertificateFile(options.certificate + ".pem"), "--key",
                                               CertificateFile(options.certificate + ".key")});
        }
        if (options.stall)
            arguments.push_back("--stall");
        if (options.oldProtocol)
            arguments.push_back("--old-protocol");
        // The ASSERT macros need a void function, which is why the work is not done here. A failed
        // one leaves Start, not the constructor, and the port stays 0.
        Start(arguments);
    }

    ~LoopbackService()
    {
        // A failed fork leaves -1, and kill with -1 would signal every process the user may
        // signal.
        if (process > 0)
        {
            kill(process, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before its folder goes.
            waitpid(process, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }

    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    int GetPort() const { return port; }
    std::string Fixtures() const { return folder.Child("fixtures"); }
    std::string Record() const { return folder.Child("record"); }

    void AddFixture(const std::string& path, const std::string& bytes) const
    {
        const std::filesystem::path file = Fixtures() + "/" + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Every request the service read, in order.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> requests;
        // Records are numbered from 1 without gaps, so the first number that does not open ends
        // the list.
        for (int index = 1;; ++index)
        {
            std::ifstream record(Record() + "/request-" + std::to_string(index), std::ios::binary);
            if (!record)
                return requests;
            std::stringstream bytes;
            bytes << record.rdbuf();
            requests.push_back(bytes.str());
        }
    }

private:
    void Start(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        // Both ends close on exec, but the copy dup2 makes does not carry the flag, so the service
        // keeps its standard output.
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        process = fork();
        ASSERT_GE(process, 0);
        if (process == 0)
        {
            dup2(pipeEnds[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Ends the child without running the test program's exit handlers or flushing its
            // copied buffers.
            _exit(127);
        }
        // With the parent's write end open, a service that died would never read as end of file in
        // ReadPort.
        close(pipeEnds[1]);
        output = pipeEnds[0];
        ReadPort();
    }

    // The first line, "PORT <number>"; a service that does not start within
    // a generous bound fails the test rather than hanging it.
    void ReadPort()
    {
        std::string line;
        char byte = 0;
        while (line.find('\n') == std::string::npos)
        {
            pollfd waiting{output, POLLIN, 0};
            ASSERT_EQ(poll(&waiting, 1, 30000), 1) << "the loopback service did not start";
            ASSERT_EQ(read(output, &byte, 1), 1) << "the loopback service ended: " << line;
            line += byte;
        }
        ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
        // "PORT 40123\n" leaves "40123\n", and stoi stops at the line break.
        port = std::stoi(line.substr(5));
    }

    TemporaryFolder folder;
    pid_t process = -1;
    int output = -1;
    int port = 0;
};

} // namespace VARO::Testing
