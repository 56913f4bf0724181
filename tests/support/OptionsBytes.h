#pragma once
// An options record laid out by hand, to compare the program's bytes with.
#include <QByteArray>

// Each text gets its length byte and 13 bytes of room, zeros behind it.
inline QByteArray laidOut(char autoOpen, const QByteArray& exp, char dblClick, const QByteArray& last)
{
    QByteArray r;
    r += autoOpen;
    r += char(exp.size());
    r += exp.leftJustified(13, '\0', true);
    r += dblClick;
    r += char(last.size());
    r += last.leftJustified(13, '\0', true);
    return r;
}
