#pragma once
// Whole files of a test's own directory, read and written at once, and what
// a directory holds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Empty when the file cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether all the bytes went into the file, which they replace.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every name in dir, hidden ones, dangling links and sockets too, sorted:
// what a write may have left behind.
inline QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
