// The replaced operator new and delete: malloc and free, with a size from which allocations
// fail (0 while disarmed), a budget of memory in use (0 while disarmed), and the number of the
// one allocation to fail, counted while armed (0 while disarmed). That count takes only the
// allocations that this program's own code asks for, the libraries it links statically among
// it: Qt is not written to survive a failed allocation of its own (it leaks what it had made,
// or worse), so what Qt's shared libraries allocate inside themselves, and what the C++
// library's does, is never made to fail. The caller is told apart by the module its return
// address lies in. What operator new
// has handed out is counted in the usable size of each block, which free() is told nothing of.

#include "support/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

std::atomic<std::size_t> failFrom{0};
std::atomic<std::size_t> budget{0};
std::atomic<std::size_t> handedOut{0};
std::atomic<std::size_t (*)() noexcept> keptElsewhere{nullptr};
std::atomic<std::size_t> failingNth{0};
std::atomic<bool> failingAfterNth{false};
std::atomic<std::size_t> askedSinceArmed{0};

std::size_t InUse()
{
    const auto kept = keptElsewhere.load(std::memory_order_relaxed);
    return handedOut.load(std::memory_order_relaxed) + (kept != nullptr ? kept() : 0);
}

// The module (executable or shared library) that holds `address`; null where none does.
const void* ModuleOf(const void* address)
{
#ifdef _WIN32
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
#else
    Dl_info info;
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
#endif
}

// Whether `caller` lies in this program's own code rather than in a shared library.
bool FromThisProgram(const void* caller)
{
    static const void* const program = ModuleOf(reinterpret_cast<const void*>(&ModuleOf));
    return caller != nullptr && ModuleOf(caller) == program;
}

void* Allocate(std::size_t size, const void* caller)
{
    if (const std::size_t nth = failingNth.load(std::memory_order_relaxed);
        nth != 0 && FromThisProgram(caller)) {
        const std::size_t asked = askedSinceArmed.fetch_add(1, std::memory_order_relaxed) + 1;
        if (asked == nth || (asked > nth && failingAfterNth.load(std::memory_order_relaxed))) {
            return nullptr;
        }
    }
    const std::size_t limit = failFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit) {
        return nullptr;
    }
    const std::size_t most = budget.load(std::memory_order_relaxed);
    if (most != 0 && InUse() + size > most) {
        return nullptr;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        handedOut.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed);
    }
    return memory;
}

void Free(void* memory)
{
    if (memory != nullptr) {
        handedOut.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    }
    std::free(memory);
}

} // namespace

FailingAllocations::FailingAllocations(std::size_t from)
{
    failFrom = from;
}

FailingAllocations::~FailingAllocations()
{
    failFrom = 0;
}

void FailingAllocations::Disarm()
{
    failFrom = 0;
}

AllocationBudget::AllocationBudget(std::size_t room, std::size_t (*kept)() noexcept)
{
    keptElsewhere = kept;
    budget = InUse() + room;
}

AllocationBudget::~AllocationBudget()
{
    budget = 0;
    keptElsewhere = nullptr;
}

FailingNthAllocation::FailingNthAllocation(std::size_t n, Failing failing)
{
    askedSinceArmed = 0;
    failingAfterNth = failing == Failing::FromThenOn;
    failingNth = n;
}

FailingNthAllocation::~FailingNthAllocation()
{
    failingNth = 0;
}

std::size_t FailingNthAllocation::Asked()
{
    return askedSinceArmed.load(std::memory_order_relaxed);
}

std::size_t BytesHandedOut()
{
    return handedOut.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size, __builtin_return_address(0))) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* memory = Allocate(size, __builtin_return_address(0))) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}

void operator delete(void* memory) noexcept
{
    Free(memory);
}

void operator delete[](void* memory) noexcept
{
    Free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    Free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}
