#pragma once
// The open document: its name and its unsaved-changes flag.
#include <string>

inline constexpr const char* UntitledName = "Untitled.qly";

extern std::string CurrentFile; // "Untitled.qly" while the catalog has no name
extern bool Modified;
extern bool AutoOpening; // set while the last catalog is reopened at start-up
// The options record's last catalog, read at start-up; the reader opens it while AutoOpening is set.
extern std::string LastFile;

// Every change to the catalog, and every save or discarding of it, sets
// Modified through here: whoever follows the document (its recovery copy)
// hears of each change once.
void SetModified(bool modified);

// Shows CurrentFile in the main window's title.
void ShowCurrentFileInTitle();

// Whether a name fits CurrentFile (255 bytes); says so when it does not, since
// a cut name would be another file's.
bool FitsCurrentFile(const std::string& name);
