// ClearMemory: sets a large block to zero without writing its whole pages; the system hands
// them back as fresh zero pages on first use, so a clear of memory never touched costs nothing.
#pragma once

#include <cstddef>

// Zeroes size bytes at data. The whole pages inside the block are replaced by new zero pages
// (the memory stays usable); the bytes before the first and after the last whole page are
// written. The block must be ordinary process memory (static storage or the heap) that nothing
// else shares.
void ClearMemory(void* data, std::size_t size);
