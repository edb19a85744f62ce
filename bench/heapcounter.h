#pragma once

// Counts the heap a stretch of code holds at its peak: the program's malloc family is replaced by one that
// forwards to the C library and, while counting, adds up the usable size of every block taken and given
// back. Include it in one source file of a benchmark program only; it replaces malloc for the whole program.

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace heapcounter {

inline std::atomic<bool> g_counting{false};
inline std::atomic<long long> g_current{0};
inline std::atomic<long long> g_peak{0};

inline void taken(void* p)
{
    if (!p || !g_counting.load(std::memory_order_relaxed))
        return;
    const long long now =
        g_current.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
        static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void givenBack(void* p)
{
    if (p && g_counting.load(std::memory_order_relaxed))
        g_current.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

// The most the heap grew over its size at start() until stop(), in bytes. Blocks taken before start() and
// given back while counting make the running figure smaller, never the peak over the start.
class PeakHeap
{
public:
    void start()
    {
        g_current = 0;
        g_peak = 0;
        g_counting = true;
    }
    long long stop()
    {
        g_counting = false;
        return g_peak.load();
    }
    // What the heap grew by from start() to stop().
    long long held() const { return g_current.load(); }
};

} // namespace heapcounter

extern "C" {

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    heapcounter::taken(p);
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    heapcounter::taken(p);
    return p;
}

void* realloc(void* old, size_t size)
{
    heapcounter::givenBack(old);
    void* p = __libc_realloc(old, size);
    // A failed realloc keeps the old block.
    heapcounter::taken(p ? p : (size ? old : nullptr));
    return p;
}

void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    heapcounter::taken(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

void free(void* p)
{
    heapcounter::givenBack(p);
    __libc_free(p);
}

} // extern "C"
