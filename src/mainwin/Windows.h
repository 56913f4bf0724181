#pragma once
#include <optional>
#include <string>

// The program's eleven windows, created once in a fixed order and kept to the
// end. A catalog given on the command line (an absolute path) is opened in
// place of the last one.
void CreateWindows(const std::optional<std::string>& startFile = std::nullopt);
// Runs each window's FormDestroy, then deletes them all.
void DestroyWindows();
