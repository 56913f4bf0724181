#include "catalog/CatalogWatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QStandardPaths>

namespace {
std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// One spelling for every name of a file: links resolved where the file exists.
QString fullPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

CatalogWatch::CatalogWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_stamper(StampFile)
{
    // A writer that writes in place sends many events; the file is looked
    // at once it has been quiet for a moment.
    m_settle.setSingleShot(true);
    m_settle.setInterval(250);
    connect(&m_settle, &QTimer::timeout, this, &CatalogWatch::look);
    auto touched = [this] {
        rearm();
        if (!m_held)
            m_settle.start();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, touched);
    // A file replaced by a rename is a new file: the watch on the old one
    // ends, and the directory tells when the new one is there.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, touched);
}

CatalogWatch::~CatalogWatch() = default;

QString CatalogWatch::LockFileName(const QString& catalogPath)
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(fullPath(catalogPath)), QCryptographicHash::Sha256);
    // Without a session's runtime directory Qt warns at every call and picks one in the temporary directory.
    QString dir = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? QString() : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/quillery-") + QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".lock");
}

std::unique_ptr<QLockFile> CatalogWatch::TakeLock(const QString& path, bool& heldElsewhere)
{
    heldElsewhere = false;
    const QString name = LockFileName(path);
    if (m_lock && m_lock->fileName() == name)
        return nullptr; // kept by Follow
    auto lock = std::make_unique<QLockFile>(name);
    // A copy may keep a catalog open for days: only a dead holder makes a lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    heldElsewhere = lock->error() == QLockFile::LockFailedError;
    return nullptr; // a runtime directory that cannot be written only costs the warning
}

void CatalogWatch::Follow(const QString& path, const FileStamp& stamp, std::unique_ptr<QLockFile> lock)
{
    m_path = fullPath(path);
    m_stamp = stamp;
    m_told = stamp;
    m_look.Drop();
    if (lock || !m_lock || m_lock->fileName() != LockFileName(path))
        m_lock = std::move(lock);
    rearm();
}

void CatalogWatch::Saved(const FileStamp& stamp)
{
    m_stamp = stamp;
    m_told = stamp;
    m_look.Drop();
    rearm();
}

void CatalogWatch::Stop()
{
    m_path.clear();
    m_stamp = {};
    m_told = {};
    m_lock.reset();
    m_settle.stop();
    m_look.Drop();
    rearm();
}

bool CatalogWatch::Follows(const QString& path) const { return !m_path.isEmpty() && fullPath(path) == m_path; }

void CatalogWatch::Hold(bool on)
{
    m_held += on ? 1 : -1;
    if (on) {
        m_settle.stop();
        m_look.Drop(); // a look under way may see this copy's own write half done
    }
    else if (m_held == 0 && !m_path.isEmpty())
        m_settle.start(); // whatever happened meanwhile is looked at now

}

void CatalogWatch::rearm()
{
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    QStringList wanted;
    if (!m_path.isEmpty()) {
        wanted << QFileInfo(m_path).absolutePath();
        if (QFileInfo::exists(m_path))
            wanted << m_path;
    }
    for (const QString& w : watched)
        if (!wanted.contains(w))
            m_watcher->removePath(w);
    for (const QString& w : wanted)
        if (!watched.contains(w))
            m_watcher->addPath(w);
}

// The stamp reads the file, which on a slow disk may take long: on a worker.
void CatalogWatch::look()
{
    if (m_path.isEmpty() || m_held)
        return;
    m_look.Start([stamper = m_stamper, file = bytes(m_path)](const CancelToken&) { return stamper(file); },
                 [this](const FileStamp& now) { looked(now); });
}

void CatalogWatch::looked(const FileStamp& now)
{
    if (m_path.isEmpty() || m_held)
        return;
    if (now == m_told)
        return;
    m_told = now;
    if (!now.exists)
        emit Removed();
    else if (now != m_stamp)
        emit Changed();
}
