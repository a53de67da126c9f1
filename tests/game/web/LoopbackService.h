#pragma once

// The test's own web service: loopback_service.py in a child process on 127.0.0.1,
// and the certificates it serves, made by openssl for the test.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ZephTest
{
// The standard output of a command; empty when it fails.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, count);
        if (::pclose(pipe) != 0)
            output.clear();
    }
    return output;
}

// A self-signed certificate and its key for a host name (and 127.0.0.1 for "localhost").
inline bool MakeCertificate(const std::string& folder, const std::string& name)
{
    const std::string names = name == "localhost" ? "DNS:localhost,IP:127.0.0.1" : "DNS:" + name;
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                " -subj /CN=" +
                                name + " -addext subjectAltName=" + names + " -keyout " + folder + "/" + name +
                                ".key -out " + folder + "/" + name + ".pem 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// One server; it ends when this goes (its standard input closes), or after 300 s.
class LoopbackService
{
public:
    explicit LoopbackService(const std::vector<std::string>& options)
    {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0)
        {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            std::vector<std::string> words{"python3", ZEPH_WEB_SERVICE};
            words.insert(words.end(), options.begin(), options.end());
            std::vector<char*> arguments;
            for (std::string& word : words)
                arguments.push_back(word.data());
            arguments.push_back(nullptr);
            ::execvp("python3", arguments.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }
    ~LoopbackService()
    {
        if (stdin_ >= 0)
            ::close(stdin_);
        if (stdout_ >= 0)
            ::close(stdout_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    // Waits for the server's first line, so that servers can start side by side.
    int Port()
    {
        if (port_ == 0 && stdout_ >= 0)
        {
            char c;
            std::string line;
            while (::read(stdout_, &c, 1) == 1 && c != '\n')
                line += c;
            port_ = std::atoi(line.c_str());
            EXPECT_GT(port_, 0) << "the loopback service did not start";
        }
        return port_;
    }
    std::string Url(const std::string& scheme) { return scheme + "://127.0.0.1:" + std::to_string(Port()); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int port_ = 0;
};
} // namespace ZephTest
