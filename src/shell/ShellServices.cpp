#include "shell/ShellServices.h"

#include "shell/FreedesktopShell.h"

namespace {
ShellServices* g_services = nullptr;
}

ShellServices& Shell()
{
    // Never destroyed: a check's thread may still be in a look-up as the program ends.
    static FreedesktopShell& freedesktop = *new FreedesktopShell;
    return g_services ? *g_services : freedesktop;
}

void SetShell(ShellServices* services) { g_services = services; }

std::string ShownName(const std::string& path)
{
    if (std::optional<std::string> name = Shell().longName(path))
        return *name;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
