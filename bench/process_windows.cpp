// The process figures on Windows: GetProcessMemoryInfo for the working set, its peak and the
// page faults, GetProcessTimes for CPU time, _heapmin for giving freed memory back, and
// CreateProcessW of GetModuleFileNameW's path (or of the program asked for) with its standard
// output on a pipe for a fresh copy of this program. The peak working set cannot be reset, the
// C library's heap keeps no in-use counter and huge pages are not counted: those report false,
// 0 and -1.

#include "process.h"

#include <malloc.h>
#include <stdexcept>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace {

PROCESS_MEMORY_COUNTERS Counters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        counters.cb = 0;
    }
    return counters;
}

double Seconds(const FILETIME& time)
{
    // FILETIME counts 100 ns.
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(ticks) / 1e7;
}

// Closes a handle when it goes.
struct Handle {
    HANDLE handle = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
};

} // namespace

bool ResetPeakResident()
{
    return false;
}

double ResidentBytes()
{
    const PROCESS_MEMORY_COUNTERS counters = Counters();
    return counters.cb == 0 ? -1.0 : static_cast<double>(counters.WorkingSetSize);
}

double PeakResidentBytes()
{
    const PROCESS_MEMORY_COUNTERS counters = Counters();
    return counters.cb == 0 ? -1.0 : static_cast<double>(counters.PeakWorkingSetSize);
}

long PageFaults()
{
    return static_cast<long>(Counters().PageFaultCount);
}

void ReleaseFreedMemory()
{
    _heapmin();
}

double HeapInUse()
{
    return 0.0;
}

double ProcessCpuSeconds()
{
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    return Seconds(kernel) + Seconds(user);
}

double HugePageBytes()
{
    return -1.0;
}

std::string RunSelf(const std::vector<std::string>& arguments, const std::string& program)
{
    std::wstring path(program.begin(), program.end());
    if (program.find_first_of(" \t\"") != std::string::npos) {
        throw std::runtime_error("a program path with a space or a quote: " + program);
    }
    if (program.empty()) {
        path.assign(MAX_PATH, L'\0');
        DWORD length = 0;
        while ((length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()))) == path.size()) {
            path.resize(2 * path.size());
        }
        if (length == 0) {
            throw std::runtime_error("this program's path is unknown");
        }
        path.resize(length);
    }
    std::wstring line = L"\"" + path + L"\"";
    for (const std::string& argument : arguments) {
        if (argument.find_first_of(" \t\"") != std::string::npos) {
            throw std::runtime_error("an argument with a space or a quote: " + argument);
        }
        line += L" " + std::wstring(argument.begin(), argument.end());
    }

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle read;
    Handle write;
    if (!CreatePipe(&read.handle, &write.handle, &inherited, 0) ||
        !SetHandleInformation(read.handle, HANDLE_FLAG_INHERIT, 0)) {
        throw std::runtime_error("no pipe for the child");
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write.handle;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        throw std::runtime_error("the child did not start");
    }
    Handle process;
    process.handle = child.hProcess;
    CloseHandle(child.hThread);
    // Only the child holds the write end now: reading ends when it exits.
    CloseHandle(write.handle);
    write.handle = nullptr;
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read.handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    DWORD status = 1;
    if (WaitForSingleObject(process.handle, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.handle, &status) || status != 0) {
        throw std::runtime_error("the child failed");
    }
    return output;
}
