#include "catalog/Recovery.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/CatalogSnapshot.h"
#include "catalog/Document.h"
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
    QDateTime time;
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
    if (!ensureKey()) {
        m_snapshot.reset();
        return;
    }
    const std::shared_ptr<CatalogSnapshot> snapshot = std::move(m_snapshot);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const std::string copy = PathBytes(copyPath());
    const QString info = directory() + QLatin1Char('/') + m_key + InfoSuffix;
    const QByteArray side = sideFile();
    const std::uint64_t generation = m_snapshotGeneration;
    m_writing = true;
    QPointer<DocumentRecovery> self(this);
    m_pool.start([=] {
        QElapsedTimer t;
        t.start();
        bool ok = snapshot->write(copy, cancel.get()).ok() && !cancel->load() && writeBytes(info, side).ok();
        const qint64 ms = t.elapsed();
        QMetaObject::invokeMethod(self.data(), [self, cancel, generation, ok, ms] {
            // A write cancelled meanwhile is no longer this copy's.
            if (self && self->m_cancel == cancel)
                self->finished(generation, ok, ms);
        }, Qt::QueuedConnection);
    });
}

void DocumentRecovery::finished(std::uint64_t generation, bool ok, qint64 ms)
{
    m_writing = false;
    m_cancel.reset();
    m_lastWriteMs = ms;
    if (ok) {
        m_written = generation;
        if (generation == m_generation)
            m_firstChange.invalidate();
    }
    emit copyWritten(ok);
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
    if (!ensureKey())
        return false;
    m_snapshotTime = QDateTime::currentDateTimeUtc();
    const bool ok = WriteCatalog(m_tree, PathBytes(copyPath())).ok() &&
                    writeBytes(directory() + QLatin1Char('/') + m_key + InfoSuffix, sideFile()).ok();
    if (ok)
        m_written = m_generation;
    return ok;
}

bool DocumentRecovery::ensureKey()
{
    if (!m_key.isEmpty())
        return true;
    if (!QDir().mkpath(directory()))
        return false;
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
    }
    return false;
}

QByteArray DocumentRecovery::sideFile() const
{
    const bool untitled = CurrentFile == UntitledName;
    return field("catalog", QByteArray::fromStdString(CurrentFile)) +
           field("path", untitled ? QByteArray() : fullPath(CurrentFile)) +
           field("directory", QFile::encodeName(QDir::currentPath())) +
           field("time", m_snapshotTime.toString(Qt::ISODateWithMs).toLatin1());
}

void DocumentRecovery::removeFiles(const QString& key)
{
    QDir d(directory());
    d.remove(key + CopySuffix);
    d.remove(key + InfoSuffix);
}

bool DocumentRecovery::offerAtStartup()
{
    const QDir d(directory());
    std::vector<Found> found;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& name : d.entryList({QLatin1Char('*') + InfoSuffix}, QDir::Files)) {
        Found f;
        f.key = name.chopped(InfoSuffix.size());
        f.lock = std::make_unique<QLockFile>(d.filePath(f.key + LockSuffix));
        f.lock->setStaleLockTime(0);
        // Still held: the copy of a program that is running.
        if (!f.lock->tryLock(0))
            continue;
        QFile info(d.filePath(name));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            const QByteArray key = line.left(eq), value = QByteArray::fromPercentEncoding(line.mid(eq + 1));
            if (key == "catalog")
                f.catalog = value;
            else if (key == "path")
                f.path = value;
            else if (key == "directory")
                f.directory = value;
            else if (key == "time")
                f.time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
        }
        const QFileInfo copy(d.filePath(f.key + CopySuffix));
        if (!copy.isFile() || !f.time.isValid()) {
            removeFiles(f.key);
            continue;
        }
        const QFileInfo catalog(QFile::decodeName(f.path));
        if (!f.path.isEmpty() && catalog.exists()) {
            // Saved since, by this program or another: the copy is out of date.
            if (catalog.lastModified() >= f.time) {
                removeFiles(f.key);
                continue;
            }
        } else if (f.time.daysTo(now) > KeepDays) {
            removeFiles(f.key);
            continue;
        }
        found.push_back(std::move(f));
    }
    // A run killed before its first side file leaves only its lock.
    for (const QString& name : d.entryList({QLatin1Char('*') + LockSuffix}, QDir::Files)) {
        const QString key = name.chopped(LockSuffix.size());
        if (!d.exists(key + InfoSuffix)) {
            QLockFile stale(d.filePath(name));
            stale.setStaleLockTime(0);
            stale.tryLock(0); // taken from a dead owner, then let go: gone
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.time > b.time; });

    for (Found& f : found) {
        const QString name = PathString(f.catalog.toStdString());
        const MsgAnswer answer =
            ShowMessage(tr("Quillery was not closed normally. Recover the unsaved changes to %1 from %2?")
                            .arg(name, DateTimeText(f.time)),
                        tr("Confirm"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes);
        if (answer == MsgAnswer::Yes && recover(f))
            return true;
        if (answer == MsgAnswer::No)
            removeFiles(f.key);
        // Nobody answered (the session is ending): every copy stays.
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
    MainForm->MarkUnsaved();
    m_written = m_generation;
    m_debounce->stop();
    m_firstChange.invalidate();
    return true;
}
