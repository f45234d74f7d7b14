// The process figures on Linux: /proc/self/status and /proc/self/clear_refs for the resident
// sizes, /proc/self/smaps_rollup for the huge pages, getrusage for faults and CPU time, glibc's
// malloc for the heap, and posix_spawn of /proc/self/exe (or of the program asked for) with its
// standard output on a pipe for a fresh copy of this program.

#include "process.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A field of /proc/self/status (or of another file of the same "Name: value kB" lines) in
// bytes, or -1 where there is none.
double StatusBytes(std::string_view field, const char* file = "/proc/self/status")
{
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
        }
    }
    return -1.0;
}

rusage Usage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

} // namespace

bool ResetPeakResident()
{
    // 5 resets the kernel's peak resident counter (VmHWM) to the current resident size.
    std::ofstream clear("/proc/self/clear_refs");
    return clear && (clear << "5" << std::flush);
}

double ResidentBytes()
{
    return StatusBytes("VmRSS:");
}

double PeakResidentBytes()
{
    return StatusBytes("VmHWM:");
}

long PageFaults()
{
    return Usage().ru_minflt;
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

double HeapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#else
    return 0.0;
#endif
}

double ProcessCpuSeconds()
{
    const rusage usage = Usage();
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double HugePageBytes()
{
    return StatusBytes("AnonHugePages:", "/proc/self/smaps_rollup");
}

std::string RunSelf(const std::vector<std::string>& arguments, const std::string& program)
{
    std::vector<std::string> words{"self"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the child");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.empty() ? "/proc/self/exe" : program.c_str(),
                                    &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got = 0; spawned == 0 && (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the child failed");
    }
    return output;
}
