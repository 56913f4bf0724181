#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Windows.h"
#include "mainwin/Main.h"

#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
bool g_terminated = false;

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM (a session ending, a kill) closes the main window as its close box
// would, so the options are still written and nothing ends half-way. A modal
// dialog or message box open at that moment (one at start-up included) is
// closed first, or its own event loop would keep the program alive.
void closeOnTerminate()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        g_terminated = true;
        for (int guard = 0; guard < 32; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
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
    if (AsksHelpOrVersion(argc, argv)) {
        QCoreApplication plain(argc, argv);
        plain.setApplicationName(ApplicationTitle());
        plain.setApplicationVersion(QStringLiteral(QLY_VERSION));
        return ParseCommandLine(argc, argv).exitCode;
    }
    TApplication app(argc, argv);
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.run)
        return line.exitCode;
    const std::optional<std::string> file = EnterStartDirectory(line);
    closeOnTerminate();
    CreateWindows(file);
    if (!g_terminated) {
        MainForm->show();
        app.exec();
    }
    DestroyWindows();
    return 0;
}
