#pragma once

// A program that records the arguments it was started with, for tests that start outside
// programs as real child processes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace zdtest {

/// Writes a program at `path` that writes each argument it receives, ended by a zero byte, to
/// `record` (whole, once it is done).
inline void WriteRecordingProgram(const QString& path, const QString& record)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString quoted = QString(record).replace(QLatin1String("'"), QLatin1String("'\\''"));
    file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1.part'\n"
                              "mv '%1.part' '%1'\n")
                   .arg(quoted)
                   .toUtf8());
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

/// The arguments recorded by that program, once it has finished (waits up to ten seconds).
inline QStringList RecordedArguments(const QString& record)
{
    QFile file(record);
    for (int waited = 0; !file.exists() && waited < 10000; waited += 20)
        QTest::qWait(20);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<the program wrote nothing>")};
    QStringList arguments;
    for (const QByteArray& part : file.readAll().split('\0'))
        arguments << QString::fromUtf8(part);
    arguments.removeLast(); // after the last terminator
    return arguments;
}

} // namespace zdtest
