#pragma once
// The whole program, offscreen, in a temporary working directory, with the
// fake shell and scripted message boxes.
#include "app/Application.h"
#include "app/MsgBox.h"
#include "support/FakeShell.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>

class QAction;

// How the program is started: a catalog named on its command line (made
// absolute as the program does), and whether the user's state of the
// fixture before (recent catalogs, window place) is kept.
struct StartAs {
    std::optional<std::string> file;
    bool keepState = false;
    // With keepState: the recovery copies and backups another process left, for this start.
    bool keepRecovery = false;
};

class AppFixture {
public:
    // writeOptions: put a default "options.dat" there first, so start-up warns of nothing.
    // prepare runs in the working directory before the windows are made; it may queue answers.
    explicit AppFixture(bool writeOptions = true, std::function<void(const QString& dir)> prepare = {},
                        const StartAs& start = {});
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    FakeShell shell;

    // What a user could choose: the action is enabled, and so is every menu
    // above it. A name the window has no action of fails the test.
    static bool enabled(const char* name);
    // Triggers a menu item, button or pop-up entry after checking that the user could.
    static void trigger(const char* name);
    static QAction* action(const char* name);

    // The main window's title as the desktop shows it: "[*]" becomes "*" with unsaved changes.
    static QString shownTitle();

    // The texts of the message boxes shown since the last call, and forgets them.
    static QStringList takeMessages();

    // Runs f on the next modal dialog once it is showing (for dialogs opened by the next call).
    static void whenModal(std::function<void(QWidget*)> f);

    // Writes bytes to a file of the working directory.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    // The inode of a file of the working directory, to tell a file written in place from a new one.
    unsigned long long inode(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

// A test main that runs on the program's own application object, offscreen.
#define QLY_GUI_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        TApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
