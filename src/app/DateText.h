#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

// A moment as the program shows it, in its local time: the locale's short
// date, then, unless the time is midnight to the second, a blank and the
// locale's long time without its time zone. The default locale is the
// user's regional settings unless the program has set another.
QString DateTimeText(const QDateTime& when, const QLocale& locale = QLocale());
