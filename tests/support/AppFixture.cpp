#include "support/AppFixture.h"

#include "support/OptionsBytes.h"
#include "mainwin/Windows.h"
#include "catalog/QtText.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"
#include "catalog/DirectoryListing.h"
#include "settings/RecentList.h"
#include "settings/UserState.h"
#include "shell/FileCheck.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The user's state lives under the home directory (in Qt's test mode too):
// one of this test program's own, so that neither the user's nor another
// test program's state shows. A home a test set itself is left alone.
void privateHome()
{
    static QTemporaryDir home;
    const passwd* user = ::getpwuid(::getuid());
    const QByteArray now = qgetenv("HOME");
    if (!now.isEmpty() && (!user || now != QByteArray(user->pw_dir)))
        return;
    if (!home.isValid())
        qFatal("no temporary home");
    qputenv("HOME", QFile::encodeName(home.path()));
    // The locks and the windows' places of other test programs running at the same time stay theirs.
    static QTemporaryDir runtime;
    if (!runtime.isValid())
        qFatal("no temporary runtime directory");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}
} // namespace

AppFixture::AppFixture(bool writeOptions, std::function<void(const QString& dir)> prepare, const StartAs& start)
{
    privateHome();
    if (!start.keepState)
        QDir(PathString(StateDirectory())).removeRecursively();
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    if (writeOptions) {
        // Reopen on, no program, a double-click shows properties, no last catalog.
        writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, ""));
    }
    // Recovery copies left by an earlier case would be offered at start-up.
    if (!start.keepRecovery)
        QDir(DocumentRecovery::directory()).removeRecursively();
    SetShell(&shell);
    MsgBoxScript::setScripted(true);
    MsgBoxScript::clear();
    // After the clearing, so that it may queue answers for start-up.
    if (prepare)
        prepare(m_dir.path());
    CreateWindows(start.file ? std::optional<std::string>(absolutePath(*start.file, CurrentDirectory())) : std::nullopt);
    MainForm->show();
}

AppFixture::~AppFixture()
{
    // The checks' threads ask the fake shell, which goes with this fixture, and
    // the window does not wait for them: they end first. A test that holds a
    // look-up lets it go before it ends.
    if (MainForm)
        for (FileCheck* check : MainForm->findChildren<FileCheck*>()) {
            check->cancel();
            if (!check->settle(std::chrono::seconds(30)))
                qFatal("A file check's thread is still in a look-up of the fake shell");
        }
    DestroyWindows();
    SetShell(nullptr);
    MsgBoxScript::clear();
    QDir::setCurrent(m_oldCwd);
}

QAction* AppFixture::action(const char* name) { return MainForm->action(name); }

namespace {
// A menu that holds a and cannot be opened: disabled itself, or its title is,
// or a menu above it is. The tree's pop-up menus open on their own.
bool blockedByMenu(const QAction* a)
{
    for (QObject* w : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(w))
            if (menu != MainForm->FolderPopup && menu != MainForm->FilePopup
                && (!menu->isEnabled() || !menu->menuAction()->isEnabled() || blockedByMenu(menu->menuAction())))
                return true;
    return false;
}
} // namespace

bool AppFixture::enabled(const char* name)
{
    QAction* a = action(name);
    // A misspelt name must not pass for a disabled command.
    if (!a) {
        QTest::qFail(qPrintable(QStringLiteral("no action %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        return false;
    }
    return a->isEnabled() && !blockedByMenu(a);
}

void AppFixture::trigger(const char* name)
{
    QAction* a = action(name);
    if (!a)
        QFAIL(qPrintable(QStringLiteral("no action %1").arg(QLatin1String(name))));
    if (!enabled(name))
        QFAIL(qPrintable(QStringLiteral("%1 is disabled").arg(QLatin1String(name))));
    a->trigger();
}

QStringList AppFixture::takeMessages()
{
    QStringList out;
    for (const auto& m : MsgBoxScript::shown())
        out << m.text;
    MsgBoxScript::clearShown();
    return out;
}

void AppFixture::whenModal(std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        // Acting before the dialog is active would race the focus it is about to get.
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

void AppFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
}

QByteArray AppFixture::readFile(const QString& name) const
{
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned long long AppFixture::inode(const QString& name) const
{
    struct stat st {};
    return ::stat(QFile::encodeName(m_dir.filePath(name)).constData(), &st) == 0 ? st.st_ino : 0;
}

QString AppFixture::shownTitle()
{
    QString t = MainForm->windowTitle();
    return t.replace(QStringLiteral("[*]"), MainForm->isWindowModified() ? QStringLiteral("*") : QString());
}
