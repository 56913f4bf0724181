#include "catalog/Recovery.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/CatalogSnapshot.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Document.h"
#include "catalog/FileStamp.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "app/DateText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace {
DocumentRecovery* g_instance = nullptr;

// Quiet for this long after the last change, but never more than MaxWaitMs
// behind the first change not yet in a copy.
constexpr int QuietMs = 3000;
constexpr int MaxWaitMs = 30000;
// A slice of the copy holds the window thread this long at most.
constexpr qint64 SliceMs = 2;
constexpr std::int32_t ItemsPerCheck = 256;
constexpr qint64 KeepDays = 30;

const QString CopySuffix = QStringLiteral(".qly");
const QString InfoSuffix = QStringLiteral(".info");
const QString LockSuffix = QStringLiteral(".lock");

QByteArray field(const char* name, const QByteArray& value)
{
    return QByteArray(name) + '=' + value.toPercentEncoding() + '\n';
}

ReplaceResult writeBytes(const QString& path, const QByteArray& bytes)
{
    return SafeReplace(
        PathBytes(path), [&bytes](ReplaceSink& out) { return out.write(bytes.constData(), std::size_t(bytes.size())); },
        ReplacePolicy{});
}

// The description first: a kill between the two leaves it alone, which the
// next start removes as it describes nothing, and never a copy without one.
ReplaceResult writeCopy(const QString& info, const QByteArray& side, const std::function<ReplaceResult()>& copy)
{
    const ReplaceResult described = writeBytes(info, side);
    return described.ok() ? copy() : described;
}

// What the catalog file was: which file, and what it held. Its time is left
// out, as a file only touched, or put back as it was, holds nothing new.
QByteArray stampField(const FileStamp& stamp)
{
    if (!stamp.exists)
        return {};
    return QByteArray::number(qulonglong(stamp.inode)) + ' ' + QByteArray::number(qulonglong(stamp.size)) + ' ' +
           QByteArray::number(qulonglong(stamp.checksum), 16);
}

// The catalog's name as Save would use it, made absolute against the working directory.
QByteArray fullPath(const std::string& name)
{
    return QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(PathString(name))));
}
} // namespace

struct DocumentRecovery::Found {
    QString key;
    QByteArray catalog;   // the name the document had
    QByteArray path;      // its full path; empty for an untitled catalog
    QByteArray directory; // the working directory of that run
    QByteArray base;      // the catalog file as that run last read or saved it
    QDateTime time;
    bool described = false;    // its description is there
    bool changedSince = false; // the catalog file is no longer what the changes were made to
    std::unique_ptr<QLockFile> lock;
};

DocumentRecovery::DocumentRecovery(CatalogTree& tree, QObject* parent) : QObject(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("Recovery"));
    g_instance = this;
    m_runId = QStringLiteral("untitled-%1-%2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(QDateTime::currentMSecsSinceEpoch(), 0, 16);
    m_pool.setMaxThreadCount(1);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setTimerType(Qt::PreciseTimer); // so that benchmarks know when a copy starts
    connect(m_debounce, &QTimer::timeout, this, [this] { startSnapshot(); });
    m_slicer = new QTimer(this);
    m_slicer->setInterval(0);
    connect(m_slicer, &QTimer::timeout, this, [this] { takeSlices(); });
}

DocumentRecovery::~DocumentRecovery()
{
    // The copy stays when the program ends without a normal Exit.
    cancelWork();
    if (g_instance == this)
        g_instance = nullptr;
}

DocumentRecovery* DocumentRecovery::instance() { return g_instance; }

QString DocumentRecovery::directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery");
}

QString DocumentRecovery::copyPath() const
{
    return m_key.isEmpty() ? QString() : directory() + QLatin1Char('/') + m_key + CopySuffix;
}

void DocumentRecovery::catalogChanged()
{
    ++m_generation;
    if (!m_firstChange.isValid())
        m_firstChange.start();
    // A copy half taken no longer matches the tree.
    if (m_snapshot) {
        m_slicer->stop();
        m_snapshot.reset();
    }
    schedule();
}

void DocumentRecovery::schedule()
{
    if (m_writing)
        return; // finished() schedules again
    const qint64 left = MaxWaitMs - (m_firstChange.isValid() ? m_firstChange.elapsed() : 0);
    // Never more often than a copy costs, so that copying cannot take all the time.
    const qint64 wait = std::max(std::min<qint64>(QuietMs, std::max<qint64>(left, 0)), m_lastWriteMs);
    m_debounce->start(int(std::min<qint64>(wait, MaxWaitMs)));
}

void DocumentRecovery::startSnapshot()
{
    if (!Modified || m_writing || m_generation == m_written)
        return;
    m_snapshot = std::make_shared<CatalogSnapshot>();
    m_snapshotGeneration = m_generation;
    m_snapshotTime = QDateTime::currentDateTimeUtc();
    m_slicer->start();
    takeSlices();
}

void DocumentRecovery::takeSlices()
{
    if (!m_snapshot) {
        m_slicer->stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    try {
        while (!m_snapshot->takeSlice(m_tree, ItemsPerCheck))
            if (t.elapsed() >= SliceMs)
                return;
    } catch (const OutlineError&) {
        // The tree changed under the copy without a word: take it again later.
        m_slicer->stop();
        m_snapshot.reset();
        schedule();
        return;
    }
    m_slicer->stop();
    startWrite();
}

void DocumentRecovery::startWrite()
{
    QString failure;
    if (!ensureKey(failure)) {
        m_snapshot.reset();
        finished(m_snapshotGeneration, failure, 0);
        return;
    }
    const std::shared_ptr<CatalogSnapshot> snapshot = std::move(m_snapshot);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const std::string copy = PathBytes(copyPath());
    const QString info = infoPath();
    const QByteArray side = sideFile();
    const std::uint64_t generation = m_snapshotGeneration;
    m_writing = true;
    QPointer<DocumentRecovery> self(this);
    m_pool.start([=] {
        QElapsedTimer t;
        t.start();
        const ReplaceResult result = writeCopy(info, side, [&] { return snapshot->write(copy, cancel.get()); });
        const qint64 ms = t.elapsed();
        QMetaObject::invokeMethod(self.data(), [self, cancel, generation, reason = result.reason, ok = result.ok(), ms] {
            // A write cancelled meanwhile is no longer this copy's.
            if (self && self->m_cancel == cancel)
                self->finished(generation, ok ? QString() : CoreText(reason), ms);
        }, Qt::QueuedConnection);
    });
}

void DocumentRecovery::finished(std::uint64_t generation, const QString& failure, qint64 ms)
{
    m_writing = false;
    m_cancel.reset();
    m_lastWriteMs = ms;
    m_failure = failure;
    if (failure.isEmpty()) {
        m_written = generation;
        m_copyOnDisk = true;
        m_failureTold = false;
        if (generation == m_generation)
            m_firstChange.invalidate();
    } else if (!m_failureTold) {
        // Tried again with every schedule; told once, not every few seconds.
        m_failureTold = true;
        emit failureToTell(tr("The recovery copy of %1 cannot be written: %2. Save the catalog to keep the changes.")
                               .arg(ToQString(CurrentFile), failure));
    }
    emit copyWritten(failure.isEmpty());
    if (Modified && m_generation != m_written)
        schedule();
}

void DocumentRecovery::cancelWork()
{
    m_debounce->stop();
    m_slicer->stop();
    m_snapshot.reset();
    if (m_cancel)
        m_cancel->store(true);
    // A cancelled write stops at its next block.
    m_pool.waitForDone();
    m_writing = false;
    m_cancel.reset();
}

bool DocumentRecovery::waitIdle(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (m_debounce->isActive() || m_slicer->isActive() || m_writing) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_pool.waitForDone(5);
    }
    return true;
}

void DocumentRecovery::discard()
{
    ++m_generation;
    cancelWork();
    m_firstChange.invalidate();
    if (!m_key.isEmpty())
        removeFiles(m_key);
    m_lock.reset(); // unlocking removes the lock file
    m_key.clear();
    m_written = m_generation;
    m_copyOnDisk = false;
    m_failure.clear();
    m_failureTold = false;
}

bool DocumentRecovery::writeNow()
{
    if (!Modified)
        return true;
    if (m_writing && m_snapshotGeneration == m_generation) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    }
    if (m_written == m_generation && !m_writing)
        return true;
    cancelWork();
    QString failure;
    if (ensureKey(failure)) {
        m_snapshotTime = QDateTime::currentDateTimeUtc();
        const ReplaceResult result =
            writeCopy(infoPath(), sideFile(), [this] { return WriteCatalog(m_tree, PathBytes(copyPath())); });
        if (result.ok()) {
            m_written = m_generation;
            m_copyOnDisk = true;
            m_failure.clear();
            return true;
        }
        failure = CoreText(result.reason);
    }
    m_failure = failure;
    return false;
}

QString DocumentRecovery::lostText() const
{
    const QString name = ToQString(CurrentFile);
    return m_copyOnDisk
               ? tr("The recovery copy of %1 cannot be brought up to date: %2. The changes since its last copy are lost.")
                     .arg(name, m_failure)
               : tr("The recovery copy of %1 cannot be written: %2. Its unsaved changes are lost.").arg(name, m_failure);
}

bool DocumentRecovery::ensureKey(QString& failure)
{
    if (!m_key.isEmpty())
        return true;
    std::error_code made;
    std::filesystem::create_directories(PathBytes(directory()), made);
    if (made) {
        failure = QString::fromLocal8Bit(made.message());
        return false;
    }
    QString key = m_runId;
    if (CurrentFile != UntitledName)
        key = QString::fromLatin1(QCryptographicHash::hash(fullPath(CurrentFile), QCryptographicHash::Sha256).toHex().left(32));
    for (const QString& candidate : {key, key + QLatin1Char('-') + m_runId}) {
        auto lock = std::make_unique<QLockFile>(directory() + QLatin1Char('/') + candidate + LockSuffix);
        lock->setStaleLockTime(0); // only a dead owner's lock is stale
        // The same catalog open in another running copy keeps a copy of its own.
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_key = candidate;
            return true;
        }
        failure = lock->error() == QLockFile::PermissionError ? QString::fromLocal8Bit(std::strerror(EACCES))
                                                              : tr("its lock file cannot be made");
    }
    return false;
}

QString DocumentRecovery::infoPath() const
{
    return directory() + QLatin1Char('/') + m_key + InfoSuffix;
}

QByteArray DocumentRecovery::sideFile() const
{
    const bool untitled = CurrentFile == UntitledName;
    return field("catalog", QByteArray::fromStdString(CurrentFile)) +
           field("path", untitled ? QByteArray() : fullPath(CurrentFile)) +
           field("directory", QFile::encodeName(QDir::currentPath())) +
           field("time", m_snapshotTime.toString(Qt::ISODateWithMs).toLatin1()) +
           field("base", untitled || !MainForm ? QByteArray() : stampField(MainForm->Watch->Stamp()));
}

void DocumentRecovery::removeFiles(const QString& key)
{
    // The copy first: a kill between the two leaves a description of nothing.
    QDir d(directory());
    d.remove(key + CopySuffix);
    d.remove(key + InfoSuffix);
}

bool DocumentRecovery::offerAtStartup()
{
    QDir d(directory());
    // A copy killed at its rename left its temporary: never a copy of its own.
    RemoveStaleTemporaries(PathBytes(d.filePath(QStringLiteral("any") + CopySuffix)));
    std::vector<Found> found;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& name : d.entryList({QLatin1Char('*') + CopySuffix}, QDir::Files)) {
        Found f;
        f.key = name.chopped(CopySuffix.size());
        f.lock = std::make_unique<QLockFile>(d.filePath(f.key + LockSuffix));
        f.lock->setStaleLockTime(0);
        // Still held: the copy of a program that is running.
        if (!f.lock->tryLock(0))
            continue;
        // When its changes were taken, as the description tells, but never
        // later than the copy itself: a kill between writing the two leaves
        // the next description beside the copy before.
        f.time = QFileInfo(d.filePath(name)).lastModified().toUTC();
        QFile info(d.filePath(f.key + InfoSuffix));
        f.described = info.open(QIODevice::ReadOnly);
        if (f.described) {
            for (const QByteArray& line : info.readAll().split('\n')) {
                const qsizetype eq = line.indexOf('=');
                const QByteArray key = line.left(eq), value = QByteArray::fromPercentEncoding(line.mid(eq + 1));
                if (key == "catalog")
                    f.catalog = value;
                else if (key == "path")
                    f.path = value;
                else if (key == "directory")
                    f.directory = value;
                else if (key == "base")
                    f.base = value;
                else if (const QDateTime t = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
                         key == "time" && t.isValid())
                    f.time = std::min(f.time, t);
            }
        }
        // Without a description the copy is still offered, as a new catalog.
        const bool catalogThere = !f.path.isEmpty() && QFileInfo(QFile::decodeName(f.path)).exists();
        if (catalogThere) {
            // Told from what the copy recorded, not from the file's time: a
            // save elsewhere changes what the file holds, a touch or a file
            // put back as it was does not. Either way the copy is offered.
            f.changedSince = f.base.isEmpty() || stampField(StampFile(f.path.toStdString())) != f.base;
        } else if (f.time.daysTo(now) > KeepDays) {
            removeFiles(f.key);
            continue;
        }
        found.push_back(std::move(f));
    }
    // A description without its copy (a kill before the first copy was named,
    // or while both were removed) describes nothing; a lock alone is of a run
    // killed before it wrote either.
    for (const QString& name : d.entryList({QLatin1Char('*') + InfoSuffix, QLatin1Char('*') + LockSuffix}, QDir::Files)) {
        const QString key = name.section(QLatin1Char('.'), 0, -2);
        if (d.exists(key + CopySuffix))
            continue;
        QLockFile stale(d.filePath(key + LockSuffix));
        stale.setStaleLockTime(0);
        if (stale.tryLock(0))
            d.remove(key + InfoSuffix); // the lock goes when stale lets it go
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.time > b.time; });

    for (Found& f : found) {
        const QString name = PathString(f.catalog.toStdString());
        const QString when = DateTimeText(f.time);
        const QString text =
            !f.described
                ? tr("Quillery was not closed normally. Recover unsaved changes from %1? The name of their catalog "
                     "was not kept: they open as a new catalog.")
                      .arg(when)
            : f.changedSince
                ? tr("Quillery was not closed normally. Recover the unsaved changes to %1 from %2? %1 has been "
                     "changed since then.")
                      .arg(name, when)
                : tr("Quillery was not closed normally. Recover the unsaved changes to %1 from %2?").arg(name, when);
        // No throws the copy away, so Esc and the close box must not answer
        // it: they cancel, and every copy waits for the next start.
        const MsgAnswer answer =
            ShowMessage(text, tr("Confirm"), MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
        if (answer == MsgAnswer::Yes && recover(f))
            return true;
        if (answer == MsgAnswer::No)
            removeFiles(f.key);
        // Cancelled, or nobody answered (the session is ending): every copy stays.
        if (answer == MsgAnswer::Cancel)
            return false;
    }
    return false;
}

bool DocumentRecovery::recover(Found& f)
{
    // Started elsewhere, a bare name would name another file.
    const bool untitled = f.path.isEmpty();
    std::string name = untitled ? std::string(UntitledName) : f.catalog.toStdString();
    if (!untitled && f.directory != QFile::encodeName(QDir::currentPath()))
        name = f.path.toStdString();
    const QString copy = directory() + QLatin1Char('/') + f.key + CopySuffix;
    if (!MainForm->LoadCatalog(name, PathBytes(copy),
                               untitled ? TMainForm::LoadKind::RecoverUntitled : TMainForm::LoadKind::Recover))
        return false;

    // This run keeps the copy on from here.
    m_key = f.key;
    m_lock = std::move(f.lock);
    m_copyOnDisk = true;
    MainForm->MarkUnsaved();
    m_written = m_generation;
    m_debounce->stop();
    m_firstChange.invalidate();
    return true;
}
