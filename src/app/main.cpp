/*
 * Runs the program from arguments to exit: parse, enter the start directory, catch signals, create
 * the windows, loop, destroy.
 */
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/SessionEnd.h"
#include "app/Windows.h"
#include "mainwin/Main.h"
#include "settings/Translations.h"

int main(int argc, char** argv)
{
    if (AsksHelpOrVersion(argc, argv)) {
        QCoreApplication plain(argc, argv);
        plain.setApplicationName(ApplicationTitle());
        plain.setApplicationVersion(QStringLiteral(QLY_VERSION));
        // Installed before parsing, so that the text ParseCommandLine prints can be translated.
        InstallDesktopTranslators();
        return ParseCommandLine(argc, argv).exitCode;
    }
    TApplication app(argc, argv);
    InstallDesktopTranslators();
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.run)
        return line.exitCode;
    const std::optional<std::string> file = EnterStartDirectory(line);
    // Set up before the windows exist, because creating them can already open a box.
    EndOnSignalsAndLogout();
    CreateWindows(file);
    // A signal during start-up (one of its boxes was open) ends the run here.
    if (!SessionEnding()) {
        MainForm->show();
        app.exec();
    }
    DestroyWindows();
    return 0;
}
