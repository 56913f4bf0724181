#pragma once
// Splitting of the path-like texts that the shell layer hands around. Plain
// bytes in, plain bytes out: no file is looked at.
#include <cstdint>
#include <string>
#include <string_view>

// An icon location: "file,index", as type registries write it.
struct IconLocation {
    std::string file;
    std::int16_t index = 0;
};

// Reads at most the first 255 bytes. The file is the text before the first
// ","; the index is the text after it read as a signed decimal whole number
// (leading blanks allowed), of which the low 16 bits are kept. No comma, an
// index of exactly "%1", or an index that is not a whole number in 32 bits
// gives index 0.
IconLocation SplitPath(std::string_view location);

struct FilePathParts {
    std::string name;      // after the last separator; the whole path when there is none
    std::string folder;    // up to and including the last separator; empty when there is none
    std::string extension; // from the last "." after the last separator, dot included; may be empty
};

// Only "/" separates: on this system "\" and ":" are ordinary characters of a
// file name, so "a:b.txt" is one name.
FilePathParts SplitFilePath(std::string_view path);
