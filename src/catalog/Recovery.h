#pragma once
// The recovery copy of a catalog with unsaved changes, so that a crash, a
// kill or the end of a session loses none of them.
//
// A few seconds after the last change the tree is copied a slice at a time
// between the window's events and written on a thread of its own to
// <state directory>/recovery: <key>.info, which catalog it is, the working
// directory, when, and the catalog file as this run last read or saved it;
// then <key>.qly, the catalog as a save would write it. The description goes
// first, so that a kill at any moment leaves no copy without one; a copy
// left without one all the same (by an earlier version) is still offered, as
// a new catalog. The key is a hash of the catalog's full path (an untitled
// catalog: an id of this run). A lock file beside them says that a running
// copy of the program owns them; a dead one leaves a stale lock that the next
// start takes over.
//
// A copy is offered while its changes may be unsaved: whether the catalog
// changed since is told from what the copy recorded of it, never from the
// file's time, and only the user's No removes it.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>

class CatalogSnapshot;
class CatalogTree;
class QLockFile;
class QTimer;

class DocumentRecovery : public QObject {
    Q_OBJECT
public:
    DocumentRecovery(CatalogTree& tree, QObject* parent);
    ~DocumentRecovery() override;
    // The one of this run, or nullptr.
    static DocumentRecovery* instance();
    static QString directory();

    // The catalog changed: the copy follows a few seconds after the last change.
    void catalogChanged();
    // The changes were saved or given up (Save, New, Open, Exit): no copy is kept.
    void discard();
    // Brings the copy up to date at once, on this thread (the session ends).
    // True when it is, or nothing is unsaved; otherwise lostText() says what is lost.
    bool writeNow();
    // After a failed writeNow: which changes are lost and why, for the end of a run.
    QString lostText() const;

    // At start-up: asks about each copy that a run which did not end normally
    // left behind, newest first, and opens the one the user takes. True when
    // one was recovered. Removes copies that are obsolete.
    bool offerAtStartup();

    // The copy of the open catalog and its side file; empty while none is kept.
    QString copyPath() const;
    // How long the last copy took to write, in milliseconds.
    qint64 lastWriteMs() const { return m_lastWriteMs; }
    // Waits (for tests and benchmarks) until no copy is being taken or written.
    bool waitIdle(int timeoutMs);

signals:
    // A copy has been written (ok) or failed.
    void copyWritten(bool ok);
    // A copy could not be written: once, until one is written again.
    void failureToTell(const QString& text);

private:
    struct Found;
    void schedule();
    void startSnapshot();
    void takeSlices();
    void startWrite();
    void finished(std::uint64_t generation, const QString& failure, qint64 ms);
    void cancelWork();
    bool ensureKey(QString& failure);
    QByteArray sideFile() const;
    QString infoPath() const;
    void removeFiles(const QString& key);
    bool recover(Found& found);

    CatalogTree& m_tree;
    QString m_runId;
    QString m_key; // of the copy this run keeps, empty while none
    std::unique_ptr<QLockFile> m_lock;
    QTimer* m_debounce = nullptr;
    QTimer* m_slicer = nullptr;
    QElapsedTimer m_firstChange; // of the changes not yet in a copy
    std::uint64_t m_generation = 0; // counts the changes
    std::uint64_t m_written = 0;    // the generation the copy on disk holds
    std::uint64_t m_snapshotGeneration = 0;
    std::shared_ptr<CatalogSnapshot> m_snapshot;
    QDateTime m_snapshotTime;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_writing = false;
    bool m_copyOnDisk = false; // a copy of some of the unsaved changes
    QString m_failure;         // why the last copy failed; empty when it was written
    bool m_failureTold = false;
    qint64 m_lastWriteMs = 0;
    QThreadPool m_pool;
};
