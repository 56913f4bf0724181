#pragma once
// What a file was when this program last read or wrote it, to tell later
// whether another program has changed it since.
#include <cstdint>
#include <string>

struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    // Of the whole file up to 1 MiB, else of 64 blocks spread over it: a
    // rewrite of the same size within one tick of the clock still shows.
    std::uint64_t checksum = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file fileName names now (links followed); exists is false
// when there is no such regular file or it cannot be read.
FileStamp StampFile(const std::string& fileName);
