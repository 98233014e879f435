/*
 * Writes three small files and checks which one ReadMachineId answers from, given lists that also
 * name a missing file, an empty one or nothing at all.
 */
#include "platform/MachineId.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kesp::platform::ReadMachineId;

TEST(MachineId, FirstReadableFileWinsAndIsTrimmed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath("empty");
    const QString good = dir.filePath("good");
    const QString other = dir.filePath("other");
    for (const auto& [path, text] : {std::pair{empty, QByteArray()}, std::pair{good, QByteArray("  0123abcd\nrest\n")},
                                     std::pair{other, QByteArray("ffff\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // In the first row "  0123abcd\nrest\n" gives "0123abcd": the blanks go and the second line is
    // dropped. With no usable file the id is empty.
    const struct {
        QStringList files;
        QByteArray id;
    } rows[] = {
        {{dir.filePath("missing"), good, other}, "0123abcd"},
        {{empty, other}, "ffff"},
        {{dir.filePath("missing"), empty}, ""},
        {{}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReadMachineId(row.files), row.id) << row.files.join(",").toStdString();
}
