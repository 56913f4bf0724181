#pragma once
// Finding missing files again: every regular file below a folder, read by a
// few threads at once, and the missing references matched to them by name.
// Plain bytes and system calls; no Qt.
#include "catalog/WorkControl.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WalkOptions {
    // Into folders of other file systems mounted below the start (a disk, a
    // network share); off, the walk stays on the start's own.
    bool crossFileSystems = false;
    unsigned threads = 0; // 0: as many as the machine's big jobs use
};

// What a walk found. Symbolic links are never followed, so a link back up
// cannot make it go round; a folder reached twice (a bind mount) is read once.
struct FolderWalk {
    struct File {
        std::uint32_t folder; // index in folders
        std::uint32_t nameAt; // name's bytes in names
        std::uint16_t nameSize;
    };
    std::vector<std::string> folders; // whole paths; [0] the start
    std::string names;
    std::vector<File> files; // regular files only
    // Folders that could not be opened or read to their end (no permission,
    // an error of the disk); the start itself among them when it could not be.
    std::uint64_t unreadable = 0;
    bool cancelled = false;

    std::string_view Name(const File& f) const noexcept { return std::string_view(names).substr(f.nameAt, f.nameSize); }
    std::string Path(const File& f) const;
};

// Walks the folder start (an absolute path). Counts each folder's regular
// files in control as it reads them, and stops soon after control is cancelled.
FolderWalk WalkFolder(const std::string& start, const WalkOptions& options = {}, const WorkControl& control = {});

// A found file that may be where a missing reference went.
struct Candidate {
    std::uint32_t file;   // index in the walk's files
    std::uint16_t shared; // folder names at the end of the old path the file's path also ends in
};
struct MissingMatch {
    // Best first: the most shared folder names, then by path. Only names equal
    // byte for byte when there are any, else names equal when case (and
    // accents) are ignored.
    std::vector<Candidate> candidates;
    std::size_t found = 0; // all candidates, of which at most keep are in the list
    bool exact = false;    // the names are equal byte for byte
};

// For each missing path, the files of walk of the same name.
std::vector<MissingMatch> MatchMissing(const std::vector<std::string_view>& missing, const FolderWalk& walk,
                                       std::size_t keep = 20, unsigned threads = 0);

// A candidate's size and time of last change, read when it is offered.
struct FileFacts {
    std::int64_t size = 0;
    std::int64_t modifiedSecs = 0; // since 1970, UTC
};
std::optional<FileFacts> ReadFileFacts(const std::string& path);
