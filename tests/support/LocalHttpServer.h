#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The test data's HTTP server (tests/data/http_server.py) on 127.0.0.1, serving the files of `folder`. It
// ends with this object, and by itself when the test process dies (its standard input closes).
class LocalHttpServer
{
public:
    // Optional: the file the server logs each request to (one line "<method> <path>", written before the
    // answer), and the file of scripted statuses it reads at each request (a JSON object path -> status).
    struct Control
    {
        std::string mLogPath;
        std::string mScriptPath;
    };

    // `formsPath`, when given: the file the server appends each POST's parsed form to (one JSON line per
    // request, before the answer).
    explicit LocalHttpServer(const std::string& folder, const Control& control = Control(),
                             const std::string& formsPath = "")
    {
        std::vector<std::string> arguments = {"python3", testDataPath("http_server.py"), folder};
        if (!control.mLogPath.empty())
            arguments.insert(arguments.end(), {"--log", control.mLogPath});
        if (!control.mScriptPath.empty())
            arguments.insert(arguments.end(), {"--script", control.mScriptPath});
        if (!formsPath.empty())
            arguments.insert(arguments.end(), {"--forms", formsPath});
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int toServer[2];
        int fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) {
            ADD_FAILURE() << "no pipes for the HTTP server";
            return;
        }
        mPid = fork();
        if (mPid == 0) {
            dup2(toServer[0], 0);
            dup2(fromServer[1], 1);
            close(toServer[1]);
            close(fromServer[0]);
            execvp("python3", argv.data());
            _exit(127);
        }
        close(toServer[0]);
        close(fromServer[1]);
        mInput = toServer[1];
        FILE* output = fdopen(fromServer[0], "r");
        int port = 0;
        if (!output || std::fscanf(output, "%d", &port) != 1 || port <= 0)
            ADD_FAILURE() << "the HTTP server did not start (python3 " << arguments[1] << ")";
        if (output)
            std::fclose(output);
        mBase = "http://127.0.0.1:" + std::to_string(port) + "/";
    }
    ~LocalHttpServer()
    {
        if (mInput >= 0)
            close(mInput);
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>/" followed by the path.
    std::string url(const std::string& path) const { return mBase + path; }

private:
    pid_t mPid = -1;
    int mInput = -1;
    std::string mBase;
};
