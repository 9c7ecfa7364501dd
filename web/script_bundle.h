// ScriptBundle: the scripts an editor page runs, sent as one answer under one name, so that the
// browser asks once and runs them in one go. The parts stay separate files of the document root.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The files (below the document root, in the order they run) that make up the script at
// `filePath` ("/common/speed_dial_editor.js"); empty when no page loads its scripts by that name.
std::span<const std::string_view> ScriptBundleParts(std::string_view filePath);

// The parts of a bundle read from `docRoot` and joined in order; nullopt when a part is missing or
// cannot be read.
std::optional<std::string> ReadScriptBundle(const std::string& docRoot,
                                            std::span<const std::string_view> parts);
