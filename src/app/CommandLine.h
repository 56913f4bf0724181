#pragma once
// The program's command line: "quillery [--from-desktop] [FILE]", --help and
// --version. FILE is taken from the argument's own bytes.
#include <optional>
#include <string>

struct CommandLine {
    bool run = true;  // false: end at once with exitCode (help, version, a wrong option)
    int exitCode = 0;
    bool fromDesktop = false;
    std::optional<std::string> file; // as given, not yet made absolute
};

// Reads the arguments the application object left (Qt's own are gone by
// then); prints help, version or the usage after an error itself.
CommandLine ParseCommandLine(int argc, char** argv);

// Whether the arguments ask for the help or the version, which need no
// display: they are answered before the windowed application is made.
bool AsksHelpOrVersion(int argc, char** argv);

// Started from the desktop entry: into the catalog's own directory when one
// is given (its path made absolute first), else into a "Quillery" folder of
// the user's documents, made on first use. Returns file made absolute.
std::optional<std::string> EnterStartDirectory(const CommandLine& line);
