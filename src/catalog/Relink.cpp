/*
 * Works on path text alone to turn one moved file into a prefix rewrite for many. A pair of
 * prefixes comes from an old and a new path, or a typed folder is normalised; the mapping then
 * swaps one prefix for the other. Folders carry no trailing slash throughout, which makes the root
 * an empty string, distinct from nullopt for a path with no slash.
 */
#include "catalog/Relink.h"

#include "catalog/ShortString.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {
// The folder part of a path, without its last "/"; nullopt when it has none.
std::optional<std::string_view> folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    return path.substr(0, slash);
}
} // namespace

std::optional<RelinkPrefixes> DerivePrefixes(std::string_view oldPath, std::string_view newPath)
{
    std::optional<std::string_view> from = folderOf(oldPath), to = folderOf(newPath);
    if (!from || !to)
        return std::nullopt;
    // "/home/a/Pics/x" and "/mnt/u/Pics/x" start as "/home/a/Pics" and "/mnt/u/Pics"; "Pics" goes,
    // then "a" and "u" differ. The file names themselves are not compared.
    for (;;) {
        const std::size_t a = from->rfind('/'), b = to->rfind('/');
        if (a == std::string_view::npos || b == std::string_view::npos || from->substr(a + 1) != to->substr(b + 1))
            break;
        *from = from->substr(0, a);
        *to = to->substr(0, b);
    }
    if (*from == *to)
        return std::nullopt;
    return RelinkPrefixes{std::string(*from), std::string(*to)};
}

std::optional<std::string> FolderPrefix(std::string_view typed)
{
    if (!typed.starts_with('/'))
        return std::nullopt;
    while (typed.ends_with('/'))
        typed.remove_suffix(1);
    return std::string(typed);
}

bool UnderFolder(std::string_view path, std::string_view from)
{
    // The size test keeps the index in range and rejects a bare "/a/"; the slash test keeps
    // "/home/ab/x" out of "/home/a".
    return path.size() > from.size() + 1 && path.starts_with(from) && path[from.size()] == '/';
}

std::optional<std::string> MapPath(std::string_view path, std::string_view from, std::string_view to)
{
    if (!UnderFolder(path, from))
        return std::nullopt;
    std::string out;
    out.reserve(to.size() + path.size() - from.size());
    out.append(to);
    // The remainder begins with its slash, so an empty to still gives an absolute path.
    out.append(path.substr(from.size()));
    return out;
}

bool StorablePath(std::string_view path)
{
    return path.size() <= ShortString::MaxLength && path.find('\0') == std::string_view::npos;
}

std::string CommonFolder(const std::vector<std::string_view>& paths)
{
    std::optional<std::string_view> common;
    for (std::string_view p : paths) {
        const std::optional<std::string_view> folder = folderOf(p);
        if (!folder)
            return {};
        if (!common) {
            common = folder;
            continue;
        }
        // The longer common run, cut back to a whole folder.
        const auto [a, b] = std::mismatch(common->begin(), common->end(), folder->begin(), folder->end());
        std::size_t n = static_cast<std::size_t>(a - common->begin());
        const bool whole = (n == common->size() || (*common)[n] == '/') && (n == folder->size() || (*folder)[n] == '/');
        // "/a/bc" and "/a/bd" agree for 4 bytes, inside a name, so the cut goes back to "/a";
        // "/a/b" and "/a/b/c" end on a boundary and keep "/a/b".
        if (!whole)
            n = common->substr(0, n).rfind('/');
        *common = common->substr(0, n == std::string_view::npos ? 0 : n);
    }
    return common ? std::string(*common) : std::string();
}

std::string MostCommonFolder(const std::vector<std::string_view>& paths, std::size_t sample)
{
    // The keys are views into the caller's paths, so the result is copied out at the end.
    std::unordered_map<std::string_view, std::size_t> count;
    const bool all = sample == 0 || paths.size() <= sample;
    for (std::size_t k = 0; k < (all ? paths.size() : sample); ++k) {
        // Spread by a large odd step, so that a regular pattern in the order cannot hide a folder.
        const std::size_t i = all ? k : static_cast<std::size_t>((std::uint64_t(k) * 2654435761u) % paths.size());
        const std::optional<std::string_view> folder = folderOf(paths[i]);
        if (!folder)
            continue;
        // Every folder above the path's own, the root left out.
        for (std::size_t at = folder->find('/', 1); at != std::string_view::npos; at = folder->find('/', at + 1))
            ++count[folder->substr(0, at)];
        if (folder->size() > 1)
            ++count[*folder];
    }
    std::string_view best;
    std::size_t most = 0;
    // A parent counts at least as often as its subfolder, so ties go to the longer name, then the
    // lesser one, whatever the map's order.
    for (const auto& [folder, n] : count)
        if (n > most || (n == most && (folder.size() > best.size() || (folder.size() == best.size() && folder < best)))) {
            best = folder;
            most = n;
        }
    return std::string(best);
}
