/*
 * Turns the arguments into a CommandLine and then moves the process into its starting directory.
 * Options are read by Qt's parser, but the file name is taken from argv as raw bytes, since a name
 * that is not valid in the locale's encoding may not survive a trip through QString.
 * EnterStartDirectory takes the parsed result and gives back the file as an absolute path, so that
 * changing directory cannot alter which file is meant.
 */
#include "app/CommandLine.h"

#include "catalog/DirectoryListing.h"
#include "settings/RecentList.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {
// The positional arguments as bytes: whatever does not look like an option,
// and everything after "--". None of the options takes a value.
std::vector<std::string> rawPositionals(int argc, char** argv)
{
    std::vector<std::string> out;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Only the first "--" is dropped; a later one counts as a file name. A lone "-" is also
        // positional, as it is for Qt's parser.
        if (!optionsEnded && std::strcmp(a, "--") == 0)
            optionsEnded = true;
        else if (optionsEnded || a[0] != '-' || a[1] == '\0')
            out.emplace_back(a);
    }
    return out;
}

void print(FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}
} // namespace

// Works on argv alone, so it needs no application object. It stops at "--", because a "-h" after
// that is a file name.
bool AsksHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--")
            return false;
        if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

CommandLine ParseCommandLine(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Quillery keeps a catalog of virtual folders."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption desktop(
        QStringLiteral("from-desktop"),
        QCoreApplication::translate("CommandLine", "Started from the desktop: work in the catalog's folder, "
                                                   "or in the Quillery folder of your documents."));
    parser.addOption(desktop);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("CommandLine", "The catalog to open."),
                                 QCoreApplication::translate("CommandLine", "[FILE]"));

    CommandLine line;
    const std::vector<std::string> files = rawPositionals(argc, argv);
    QString error;
    // parse() only reports errors, where process() would print and exit by itself; here the caller
    // gets the exit code in the result. A usage error goes to stderr with 2, while help and
    // version go to stdout with 0.
    if (!parser.parse(QCoreApplication::arguments()))
        error = parser.errorText();
    else if (files.size() > 1 || parser.positionalArguments().size() > 1)
        error = QCoreApplication::translate("CommandLine", "Only one catalog can be opened.");
    if (!error.isEmpty()) {
        print(stderr, QCoreApplication::applicationName().toLower() + QStringLiteral(": ") + error +
                          QStringLiteral("\n\n") + parser.helpText());
        return {false, 2, false, std::nullopt};
    }
    // Help is tested first, so it wins when both help and version are given.
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return {false, 0, false, std::nullopt};
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("quillery ") + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return {false, 0, false, std::nullopt};
    }
    line.fromDesktop = parser.isSet(desktop);
    if (!files.empty())
        line.file = files.front();
    return line;
}

std::optional<std::string> EnterStartDirectory(const CommandLine& line)
{
    std::optional<std::string> file;
    // Must come before chdir: a relative name refers to the directory the program was started in.
    if (line.file)
        file = absolutePath(*line.file, CurrentDirectory());
    if (!line.fromDesktop)
        return file;
    std::string dir;
    if (file) {
        // An absolute path: its last slash is there, and the first one is the root.
        const std::size_t slash = file->rfind('/');
        // "/home/u/a" has its last slash at 7 and gives "/home/u"; "/a" has it at 0, where one
        // character is kept so that the result is "/" and not empty.
        dir = file->substr(0, slash == 0 ? 1 : slash);
    } else {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString own = documents + QStringLiteral("/Quillery");
        // mkpath also succeeds when the folder is already there, so later starts pass through here
        // too.
        if (documents.isEmpty() || !QDir().mkpath(own)) {
            print(stderr, QCoreApplication::translate("CommandLine", "quillery: cannot make the folder %1\n").arg(own));
            return file;
        }
        dir = QFile::encodeName(own).toStdString();
    }
    // A failure is only reported: the process stays where it was, and the returned path still
    // holds because it is absolute.
    if (::chdir(dir.c_str()) != 0)
        print(stderr, QCoreApplication::translate("CommandLine", "quillery: cannot enter %1: %2\n")
                          .arg(QFile::decodeName(dir.c_str()), QString::fromLocal8Bit(std::strerror(errno))));
    return file;
}
