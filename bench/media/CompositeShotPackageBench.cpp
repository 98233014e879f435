// Saving a template composite shot as a package (its file, copies of its media, the zip written
// on the progress dialog's worker), against a bare stored zip of the same files plus a plain copy
// of them, measured in the same run. Sizes are megabytes of media.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_composite_shot_package

#include "../support/GrowthTable.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/CompositeShotPackages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// WriteMedia splits each size evenly over these files, so 2, 20 and 200 megabytes give files of
// 0.5, 5 and 50 MiB. The shot gets one layer per file, and main publishes a property of the first
// layer, so this must stay at least 1.
constexpr int kFiles = 4;

/// `megabytes` of random data in kFiles files under `folder`.
QStringList WriteMedia(const QString& folder, int megabytes)
{
    QStringList files;
    // One 1 MiB buffer serves all files and is refilled before each write, so no block repeats and
    // compression could not shrink the data. The files are PNGs in name only.
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("%1/media%2.png").arg(folder).arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Multiplies before dividing: 2 megabytes over 4 files gives 524288 bytes, where 2 / 4 in
        // integers would give 0.
        const qint64 bytes = qint64(megabytes) * (1 << 20) / kFiles;
        // Counts whole blocks, so the last step may run past the end and the write is cut to what
        // remains: a 0.5 MiB file takes one write of half a block.
        for (qint64 written = 0; written < bytes; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
        }
        files << path;
    }
    return files;
}

/// The baseline: a plain copy of the files, then a stored zip of the copies.
void BareZip(const QStringList& files, const QString& work)
{
    // QFile::copy does not overwrite, so a repeated run would copy nothing if the last run's
    // copies were still there.
    QDir(work).removeRecursively();
    QDir().mkpath(work + "/Name/Media");
    QStringList copies;
    for (const QString& file : files) {
        const QString copy = work + "/Name/Media/" + QFileInfo(file).fileName();
        QFile::copy(file, copy);
        copies << copy;
    }
    archive* out = archive_write_new();
    archive_write_add_filter_none(out);
    archive_write_set_format_zip(out);
    // The option is addressed to the zip writer, so the format has to be chosen first, and both
    // must be set before the archive is opened.
    archive_write_set_options(out, "zip:compression=store");
    archive_write_open_filename(out, QFile::encodeName(work + "/bare.zip").constData());
    std::string buffer(65536, '\0');
    for (const QString& copy : copies) {
        QFile file(copy);
        file.open(QIODevice::ReadOnly);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, ("Name/Media/" + QFileInfo(copy).fileName()).toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The header is written from the entry's fields, so the size has to be known before any
        // data follows.
        archive_entry_set_size(entry, file.size());
        archive_write_header(out, entry);
        qint64 n = 0;
        // read() gives 0 at the end of the file and -1 on an error; either ends the loop.
        while ((n = file.read(buffer.data(), qint64(buffer.size()))) > 0)
            archive_write_data(out, buffer.data(), std::size_t(n));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so the baseline's time includes it.
    archive_write_close(out);
    archive_write_free(out);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(64);
    settings.SetHeight(32);

    const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
        const QString folder = home.filePath(QString::number(row.size));
        QDir().mkpath(folder + "/source");
        const QStringList files = WriteMedia(folder + "/source", row.size);
        auto project = Project::Create(settings);
        auto shot = CompositionAsset::Create(L"Name", settings);
        for (const QString& file : files) {
            auto image = ImageAsset::Create(file.toStdWString());
            project->Assets().All().PushBack(image);
            // The layer is given the image's ID and name, not the image itself, which the
            // project's asset list holds.
            shot->Layers().PushBack(AssetLayer::Create(image->ID(), image->Name(), 0, 10, true, false));
        }
        shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*shot->Layers()[0], "opacity"));
        project->Assets().All().PushBack(shot);
        auto document = std::make_shared<common::KespDocument>();
        document->SetProject(project);
        const QString target = folder + "/out/Name.zavpxcs";
        QDir().mkpath(folder + "/out");
        BareZip(files, folder + "/bare"); // warms the file cache
        row.bare = zdbench::MedianMs(3, [&] { BareZip(files, folder + "/bare"); });
        // Every round saves to the same target path, so later rounds meet the package an earlier
        // one wrote, while BareZip starts each time from a removed folder.
        row.measured = zdbench::MedianMs(3, [&] {
            if (media::SaveCompositeShotTemplate({target, QString(), nullptr}, document->ProductEdition(), document,
                                                 shot, nullptr)
                != media::CompressDone)
                std::printf("the package was not written\n");
        });
        // Sources, copies and archives of one size go before the next is made, so disk use peaks
        // at the largest size rather than the sum.
        QDir(folder).removeRecursively();
    });
    std::printf("sizes are megabytes of media in %d files\n", kFiles);
    return zdbench::PrintGrowth("Saving a template composite shot as a package", rows, 1.3) ? 0 : 1;
}
