#include "app/Application.h"
#include "app/Windows.h"
#include "mainwin/Main.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM (a session ending, a kill) closes the main window as its close box
// would, so the options are still written and nothing ends half-way.
void closeOnTerminate()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        if (MainForm)
            MainForm->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    closeOnTerminate();
    CreateWindows();
    MainForm->show();
    app.exec();
    DestroyWindows();
    return 0;
}
