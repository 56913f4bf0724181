#include "mainwin/OtherCopies.h"

#include "catalog/CatalogWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QWidget>

#include <cerrno>
#include <csignal>

namespace {
constexpr char FrontRequest[] = "front\n";
// How far a window moves off another's place: about a title bar.
constexpr int PlaceStep = 32;

QString copyFile(qint64 pid, const char* kind)
{
    return CatalogWatch::RuntimeDirectory() + QStringLiteral("/quillery-window-%1.%2").arg(pid).arg(QLatin1String(kind));
}

bool running(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The windows of the other copies that are running, as they last kept them.
QList<QRect> otherPlaces()
{
    QList<QRect> out;
    const qint64 own = QCoreApplication::applicationPid();
    const QDir dir(CatalogWatch::RuntimeDirectory());
    for (const QString& name : dir.entryList({QStringLiteral("quillery-window-*.place")}, QDir::Files)) {
        bool ok = false;
        const qint64 pid = name.section(QLatin1Char('-'), 2).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        if (!ok || pid == own)
            continue;
        if (!running(pid)) {
            QFile::remove(dir.filePath(name)); // left by a copy that died
            continue;
        }
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> v = f.readLine(64).trimmed().split(' ');
        if (v.size() == 4)
            out << QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    }
    return out;
}
} // namespace

QString CopyLine::SocketName(qint64 pid) { return copyFile(pid, "socket"); }
QString CopyLine::PlaceFileName(qint64 pid) { return copyFile(pid, "place"); }

CopyLine::CopyLine(QWidget* window, std::function<void()> placeChanged)
    : QObject(window), m_window(window), m_placeChanged(std::move(placeChanged)), m_server(new QLocalServer(this))
{
    const QString name = SocketName(QCoreApplication::applicationPid());
    // A socket of this process id can only be left by a copy that died.
    QLocalServer::removeServer(name);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(name))
        connect(m_server, &QLocalServer::newConnection, this, &CopyLine::answer);
    // A window dragged or resized sends many events: its place is kept once it rests.
    m_settle.setSingleShot(true);
    m_settle.setInterval(500);
    connect(&m_settle, &QTimer::timeout, this, &CopyLine::keepPlace);
    window->installEventFilter(this);
}

CopyLine::~CopyLine()
{
    m_server->close();
    QFile::remove(PlaceFileName(QCoreApplication::applicationPid()));
}

bool CopyLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            if (m_window->isVisible())
                m_settle.start();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CopyLine::keepPlace()
{
    const QRect r = m_window->geometry();
    // In the runtime directory, which lives in memory: no need to leave the window thread.
    QFile f(PlaceFileName(QCoreApplication::applicationPid()));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("%1 %2 %3 %4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toLatin1());
    if (m_placeChanged)
        m_placeChanged();
}

void CopyLine::PlaceApart()
{
    const QList<QRect> others = otherPlaces();
    if (others.isEmpty())
        return;
    QRect r = m_window->geometry();
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    auto taken = [&](const QRect& at) {
        for (const QRect& o : others)
            if ((o.topLeft() - at.topLeft()).manhattanLength() < PlaceStep / 2)
                return true;
        return false;
    };
    // Down the screen a step at a time, and back to its top left corner once off it.
    for (int tries = 0; tries < 64 && taken(r); ++tries) {
        r.translate(PlaceStep, PlaceStep);
        if (room.isValid() && (r.right() > room.right() || r.bottom() > room.bottom()))
            r.moveTopLeft(room.topLeft() + QPoint(PlaceStep * (tries % 4), 0));
    }
    m_window->setGeometry(r);
}

bool CopyLine::BringForward(qint64 pid)
{
    if (!running(pid))
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketName(pid));
    // A local connection is made at once, or not at all.
    if (!socket.waitForConnected(50))
        return false;
    socket.write(FrontRequest);
    const bool sent = socket.waitForBytesWritten(50);
    socket.disconnectFromServer();
    return sent;
}

void CopyLine::answer()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        // The asker may be gone before its line is read: it is read all the same.
        auto serve = [this, peer] {
            if (peer->canReadLine() && peer->readLine(64) == FrontRequest)
                front();
        };
        connect(peer, &QLocalSocket::readyRead, this, serve);
        connect(peer, &QLocalSocket::disconnected, this, [peer, serve] {
            serve();
            peer->deleteLater();
        });
    }
}

void CopyLine::front()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
