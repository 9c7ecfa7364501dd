/*
 * Zeroes a block by mapping fresh anonymous pages over its middle and writing only the edges, with
 * memset for small blocks or a refused mapping.
 */
#include "platform/cleared_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

void ClearMemory(void* data, std::size_t size) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounded inwards, since MAP_FIXED replaces whole pages and would wipe neighbouring data. With
    // 4096-byte pages, start 5000 and size 100000 give 8192 and 102400: 23 pages are remapped,
    // 3192 and 2600 bytes written.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + size) / page * page;
    // Small blocks are written: a remapping costs more than a few pages.
    if (page == 0 || last <= first || last - first < 16 * page) {
        std::memset(data, 0, size);
        return;
    }
    void* mapped = mmap(reinterpret_cast<void*>(first), last - first, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (mapped == MAP_FAILED) {
        std::memset(data, 0, size);
        return;
    }
    std::memset(data, 0, first - start);
    std::memset(reinterpret_cast<void*>(last), 0, start + size - last);
}
