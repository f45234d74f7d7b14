#pragma once
// What the benchmarks read of their own process, and how they start it afresh. One source file
// per platform implements it (process_linux.cpp, process_windows.cpp); where a platform has no
// such figure, the function says what it returns instead.

#include <string>
#include <vector>

// Resets the peak resident size to the current resident size. Returns false where it cannot
// be reset (always on Windows, whose peak working set only grows). Cost: one small write.
bool ResetPeakResident();

// The resident size (working set) and its peak since the start or the last reset, in bytes;
// -1 where it cannot be read.
double ResidentBytes();
double PeakResidentBytes();

// The page faults of this process so far: on Linux the minor ones, on Windows all (the
// working-set counter does not tell soft from hard faults).
long PageFaults();

// Hands memory that the allocator holds free back to the system, so that later allocations
// meet fresh pages (malloc_trim on glibc, _heapmin on Windows).
void ReleaseFreedMemory();

// The bytes the process has taken from malloc and not given back; 0 where that is unknown
// (on Windows, and with a C library other than glibc).
double HeapInUse();

// The processor time, user and system, this process has taken so far, in seconds.
double ProcessCpuSeconds();

// The bytes of this process's memory that lie on transparent huge pages (AnonHugePages in
// /proc/self/smaps_rollup); -1 where that cannot be read (always on Windows).
double HugePageBytes();

// Runs this same program, or `program` when it is not empty (another build of it, whose path
// holds no spaces or quotes), with `arguments` (without the program's name), waits for it and
// returns what it wrote to its standard output; its standard error is this process's.
// Throws std::runtime_error when it cannot be started or does not exit with status 0.
// The arguments must hold no spaces or quotes (Windows passes one command line).
std::string RunSelf(const std::vector<std::string>& arguments, const std::string& program = {});
