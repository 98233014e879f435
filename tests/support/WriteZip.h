/*
 * Builds a zip file on disk through libarchive from name and content pairs held in memory, keeping
 * the order of the list.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

namespace zdtest {

/// Writes a zip archive at `path` holding the named files.
inline void WriteZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& files)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const auto& [name, data] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // libarchive takes the size from the entry when the header is written, so it must be set
        // before archive_write_header and match the data that follows.
        archive_entry_set_size(entry, data.size());
        archive_entry_set_mtime(entry, 1600000000, 0);
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, without which readers cannot list the entries.
    archive_write_close(a);
    archive_write_free(a);
}

} // namespace zdtest
