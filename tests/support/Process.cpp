/*
 * Starts a child with fork and execvp and reaps it in the destructor at the latest. Once m_pid is
 * 0 the child has been waited for, and Wait and Signal leave it alone.
 */
#include "support/Process.h"

#include "support/Folders.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

Process::Process(const std::vector<std::string>& command, const std::string& outputFile)
{
    std::vector<char*> arguments;
    // Built before the fork, because in the child another thread's lock on the allocator would
    // never be released.
    for (const std::string& word : command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot start " + command.front());
    if (m_pid > 0)
        return;

    // Linux sends this when the thread that forked ends, so a Process should not outlive that
    // thread.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    if (!outputFile.empty())
        dup2(open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR), STDOUT_FILENO);
    execvp(arguments.front(), arguments.data());
    _exit(EXIT_FAILURE);
}

Process::~Process()
{
    Signal(SIGTERM);
    Wait();
}

int Process::Wait()
{
    int status = 0;
    // Cleared first, so that a number the system may reuse is never signalled.
    const pid_t pid = std::exchange(m_pid, 0);
    if (pid == 0 || TEMP_FAILURE_RETRY(waitpid(pid, &status, 0)) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Process::Signal(int signal) const
{
    if (m_pid != 0)
        kill(m_pid, signal);
}

std::string RunProgram(const std::vector<std::string>& command)
{
    const std::string outputFile = MakeTempFolder() / "output";
    if (Process(command, outputFile).Wait() != 0)
        throw std::runtime_error(command.front() + " failed");
    return ReadFile(outputFile);
}
