#pragma once
// A temporary tree for the tests of where the program finds its files: a
// prefix with the program in prefix/bin, and a working directory work/ that
// is the current directory while the tree lives.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

class LookupTree {
public:
    // Each of the files, empty, under the tree; ok() says whether all went well.
    explicit LookupTree(const QStringList& files) : m_oldCwd(QDir::currentPath())
    {
        m_ok = m_root.isValid();
        for (const QString& d : {QStringLiteral("work"), QStringLiteral("prefix/bin")})
            m_ok = m_ok && QDir(m_root.path()).mkpath(d);
        for (const QString& f : files) {
            QFile file(m_root.filePath(f));
            m_ok = m_ok && QDir(m_root.path()).mkpath(QFileInfo(f).path()) && file.open(QIODevice::WriteOnly);
        }
        m_ok = m_ok && QDir::setCurrent(m_root.filePath(QStringLiteral("work")));
    }
    ~LookupTree() { QDir::setCurrent(m_oldCwd); }
    LookupTree(const LookupTree&) = delete;
    LookupTree& operator=(const LookupTree&) = delete;

    bool ok() const { return m_ok; }
    QString programDir() const { return m_root.filePath(QStringLiteral("prefix/bin")); }
    // The absolute path of a path under the tree; empty for an empty one.
    QString path(const QString& relative) const
    {
        return relative.isEmpty() ? QString() : QDir(m_root.path()).absoluteFilePath(relative);
    }

private:
    QTemporaryDir m_root;
    QString m_oldCwd;
    bool m_ok = false;
};
