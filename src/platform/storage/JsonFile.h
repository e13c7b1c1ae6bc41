// Reading and writing JSON and text files, with errors that say where and what.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gd {

// Parses `text`. On a syntax error returns false with `error` as "line L, column C: <what>".
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// Reads the whole file. On failure returns false with `error` naming the reason (not the path).
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error);

// Reads and parses a JSON file. On failure `error` is "<path>: <reason>" (with line and column for syntax errors).
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error);

// Called after the temporary file is written and flushed, before it is renamed over the target. Returning false
// stops the write there, as a crash at that moment would (the temporary file is left behind). For tests.
using BeforeRenameHook = std::function<bool(const std::filesystem::path& tempFile)>;

// Replaces `target` with `data` so that a crash at any moment leaves either the old or the new content: writes a
// temporary file in the same folder, fsyncs it, renames it over the target and fsyncs the folder. The folder is
// created when missing. On failure returns false with `error` naming the step and the reason.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error,
                         const BeforeRenameHook& beforeRename = {});

// The temporary file WriteFileAtomically uses for `target`.
std::filesystem::path AtomicTempPath(const std::filesystem::path& target);

}  // namespace gd
