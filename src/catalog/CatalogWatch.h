#pragma once
// Follows the open catalog's file: what it was when this copy last read or
// wrote it, whether another program has changed it since (watched, so that
// the window hears of it), and the lock that tells other copies of the
// program that it is open here.
#include "app/OffThread.h"
#include "catalog/FileStamp.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QFileSystemWatcher;
class QLockFile;

// What tells other copies of the program that a catalog is open here: a lock
// by the catalog's full path, and one by the file itself (its device and
// inode), so that each name of the file, a hard link too, finds one of them.
struct CatalogLock {
    CatalogLock();
    ~CatalogLock();
    QString nameKey, fileKey; // the lock files' names; fileKey empty when the file was not there
    std::unique_ptr<QLockFile> byName, byFile; // null where the lock could not be made
};

class CatalogWatch : public QObject {
    Q_OBJECT
public:
    explicit CatalogWatch(QObject* parent = nullptr);
    ~CatalogWatch() override;

    // The locks of a catalog, in the runtime directory: one named by a hash of
    // the catalog's full path (links resolved), one by a hash of the file's
    // device and inode (empty when there is no such file).
    static QString LockFileName(const QString& catalogPath);
    // Where the locks live: the session's runtime directory, else the temporary one.
    static QString RuntimeDirectory();
    static QString FileLockName(const QString& catalogPath);
    // The locks of path for this copy, or nullptr with heldElsewhere set when
    // a copy that is still running holds either. A lock left by a copy that
    // has died is taken over. For the file this copy holds locked already:
    // nullptr, and Follow keeps that lock. holder, when given, gets the
    // process id of the copy that holds it.
    std::unique_ptr<CatalogLock> TakeLock(const QString& path, bool& heldElsewhere, qint64* holder = nullptr);

    // The open catalog is now path, read or written as stamp says; lock (may
    // be null) stays held while it is open.
    void Follow(const QString& path, const FileStamp& stamp, std::unique_ptr<CatalogLock> lock);
    // Saved again under the same name. A save by rename makes a new file: the
    // lock by file follows it.
    void Saved(const FileStamp& stamp);
    // No file any more (a new catalog).
    void Stop();

    QString Path() const { return m_path; }
    // The file as this copy last read or wrote it; empty while none is followed.
    const FileStamp& Stamp() const { return m_stamp; }
    bool Follows(const QString& path) const;
    // now, a stamp of the file (taken off the window thread: it reads the
    // file), is of a file that is no longer what this copy read or wrote.
    bool Differs(const FileStamp& now) const { return now.exists && now != m_stamp; }
    // The file was not what this copy read or wrote when last looked at
    // (after an event of the watcher); no disk is asked.
    bool SeenChanged() const { return Differs(m_told); }
    // While this copy reads or writes a catalog itself, what the watcher
    // sees is not told (calls nest).
    void Hold(bool on);

    // What stamps the file when the watcher stirs, on a worker (a test's may be slow).
    using Stamper = std::function<FileStamp(const std::string& fileName)>;
    void SetStamper(Stamper stamper) { m_stamper = std::move(stamper); }

signals:
    // The file on disk differs from the stamp (once for each new state of it).
    void Changed();
    // The file is gone: deleted or renamed.
    void Removed();

private:
    void rearm();
    bool holds(const QString& path) const;
    void followFile();
    void look();
    void looked(const FileStamp& now);

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_settle;
    QString m_path;
    FileStamp m_stamp;
    FileStamp m_told; // the state of the file last signalled
    std::unique_ptr<CatalogLock> m_lock;
    int m_held = 0;
    // The look on a worker: dropped for a newer one, and for one taken
    // across a read or write of this copy's own.
    LatestOffThread m_look{this, OffThreadPool::Waiting};
    Stamper m_stamper;
};
