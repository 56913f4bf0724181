/*
 * Keeps catalog paths newest first and turns the list into bytes and back. Two entries mean the
 * same file when their joined full paths are equal byte for byte; adding, removing and parsing go
 * by that. The path functions at the end work on the text alone and don't ask the file system.
 */
#include "settings/RecentList.h"

#include "settings/OptionsRecord.h"

#include <algorithm>

namespace {
constexpr std::string_view Header = "Quillery recent catalogs 1\n";

std::string joined(std::string_view dir, std::string_view name)
{
    std::string out(dir);
    // A dir of "/" keeps its one slash, so "/" and "a" give "/a"; an empty dir also gives "/a".
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}
} // namespace

std::string RecentEntry::fullPath() const
{
    return !currentFile.empty() && currentFile.front() == '/' ? currentFile : joined(workDir, currentFile);
}

void RecentList::add(RecentEntry entry)
{
    // Taken before the entry is moved away. A bare "a" from /home/u thus replaces an older
    // "/home/u/a".
    const std::string path = entry.fullPath();
    std::erase_if(m_entries, [&](const RecentEntry& e) { return e.fullPath() == path; });
    m_entries.insert(m_entries.begin(), std::move(entry));
    if (m_entries.size() > Max)
        m_entries.resize(Max);
}

bool RecentList::remove(std::string_view fullPath)
{
    return std::erase_if(m_entries, [&](const RecentEntry& e) { return e.fullPath() == fullPath; }) > 0;
}

const RecentEntry* RecentList::reopenEntry(std::string_view lastFile, std::string_view workDir) const
{
    if (lastFile.empty())
        return nullptr;
    // Entries are newest first, so the first match is the newest one.
    for (const RecentEntry& e : m_entries)
        if (e.workDir == workDir && optionsFieldText(e.currentFile) == lastFile)
            return &e;
    return nullptr;
}

std::string RecentList::serialize() const
{
    std::string out(Header);
    for (const RecentEntry& e : m_entries) {
        out += e.currentFile;
        out += '\0';
        out += e.workDir;
        out += '\0';
    }
    return out;
}

RecentList RecentList::parse(std::string_view bytes)
{
    RecentList list;
    if (!bytes.starts_with(Header))
        return list;
    bytes.remove_prefix(Header.size());
    // Takes the bytes up to the next zero byte and steps past it. Without one it returns false,
    // which ends the loop below, so an entry cut off at the end is dropped.
    auto field = [&bytes](std::string& out) {
        const std::size_t end = bytes.find('\0');
        if (end == std::string_view::npos)
            return false;
        out.assign(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        return true;
    };
    RecentEntry e;
    while (list.m_entries.size() < Max && field(e.currentFile) && field(e.workDir)) {
        // An entry that names no file, or whose directory is not absolute, cannot be reopened.
        if (e.currentFile.empty() || e.workDir.empty() || e.workDir.front() != '/')
            continue;
        const std::string path = e.fullPath();
        // On a duplicate the earlier, newer entry stays.
        if (std::none_of(list.m_entries.begin(), list.m_entries.end(),
                         [&](const RecentEntry& o) { return o.fullPath() == path; }))
            list.m_entries.push_back(e);
    }
    return list;
}

std::string absolutePath(std::string_view path, std::string_view workDir)
{
    const std::string whole = !path.empty() && path.front() == '/' ? std::string(path) : joined(workDir, path);
    std::string out;
    // Goes from slash to slash: "/a//./b" yields the parts "", "a", "", "." and "b", and the
    // result "/a/b". The last part sets from past whole.size(), which ends the loop.
    for (std::size_t from = 0; from <= whole.size();) {
        std::size_t to = whole.find('/', from);
        if (to == std::string::npos)
            to = whole.size();
        const std::string_view part(whole.data() + from, to - from);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        from = to + 1;
    }
    return out.empty() ? std::string("/") : out;
}

std::string currentFileFor(std::string_view absolute, std::string_view workDir)
{
    const std::size_t slash = absolute.rfind('/');
    // For "/a" the text before the slash is empty, but the directory is "/".
    const std::string_view dir = slash == 0 ? std::string_view("/") : absolute.substr(0, slash);
    if (slash != std::string_view::npos && dir == absolutePath(workDir, "/"))
        return std::string(absolute.substr(slash + 1));
    return std::string(absolute);
}
