/*
 * Replaces the malloc family and every global operator new and delete form with versions that
 * forward to glibc's internal entry points. While the calling thread's flag is set, each of them
 * also adds to thread-local totals. CountedScope clears those totals and raises the flag when
 * constructed, calls() reads them, and destruction lowers the flag, so only calls made on one
 * thread between those points are counted. allocateThroughEveryCountedFunction goes through each
 * path once, so a test can check the tally.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own entry points, for the replacements to forward to.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Per-thread, so heap calls made on other threads never reach the tally of a scope on this one.
thread_local bool counting = false;
thread_local QuillfenTest::HeapCalls counted;

inline void countAllocation() noexcept
{
    if (counting)
        ++counted.allocations;
}

inline void countDeallocation (void* p) noexcept
{
    if (counting && p != nullptr)
        ++counted.deallocations;
}

// A zero-byte request becomes one byte, so operator new still returns a distinct non-null pointer.
// Failure throws, as the throwing forms require.
void* allocateOrThrow (std::size_t size)
{
    countAllocation();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    countAllocation();

    if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

namespace QuillfenTest
{
// Totals are cleared before counting starts, so a scope never reports calls from an earlier scope.
// A nested scope would reset the outer one's totals, and its end stops counting for both.
CountedScope::CountedScope()
{
    counted = {};
    counting = true;
}

CountedScope::~CountedScope() { counting = false; }

HeapCalls CountedScope::calls() const { return counted; }

// When every call succeeds this makes five allocations (malloc, calloc, realloc of null,
// posix_memalign and operator new) and five deallocations. Freeing a null pointer is not counted.
void allocateThroughEveryCountedFunction()
{
    // volatile pointers keep the compiler from pairing and removing the calls
    void* volatile a = std::malloc (16);
    void* volatile b = std::calloc (2, 8);
    void* volatile c = std::realloc (nullptr, 16);
    void* volatile d = nullptr;
    if (posix_memalign (const_cast<void**> (&d), 64, 16) != 0)
        d = nullptr;
    std::free (a);
    std::free (b);
    std::free (c);
    std::free (d);

    void* volatile e = ::operator new (16);
    ::operator delete (e);
}
} // namespace QuillfenTest

extern "C"
{
void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    countAllocation();
    return __libc_calloc (n, size);
}

// Every realloc counts as one allocation, whatever the pointer and size.
void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

// The call is counted before validation, so a rejected call still counts. Alignment must be a
// power of two no smaller than a pointer: 64 passes because 64 & 63 is 0, and 24 fails because 24
// & 23 is 16.
int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    countAllocation();

    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* p)
{
    countDeallocation (p);
    __libc_free (p);
}
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }

// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

// Size and alignment arguments are ignored; every block, aligned or not, goes back through
// __libc_free.
void operator delete (void* p) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete[] (void* p) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countDeallocation (p); __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countDeallocation (p); __libc_free (p); }
