#pragma once
#include <QApplication>

#include <string>

// The application object: its title, its help file, and the error box for
// every exception that no handler caught, so none crosses Qt's event loop.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    QString HelpFile;
};

// The program file's name without directory and extension, first letter kept, the rest in lower case.
QString ApplicationTitle();
QString TitleFromProgramPath(const QString& path);

// The program's own per-user state directory, as the file writers take it: the
// backup of a file written in place waits there.
std::string StateDirectory();

// Runs a handler and shows what it throws in the error box.
template <typename F>
void Guarded(F&& f);
void ReportUncaught(const std::exception* e);

template <typename F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        ReportUncaught(&e);
    } catch (...) {
        ReportUncaught(nullptr);
    }
}
