// The editor as `cmake --install` lays it out: started from its prefix with a fresh home and no
// machine settings, it must find its libraries and data folders beside itself.

#include "start/EditorChild.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using zdtest::EditorChild;

namespace {

/// The files of the shared libraries of ours that process `pid` has mapped.
QSet<QString> MappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> files;
    static const QRegularExpression ours(QStringLiteral("(/\\S*/libkesp_\\w+\\.so)$"));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = ours.match(QString::fromUtf8(line).trimmed());
        if (match.hasMatch())
            files << match.captured(1);
    }
    return files;
}

} // namespace

TEST(InstalledEditor, StartsFromItsPrefixWithItsOwnLibrariesAndDataFoldersAndClosesCleanly)
{
    const QString prefix = QStringLiteral(ZD_INSTALL_TEST_PREFIX);
    const QString program = QDir(prefix).filePath(QStringLiteral("bin/ZavoraDazezov"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    for (const char* folder : {"Plugins", "PluginPresets", "Textures"}) {
        EXPECT_TRUE(QFileInfo(QDir(prefix).filePath(QStringLiteral("share/zavora-dazezov/") + folder)).isDir())
            << folder;
    }

    zdtest::TempFolder runtime;
    EditorChild editor(runtime.Path(), program, EditorChild::DataFolders::Installed);
    editor.Environment().remove(QStringLiteral("LD_LIBRARY_PATH"));
    editor.Start({});
    ASSERT_FALSE(editor.WaitForLine("STEP: main window ").isNull()) << editor.Lines().join('\n').toStdString();
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull()) << editor.Lines().join('\n').toStdString();

    // Every library of ours comes from the installation, none from the build folder.
    const QSet<QString> libraries = MappedLibraries(editor.ProcessId());
    for (const char* layer : {"common", "widgets", "services", "commands", "editing", "panels", "shell", "app"})
        EXPECT_TRUE(libraries.contains(
            QDir(prefix).filePath(QStringLiteral("lib/zavora-dazezov/libkesp_%1.so").arg(QLatin1String(layer)))))
            << layer << ": " << QStringList(libraries.values()).join(' ').toStdString();
    for (const QString& library : libraries)
        EXPECT_TRUE(library.startsWith(QDir(prefix).absolutePath() + '/')) << library.toStdString();

    QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().contains(QLatin1String("Zavora Dazezov")), 30000);
    EXPECT_EQ(editor.Close(), 0) << editor.Lines().join('\n').toStdString();
    // No box at all: in particular none saying that the plug-ins or textures were not found.
    EXPECT_TRUE(editor.Messages().isEmpty()) << editor.Messages().join('\n').toStdString();
}
