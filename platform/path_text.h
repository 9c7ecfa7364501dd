// Path text written the Windows way (backslash separators) as file-system paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// "HTMLFiles\\sub\\a.html" -> "HTMLFiles/sub/a.html". The text is UTF-8, where a backslash
// byte is always a separator.
std::filesystem::path PathFromWindowsText(std::string_view text);

// Folder text that ends in exactly one separator ("/tmp/x" -> "/tmp/x/"); empty stays empty.
std::string FolderText(const std::filesystem::path& folder);
