#pragma once
// The program's command line: "quillery [--from-desktop] [FILE]", --help and
// --version. FILE is taken from the argument's own bytes.
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    enum class Answer { Run, Help, Version, UnknownOption, TooManyFiles };
    Answer answer = Answer::Run;
    std::string wrong; // the unknown option, as given
    bool fromDesktop = false;
    std::optional<std::string> file; // as given, not yet made absolute
    // What Qt is given: the program's name, and the session manager's
    // "-session ID" when the desktop restores a session. Qt takes its options
    // wherever they stand, "--" or not, and ends the program on a platform it
    // has not got: nothing else reaches it.
    std::vector<char*> forQt;
};

// Reads the arguments before Qt sees them; needs no application object.
CommandLine ReadCommandLine(int argc, char** argv);

// For an answer other than Run: prints the help, the version, or the error
// with the usage, and returns the exit code. Needs an application object.
int AnswerCommandLine(const CommandLine& line);

// With a catalog given, its path made absolute against the directory the
// program was started in. Started from the desktop entry, the program then
// works in a "Quillery" folder of the user's documents, made on first use,
// whether a catalog was given or not: a folder that merely holds a catalog
// has no say in the options, the report or the help that are read there.
std::optional<std::string> EnterStartDirectory(const CommandLine& line);
