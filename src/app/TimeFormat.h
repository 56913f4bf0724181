#pragma once
// How the time of a moment is shown beside its date: rules apart from Qt,
// so that they are tested on their own.
#include <string>
#include <string_view>

// Whether the date is followed by the time: not when the time, in whole
// seconds, is midnight.
bool ReportShowsTime(int hour, int minute, int second, int millisecond);

// The locale's long time format without its time-zone part ("t" runs), and
// without the blanks, brackets and comma that went with it; quoted literals
// are kept. A day period ("B"), which Qt cannot show, becomes AM/PM.
std::string TimeFormatWithoutZone(std::string_view format);
