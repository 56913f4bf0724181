#pragma once
// Names of a directory as the file system stores them: bytes, which need not
// be UTF-8 (a catalog copied from Windows keeps its Windows-1252 name).
#include <string>
#include <vector>

// The working directory; "." when it cannot be told (it was removed).
std::string CurrentDirectory();

// The catalogs the open dialog lists: the regular files of directory (links
// to them included) whose name ends in ".qly" in any case, hidden ones left
// out, in the order of their bytes. Empty when the directory cannot be read.
std::vector<std::string> CatalogNamesIn(const std::string& directory);
