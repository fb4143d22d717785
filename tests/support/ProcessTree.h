#pragma once

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// A file of /proc/PID ("cmdline", "status"); empty once the process is gone.
inline QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arguments a process was started with, each whole (a flag is matched as itself, not as
// the start of a longer one: "--no-zygote" is not "--no-zygote-sandbox").
inline QByteArrayList processArguments(qint64 pid)
{
    QByteArray line = procFile(pid, "cmdline");
    if (line.endsWith('\0'))
        line.chop(1);
    return line.isEmpty() ? QByteArrayList() : line.split('\0');
}

// Every process under `pid`, as /proc shows them.
inline QList<qint64> descendants(qint64 pid)
{
    QList<qint64> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        QList<qint64> children;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 candidate = entry.toLongLong(&ok);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
            if (!ok || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks, so split after it.
            const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
            if (fields.size() > 2 && parents.contains(fields[2].toLongLong()))
                children << candidate;
        }
        found << children;
        parents = children;
    }
    return found;
}
