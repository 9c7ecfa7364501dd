// What the targets that read files need: the silent UiPort (it keeps nothing, and a run makes
// millions of calls), and a folder of the process's own for the input file, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/silent_ui_port.h"

class CFuzzFolder {
  public:
    CFuzzFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("vornex-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~CFuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Writes the bytes to the named file in the folder and returns its path.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path path = m_path / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

  private:
    std::filesystem::path m_path;
};
