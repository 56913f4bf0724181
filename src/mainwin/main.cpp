#include "app/Application.h"
#include "mainwin/CommandLine.h"
#include "app/SessionEnd.h"
#include "mainwin/Windows.h"
#include "mainwin/Main.h"
#include "settings/Translations.h"

int main(int argc, char** argv)
{
    CommandLine line = ReadCommandLine(argc, argv);
    // Help, version and a wrong command line need no display.
    if (line.answer != CommandLine::Answer::Run) {
        int plainArgc = 1;
        QCoreApplication plain(plainArgc, argv);
        plain.setApplicationName(ApplicationTitle());
        plain.setApplicationVersion(QStringLiteral(QLY_VERSION));
        InstallDesktopTranslators();
        return AnswerCommandLine(line);
    }
    int qtArgc = static_cast<int>(line.forQt.size()) - 1;
    TApplication app(qtArgc, line.forQt.data());
    InstallDesktopTranslators();
    const std::optional<std::string> file = EnterStartDirectory(line);
    EndOnSignalsAndLogout();
    CreateWindows(file);
    // A signal during start-up (one of its boxes was open) ends the run here,
    // and so does a catalog left to the copy that has it open.
    if (!SessionEnding() && !MainForm->HandedOver()) {
        MainForm->show();
        app.exec();
    }
    DestroyWindows();
    return SessionExitStatus();
}
