#pragma once
// The catalogs opened or saved last, newest first, and the reopening that
// stands behind the options file's 13-byte last catalog. Paths are bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct RecentEntry {
    std::string currentFile; // CurrentFile as it was: a bare name, or an absolute path
    std::string workDir;     // the working directory it was opened or saved from
    // currentFile joined to workDir when it is relative.
    std::string fullPath() const;
    friend bool operator==(const RecentEntry&, const RecentEntry&) = default;
};

class RecentList {
public:
    static constexpr std::size_t Max = 8;

    const std::vector<RecentEntry>& entries() const { return m_entries; }
    // To the front; an older entry for the same file goes, and so does the ninth.
    void add(RecentEntry entry);
    // Removes the entry for this file; false when there was none.
    bool remove(std::string_view fullPath);
    void clear() { m_entries.clear(); }

    // The newest entry made in workDir whose CurrentFile, cut as the options
    // file cuts it, is lastFile: the whole name the cut one stands for.
    const RecentEntry* reopenEntry(std::string_view lastFile, std::string_view workDir) const;

    // A header line, then each entry's CurrentFile and directory, each ended by
    // a zero byte (the one byte no path holds). parse skips what it cannot read.
    std::string serialize() const;
    static RecentList parse(std::string_view bytes);

private:
    std::vector<RecentEntry> m_entries;
};

// path made absolute against workDir, with "." parts and doubled slashes
// dropped; ".." stays, since a link in the path may make it mean another place.
std::string absolutePath(std::string_view path, std::string_view workDir);

// The name the document takes for a catalog at this absolute path: its bare
// name when it lies in workDir (as the open dialog names it), else the path.
std::string currentFileFor(std::string_view absolute, std::string_view workDir);
