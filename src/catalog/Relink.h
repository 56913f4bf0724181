#pragma once
// Where file references that moved went: the part of a path that changed,
// and the new path of each of many. Plain bytes in, plain bytes out; no file
// is looked at.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RelinkPrefixes {
    std::string from, to; // folders without a trailing "/"; "" is the root
    friend bool operator==(const RelinkPrefixes&, const RelinkPrefixes&) = default;
};

// From one file's old and new path: the file's name and the folders the two
// share at their ends are dropped ("Photos/2019/x.jpg"); what is left of each
// is a prefix ("/home/a" and "/media/usb2"). nullopt when nothing is left to
// tell them apart (the file stayed in its folder) or a path names no folder.
std::optional<RelinkPrefixes> DerivePrefixes(std::string_view oldPath, std::string_view newPath);

// A folder as the user typed it: trailing "/" go, so "/" is the root ("").
// nullopt for one that is not absolute.
std::optional<std::string> FolderPrefix(std::string_view typed);

// Whether path lies below the folder from (not the folder itself).
bool UnderFolder(std::string_view path, std::string_view from);

// path, when it lies below the folder from, with from replaced by to; else nullopt.
std::optional<std::string> MapPath(std::string_view path, std::string_view from, std::string_view to);

// A path the catalog can keep as it is: at most 255 bytes and no zero byte.
bool StorablePath(std::string_view path);

// The deepest folder that holds every path ("" for the root alone, or for none).
std::string CommonFolder(const std::vector<std::string_view>& paths);

// The folder that holds the most of the paths, the deeper of two that hold
// as many, never the root alone: the likely old place of a moved disk or
// folder. Looks at no more than sample paths, spread over all of them; ""
// when none lies in a folder.
std::string MostCommonFolder(const std::vector<std::string_view>& paths, std::size_t sample = 10000);
