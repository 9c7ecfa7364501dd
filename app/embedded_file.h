// A file built into the program at build time (cmake/EmbedFiles.cmake writes the arrays).
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const unsigned char* data;
    std::size_t size;
};

// The window icon drawn in packaging/icons/vornex.svg, rendered as PNG in each of its sizes.
extern const EmbeddedFile kWindowIconPngs[];
extern const std::size_t kWindowIconPngsCount;
