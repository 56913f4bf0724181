/*
 * Asks POSIX directly for the working directory and for a directory's catalogs, so that names stay
 * raw bytes; the listing filters by name, then by file type, and sorts what is left.
 */
#include "catalog/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string CurrentDirectory()
{
    std::string dir(4096, '\0');
    // ERANGE means the path and its final null do not fit, so the buffer doubles, from 4096 to
    // 8192 and so on.
    while (!::getcwd(dir.data(), dir.size())) {
        if (errno != ERANGE)
            return ".";
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    return dir;
}

namespace {
bool hasCatalogExtension(std::string_view name)
{
    constexpr std::string_view ext = ".qly";
    if (name.size() < ext.size())
        return false;
    const std::string_view tail = name.substr(name.size() - ext.size());
    // Folds ASCII letters only, whatever the locale: "A.QLY" matches.
    return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}
} // namespace

std::vector<std::string> CatalogNamesIn(const std::string& directory)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return names;
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.front() == '.' || !hasCatalogExtension(name))
            continue;
        // Only the matching names are looked at: a directory may hold a great many others.
        struct stat st {};
        // Looked up relative to the open directory; flag 0 follows links, so a dangling one fails
        // here and is left out.
        if (::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
