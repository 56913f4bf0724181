#pragma once
// Ending the program without the user: a signal (SIGTERM, SIGHUP, SIGINT) or
// the desktop's logout. Nobody is there to answer a box, so from then on none
// is shown; unsaved changes go to the recovery copy instead of being answered
// No, the options file is still written, and the program exits with 0 -- or,
// when the copy could not be written, says on stderr what is lost and exits
// with 1, as that end lost work.

// Catches the signals and the session manager's request, from the start of the run.
void EndOnSignalsAndLogout();

// Writes the recovery copy, closes every dialog and box, then the main window.
// Safe to call more than once.
void EndSession();

// True once EndSession has begun: boxes and dialogs return at once unanswered.
bool SessionEnding();

// The program's exit status: 1 when the session's end could not keep the
// unsaved changes, else 0.
int SessionExitStatus();
