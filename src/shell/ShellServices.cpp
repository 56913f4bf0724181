#include "shell/ShellServices.h"

#include "shell/FreedesktopShell.h"

namespace {
ShellServices* g_services = nullptr;
}

ShellServices& Shell()
{
    static FreedesktopShell freedesktop;
    return g_services ? *g_services : freedesktop;
}

void SetShell(ShellServices* services) { g_services = services; }
