// Other programs that a test runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program that runs beside the test. It is ended when this object goes, or the test program dies.
class Process
{
public:
    // Its standard output goes to the file, when one is named.
    explicit Process(const std::vector<std::string>& command, const std::string& outputFile = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The exit status; -1 when a signal ended it.
    int Wait();
    void Signal(int signal) const;
    pid_t Id() const { return m_pid; }

private:
    pid_t m_pid;
};

// Runs the program to its end and returns its standard output. Throws when it fails.
std::string RunProgram(const std::vector<std::string>& command);
