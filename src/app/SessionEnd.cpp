#include "app/SessionEnd.h"

#include "catalog/Recovery.h"
#include "mainwin/Main.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
bool g_ending = false;
bool g_lost = false;

void onSignal(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// A modal dialog or box runs an event loop of its own, which would keep the
// program alive: each is closed, innermost first.
void closeModals()
{
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        modal->hide();
    }
}

// Nobody is there to read a box: what is lost goes to stderr, and to the exit status.
void keepChanges()
{
    g_ending = true;
    DocumentRecovery* recovery = DocumentRecovery::instance();
    if (!recovery || recovery->writeNow())
        return;
    g_lost = true;
    std::fprintf(stderr, "quillery: %s\n", recovery->lostText().toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

bool SessionEnding() { return g_ending; }

int SessionExitStatus() { return g_lost ? 1 : 0; }

void EndSession()
{
    if (!g_ending)
        keepChanges();
    closeModals();
    if (MainForm)
        MainForm->close();
}

void EndOnSignalsAndLogout()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        EndSession();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);

    // The session manager may kill the program once this returns, so the
    // recovery copy is written here; the windows close from the event loop.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager& manager) {
        Q_UNUSED(manager);
        if (!g_ending)
            keepChanges();
        QTimer::singleShot(0, qApp, [] { EndSession(); });
    });
}
