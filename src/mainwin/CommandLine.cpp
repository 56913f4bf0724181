/*
 * Sorts the raw arguments into the program's own options, one catalog name and the few that Qt may
 * have, then acts on the outcome. ReadCommandLine only records what it found and prints nothing;
 * AnswerCommandLine turns that record into output and an exit code, and EnterStartDirectory uses
 * its file and fromDesktop to settle the path and the working directory. The CommandLine value is
 * all they share.
 */
#include "mainwin/CommandLine.h"

#include "catalog/DirectoryListing.h"
#include "settings/RecentList.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace {
void print(FILE* to, const QString& text)
{
    // Converted to the locale's encoding and written by its length; the flush puts the text out at
    // once, even when the stream is a pipe or file.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

QString helpText()
{
    // This parser only lays out the help and never sees the arguments, so an option added to
    // ReadCommandLine must be added here too.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Quillery keeps a catalog of virtual folders."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("from-desktop"),
        QCoreApplication::translate("CommandLine", "Started from the desktop: work in the Quillery folder of your "
                                                   "documents, and open FILE by its whole path.")));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("CommandLine", "The catalog to open."),
                                 QCoreApplication::translate("CommandLine", "[FILE]"));
    return parser.helpText();
}
} // namespace

CommandLine ReadCommandLine(int argc, char** argv)
{
    CommandLine line;
    // argv must hold at least the program's name. forQt keeps pointers into argv, not copies, so
    // argv has to outlive it.
    line.forQt.push_back(argv[0]);
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // The size test comes first, so an empty argument is never indexed; it and a lone "-"
        // count as files.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            files.emplace_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--from-desktop") {
            line.fromDesktop = true;
        } else if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all") {
            help = true;
        } else if (a == "-v" || a == "--version") {
            version = true;
        } else if ((a == "-session" || a == "--session") && i + 1 < argc) {
            // The ID is taken along with its option, or it would count as a file. As the last
            // argument, without an ID, the option falls through to the unknown ones.
            line.forQt.push_back(argv[i]);
            line.forQt.push_back(argv[++i]);
        } else if (line.wrong.empty()) {
            line.wrong = a;
        }
    }
    // Ends the list as argv itself ends, so the argument count for Qt is forQt.size() - 1.
    line.forQt.push_back(nullptr);
    // Errors outrank requests: "--help --bad" answers UnknownOption, and "a b --help"
    // TooManyFiles. file is set only when the answer stays Run.
    if (!line.wrong.empty())
        line.answer = CommandLine::Answer::UnknownOption;
    else if (files.size() > 1)
        line.answer = CommandLine::Answer::TooManyFiles;
    else if (help)
        line.answer = CommandLine::Answer::Help;
    else if (version)
        line.answer = CommandLine::Answer::Version;
    else if (!files.empty())
        line.file = files.front();
    return line;
}

int AnswerCommandLine(const CommandLine& line)
{
    QString error;
    switch (line.answer) {
    case CommandLine::Answer::Run:
        return 0;
    case CommandLine::Answer::Help:
        print(stdout, helpText());
        return 0;
    case CommandLine::Answer::Version:
        print(stdout, QStringLiteral("quillery ") + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    case CommandLine::Answer::UnknownOption:
        error = QCoreApplication::translate("CommandLine",
                                            "Unknown option '%1'. For a file whose name begins with \"-\", "
                                            "use \"--\" or \"./\": quillery ./%1")
                    .arg(QFile::decodeName(QByteArray::fromStdString(line.wrong)));
        break;
    case CommandLine::Answer::TooManyFiles:
        error = QCoreApplication::translate("CommandLine", "Only one catalog can be opened.");
        break;
    }
    // Only the two error cases get here.
    print(stderr, QStringLiteral("quillery: ") + error + QStringLiteral("\n\n") + helpText());
    return 2;
}

std::optional<std::string> EnterStartDirectory(const CommandLine& line)
{
    std::optional<std::string> file;
    // Must come before the chdir below, after which a relative name would point into the new
    // folder.
    if (line.file)
        file = absolutePath(*line.file, CurrentDirectory());
    if (!line.fromDesktop)
        return file;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString own = documents + QStringLiteral("/Quillery");
    if (documents.isEmpty() || !QDir().mkpath(own)) {
        print(stderr, QCoreApplication::translate("CommandLine", "quillery: cannot make the folder %1\n").arg(own));
        return file;
    }
    // Not fatal: the program stays where it was started, and file is already absolute.
    if (::chdir(QFile::encodeName(own).constData()) != 0)
        print(stderr, QCoreApplication::translate("CommandLine", "quillery: cannot enter %1: %2\n")
                          .arg(own, QString::fromLocal8Bit(std::strerror(errno))));
    return file;
}
