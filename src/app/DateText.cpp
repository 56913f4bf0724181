/*
 * Writes a moment as local date and time text in the given locale, or as an empty string when it
 * is invalid.
 */
#include "app/DateText.h"

#include "app/TimeFormat.h"

QString DateTimeText(const QDateTime& when, const QLocale& locale)
{
    if (!when.isValid())
        return {};
    const QDateTime local = when.toLocalTime();
    const QTime time = local.time();
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    // Local time decides: 22:00 UTC is midnight at UTC+2.
    if (!ReportShowsTime(time.hour(), time.minute(), time.second(), time.msec()))
        return date;
    const std::string format = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat).toStdString());
    return date + QLatin1Char(' ') + locale.toString(time, QString::fromStdString(format));
}
