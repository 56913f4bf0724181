#include "catalog/CatalogWatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>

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

QString CatalogWatch::RuntimeDirectory()
{
    // Without a session's runtime directory Qt warns at every call and picks one in the temporary directory.
    QString dir = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? QString() : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

namespace {
QString lockNamed(const QByteArray& key)
{
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return CatalogWatch::RuntimeDirectory() + QStringLiteral("/quillery-") + QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".lock");
}

// The lock, or null: held by a running copy (heldElsewhere set, and its
// process in holder), or not to be made (a runtime directory that cannot be
// written only costs the warning).
std::unique_ptr<QLockFile> tryLock(const QString& name, bool& heldElsewhere, qint64* holder = nullptr)
{
    auto lock = std::make_unique<QLockFile>(name);
    // A copy may keep a catalog open for days: only a dead holder makes a lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        heldElsewhere = true;
        qint64 pid = 0;
        if (holder && lock->getLockInfo(&pid, nullptr, nullptr))
            *holder = pid;
    }
    return nullptr;
}
} // namespace

CatalogLock::CatalogLock() = default;
CatalogLock::~CatalogLock() = default;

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
    return lockNamed(QFile::encodeName(fullPath(catalogPath)));
}

QString CatalogWatch::FileLockName(const QString& catalogPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(catalogPath).constData(), &st) != 0)
        return {};
    return lockNamed("file " + QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)));
}

bool CatalogWatch::holds(const QString& path) const
{
    if (!m_lock)
        return false;
    const QString fileKey = FileLockName(path);
    return m_lock->nameKey == LockFileName(path) || (!fileKey.isEmpty() && m_lock->fileKey == fileKey);
}

std::unique_ptr<CatalogLock> CatalogWatch::TakeLock(const QString& path, bool& heldElsewhere, qint64* holder)
{
    heldElsewhere = false;
    if (holds(path))
        return nullptr; // kept by Follow
    auto lock = std::make_unique<CatalogLock>();
    lock->nameKey = LockFileName(path);
    lock->fileKey = FileLockName(path);
    lock->byName = tryLock(lock->nameKey, heldElsewhere, holder);
    if (!lock->fileKey.isEmpty())
        lock->byFile = tryLock(lock->fileKey, heldElsewhere, holder);
    return heldElsewhere ? nullptr : std::move(lock);
}

void CatalogWatch::Follow(const QString& path, const FileStamp& stamp, std::unique_ptr<CatalogLock> lock)
{
    if (lock || !holds(path))
        m_lock = std::move(lock);
    m_path = fullPath(path);
    m_stamp = stamp;
    m_told = stamp;
    m_look.Drop();
    followFile();
    rearm();
}

// The file under the catalog's name may be a new one (saved by rename, or
// replaced by another program): its lock is taken, unless a running copy has it.
void CatalogWatch::followFile()
{
    if (!m_lock)
        return;
    const QString key = FileLockName(m_path);
    if (key.isEmpty() || key == m_lock->fileKey)
        return;
    bool elsewhere = false;
    if (std::unique_ptr<QLockFile> fresh = tryLock(key, elsewhere)) {
        m_lock->byFile = std::move(fresh);
        m_lock->fileKey = key;
    }
}

void CatalogWatch::Saved(const FileStamp& stamp)
{
    m_stamp = stamp;
    m_told = stamp;
    m_look.Drop();
    followFile();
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
