// Writes the sample catalog shipped as data/sample.qly, through the program's
// own writer. Its files are ones every Debian system has, so that the sample
// opens, previews and shows properties anywhere. After a change here or in
// the catalog format, regenerate and commit the result:
//   cmake --build build --target qly_make_sample
//   build/data/qly_make_sample data/sample.qly
#include "catalog/CatalogFile.h"
#include "catalog/CatalogTree.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {
// A line of the outline: its depth below the root (1 = top level), its text,
// the referenced file (empty for a folder) and the description.
struct Line {
    int level;
    std::string_view text;
    std::string_view path;
    std::string_view descr;
};

constexpr Line Sample[] = {
    {1, "Shell", "",
     "What the shell reads when a session begins, and the functions that package scripts take in. "
     "Select a file to see where it lies; double-click it to see its properties."},
    {2, "confmodule.sh", "/usr/share/debconf/confmodule.sh",
     "Shell functions that the scripts of a package source to ask their questions through debconf."},
    {2, "profile", "/etc/profile", "Run by every login shell: sets the search path and the prompt."},
    {2, "bash.bashrc", "/etc/bash.bashrc", "Run by every interactive bash. Note here what you changed and why."},
    {1, "This computer", "", "The files that name the system, its version and the computer itself."},
    {2, "os-release", "/etc/os-release",
     "Name and version of the operating system, read by programs that need to know which system they run on."},
    {2, "debian_version", "/etc/debian_version", "The Debian release, as a number."},
    {2, "hostname", "/etc/hostname", "The name of this computer on the network."},
    {2, "Network", "", "How the machine finds other machines by name."},
    {3, "hosts", "/etc/hosts", "Names looked up here before any name server is asked."},
    {3, "nsswitch.conf", "/etc/nsswitch.conf", "Which sources are asked, in which order, for names and users."},
    {1, "Licences", "",
     "The free-software licences that the programs of this system come under, as the system keeps them. "
     "Each package names its own in its copyright file."},
    {2, "Copyleft", "", "Licences that keep changed versions free."},
    {3, "GPL-3", "/usr/share/common-licenses/GPL-3", "GNU General Public License, version 3."},
    {3, "GPL-2", "/usr/share/common-licenses/GPL-2", "GNU General Public License, version 2."},
    {3, "LGPL-2.1", "/usr/share/common-licenses/LGPL-2.1",
     "GNU Lesser General Public License, version 2.1: the usual one for libraries."},
    {2, "Permissive", "", "Licences that ask little more than keeping the copyright notice."},
    {3, "Apache-2.0", "/usr/share/common-licenses/Apache-2.0", "Apache License, version 2.0."},
    {3, "BSD", "/usr/share/common-licenses/BSD", "The BSD licence."},
    {1, "To sort", "", "A folder waiting for files: drop them here from the file manager."},
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qly_make_sample out.qly\n");
        return 2;
    }
    CatalogTree tree;
    std::int32_t last[CatalogTree::MaxLevel + 1] = {}; // the last item added at each level
    for (const Line& line : Sample) {
        TNodeData data = tree.MakeData(line.path.empty() ? 0 : 1, line.path, line.descr);
        const std::int32_t added = tree.AddChild(last[line.level - 1], line.text, std::move(data));
        if (added == 0) {
            std::fprintf(stderr, "qly_make_sample: cannot add %.*s\n", int(line.text.size()), line.text.data());
            return 1;
        }
        last[line.level] = added;
    }
    const CatalogWriteResult written = WriteCatalog(tree, argv[1]);
    if (!written) {
        std::fprintf(stderr, "qly_make_sample: cannot write %s: %s\n", argv[1], written.reason.c_str());
        return 1;
    }
    return 0;
}
