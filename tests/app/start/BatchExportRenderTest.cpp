// The editor's batch export with its own render client: the built editor restores a queue file
// of tasks of a small shot, runs them in the client beside it, writes the outputs and one report
// line per task, and quits with the batch's outcome: non-zero when any task failed.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"

#include "EditorChild.h"
#include "support/ExportTaskElement.h"
#include "support/OfxTestBundles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::platform::RegistryHive;
using kesp::platform::RegistryHives;
using kesp::platform::RegistryKey;
using kesp::platform::RegistryStatus;

namespace {

constexpr int kFrames = 10;

QStringList ReportLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void WritePreset(kesp::ui::exporter::ExportPreset& preset, const QString& path)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset.WriteXml(root);
    ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
}

/// A 160 x 90 shot of 10 frames at 25 frames a second: a blue backdrop and a red plane. Writes
/// its snapshot; returns the shot's identifier.
QString WriteSnapshot(const QString& path)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetWidth(160);
    settings.SetHeight(90);
    settings.SetFrameCount(kFrames);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    for (const auto& asset : {SolidAsset::Create(L"Backdrop", KespColor(0.2f, 0.4f, 0.6f, 1, false), 160, 90, 1.0),
                              SolidAsset::Create(L"Red", KespColor(0.9f, 0.1f, 0.1f, 1, false), 40, 30, 1.0)}) {
        project->Assets().All().PushBack(asset);
        auto layer = AssetLayer::Create(asset->ID(), L"Layer", 0, kFrames, true, false);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
    }
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    project->Serialize(document, root);
    EXPECT_EQ(document.WriteFile(path, XmlDocument::ScratchFile), XmlDocument::WriteOk);
    return QString::fromStdString(shot->ID().ToStdString());
}

/// A 160 x 90 shot of 10 frames: a picture black left of x = 80 and white from there, seen
/// through the OpenFX box blur of the test bundle "ZDTestEffects" at its default radius of 2.
/// Writes the picture beside the snapshot and the snapshot; returns the shot's identifier.
QString WriteBlurSnapshot(const QString& path)
{
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 90; ++y)
        for (int x = 80; x < 160; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const QString picturePath = path + ".png";
    EXPECT_TRUE(picture.save(picturePath));
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetWidth(160);
    settings.SetHeight(90);
    settings.SetFrameCount(kFrames);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    auto image = ImageAsset::Create(picturePath.toStdWString());
    project->Assets().All().PushBack(image);
    auto layer = AssetLayer::Create(image->ID(), L"Edge", 0, kFrames, true, false);
    layer->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, layer);
    auto blur = EffectInstance::Create(kesp::zelk::ofx::OfxPluginFactory::IdOf("org.zdtest.BoxBlur"),
                                       EffectInstance::VisualEffect, 0, L"Box Blur");
    blur->SetParent(layer->ID(), shot->ID(), 0);
    layer->Dazezov().PushBack(blur);
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    project->Serialize(document, root);
    EXPECT_EQ(document.WriteFile(path, XmlDocument::ScratchFile), XmlDocument::WriteOk);
    return QString::fromStdString(shot->ID().ToStdString());
}

/// The effect runtimes made while the editor ran, one "<host edition> <flags> <name>" line each.
QStringList RuntimeFlags(const QString& record)
{
    QStringList flags;
    for (const QString& line : ReportLines(record))
        flags << line.section(' ', 1, 1);
    return flags;
}

QByteArray TaskElement(const QString& name, const QString& timeline, const QString& snapshot, const QString& preset,
                       const QString& output)
{
    const auto text = [](const QString& value) { return value.toHtmlEscaped().toUtf8(); };
    return zdtest::ExportTaskElement(
               2,
               "<ID>" + text(QUuid::createUuid().toString()) + "</ID><TimelineID>" + text(timeline)
                   + "</TimelineID><Name>" + text(name) + "</Name><ProjectName>Harbour</ProjectName><ExportPath>"
                   + text(output) + "</ExportPath><PresetName>" + text(preset)
                   + "</PresetName><StartFrame>0</StartFrame><EndFrame>" + QByteArray::number(kFrames)
                   + "</EndFrame><ProjectFilePath>" + text(snapshot) + "</ProjectFilePath><State>0</State>")
        + "\n";
}

} // namespace

TEST(BatchExportRender, TheEditorRendersItsQueueInTheRenderClientAndReportsEachTask)
{
    zdtest::TempFolder runtime;
    zdtest::EditorChild editor(runtime.Path());
    // The child's preset folder, named in its machine hive.
    const QString presets = editor.Path("presets");
    ASSERT_TRUE(QDir().mkpath(presets));
    RegistryHives::SetMachineFolder(editor.Path("registry"));
    RegistryHives::SetElevatedOverride(1);
    {
        RegistryKey key;
        EXPECT_EQ(key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
                  RegistryStatus::Ok);
        EXPECT_EQ(key.WriteString(QStringLiteral("ExportPresets"), presets), RegistryStatus::Ok);
    }
    RegistryHives::SetElevatedOverride(-1);
    RegistryHives::SetMachineFolder(QString());
    kesp::ui::exporter::MP4ExportPreset movie;
    for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
        movie.Properties()->SetStaticValue(flag, PropertyValue(true));
    ASSERT_NO_FATAL_FAILURE(WritePreset(movie, presets + "/Movie.cvxp"));
    kesp::ui::exporter::ImageSequenceExportPreset stills;
    for (const char* flag : {"width_useSource", "height_useSource"})
        stills.Properties()->SetStaticValue(flag, PropertyValue(true));
    ASSERT_NO_FATAL_FAILURE(WritePreset(stills, presets + "/Stills.cvxp"));

    const QString snapshot = editor.Path("Shot_abc123.cvxs");
    const QString timeline = WriteSnapshot(snapshot);
    QFile queue(editor.Path("q.cveq"));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    queue.write("<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\">\n"
                + TaskElement("Movie", timeline, snapshot, "Movie", editor.Path("out/shot.mp4"))
                + TaskElement("Stills", timeline, snapshot, "Stills", editor.Path("out/stills"))
                + TaskElement("Lost", timeline, snapshot, "Gone", editor.Path("out/lost.mp4")) + "</ExportTasks>\n");
    queue.close();
    ASSERT_TRUE(QDir().mkpath(editor.Path("out")));

    const QString report = editor.Path("r.csv");
    editor.Start({"--export", queue.fileName(), "--output", report});
    // One of the three failed: the batch says so in its exit code.
    EXPECT_EQ(editor.Finish(), 1) << editor.Lines().join("\n").toStdString();
    EXPECT_TRUE(editor.Lines().contains("STEP: batch export done"));

    QStringList lines = ReportLines(report);
    for (QString& line : lines)
        line.replace(QRegularExpression(QStringLiteral(",\\d+ second\\(s\\),")), QStringLiteral(",N second(s),"));
    // Compared as text, so that a failure shows the whole report and the editor's own lines.
    EXPECT_EQ(lines.join('\n').toStdString(),
              QStringList({
                              "Harbour,Movie," + editor.Path("out/shot.mp4") + ",100,Finished,N second(s),no warning",
                              "Harbour,Stills," + editor.Path("out/stills") + ",100,Finished,N second(s),no warning",
                              "Harbour,Lost," + editor.Path("out/lost.mp4") + ",0,Error,N second(s),No preset set.",
                          })
                  .join('\n')
                  .toStdString())
        << editor.Lines().join('\n').toStdString();

    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                 "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", editor.Path("out/shot.mp4")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("h264,160,90,10"));
    EXPECT_EQ(QDir(editor.Path("out/stills")).entryList({"*.png"}, QDir::Files).size(), kFrames);
    // The queue file keeps the snapshot that it names.
    EXPECT_TRUE(QFile::exists(snapshot));
}

// A batch export knows its tasks before the editor has started: a queue whose shots use only the
// editor's own effects has nothing for the OpenFX sandbox to describe, which then never runs; a
// shot through an OpenFX effect of a bundle installed since the last description still gets the
// sandbox, and the render client renders it through the effect the sandbox described.
TEST(BatchExportRender, OnlyAQueueThatUsesAnOpenFXEffectRunsTheSandboxAndItsEffectIsRendered)
{
    const struct {
        const char* name;
        bool blur;
        QStringList runtimes; // flags of each effect runtime made, in order: editor, sandbox, client
    } rows[] = {
        {"own effects only", false, {"1", "1"}},
        {"an OpenFX effect", true, {"3", "78", "1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zdtest::TempFolder runtime;
        zdtest::TempFolder plugins;
        zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), plugins.Path());
        zdtest::EditorChild editor(runtime.Path());
        const QString record = editor.Path("runtimes.txt");
        editor.Environment().insert(QStringLiteral("OFX_PLUGIN_PATH"), plugins.Path());
        editor.Environment().insert(QStringLiteral("ZD_ZELK_CREATE_RECORD"), record);
        const QString presets = editor.Path("presets");
        ASSERT_TRUE(QDir().mkpath(presets));
        RegistryHives::SetMachineFolder(editor.Path("registry"));
        RegistryHives::SetElevatedOverride(1);
        {
            RegistryKey key;
            EXPECT_EQ(
                key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
                RegistryStatus::Ok);
            EXPECT_EQ(key.WriteString(QStringLiteral("ExportPresets"), presets), RegistryStatus::Ok);
        }
        RegistryHives::SetElevatedOverride(-1);
        RegistryHives::SetMachineFolder(QString());
        kesp::ui::exporter::ImageSequenceExportPreset stills;
        for (const char* flag : {"width_useSource", "height_useSource"})
            stills.Properties()->SetStaticValue(flag, PropertyValue(true));
        ASSERT_NO_FATAL_FAILURE(WritePreset(stills, presets + "/Stills.cvxp"));

        const QString snapshot = editor.Path("Shot_abc123.cvxs");
        const QString timeline = row.blur ? WriteBlurSnapshot(snapshot) : WriteSnapshot(snapshot);
        QFile queue(editor.Path("q.cveq"));
        ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
        queue.write("<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\">\n"
                    + TaskElement("Stills", timeline, snapshot, "Stills", editor.Path("out/stills"))
                    + "</ExportTasks>\n");
        queue.close();
        ASSERT_TRUE(QDir().mkpath(editor.Path("out/stills")));

        const QString report = editor.Path("r.csv");
        editor.Start({"--export", queue.fileName(), "--output", report});
        EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
        QStringList lines = ReportLines(report);
        for (QString& line : lines)
            line.replace(QRegularExpression(QStringLiteral(",\\d+ second\\(s\\),")), QStringLiteral(",N second(s),"));
        EXPECT_EQ(
            lines.join('\n').toStdString(),
            ("Harbour,Stills," + editor.Path("out/stills") + ",100,Finished,N second(s),no warning").toStdString());
        EXPECT_EQ(RuntimeFlags(record), row.runtimes);

        const QStringList frames = QDir(editor.Path("out/stills")).entryList({"*.png"}, QDir::Files, QDir::Name);
        ASSERT_EQ(frames.size(), kFrames);
        const QImage frame(editor.Path("out/stills/") + frames.first());
        ASSERT_FALSE(frame.isNull());
        if (!row.blur) {
            // The red plane over the blue backdrop, both unblurred.
            EXPECT_EQ(qRed(frame.pixel(80, 45)), qRed(frame.pixel(79, 45)));
            continue;
        }
        // The mean over five pixels across the edge: two and three of them white, far from it
        // all black or all white.
        const struct {
            int x;
            int grey;
        } samples[] = {{10, 0}, {79, 255 * 2 / 5}, {80, 255 * 3 / 5}, {150, 255}};
        for (const auto& sample : samples) {
            const QRgb pixel = frame.pixel(sample.x, 45);
            EXPECT_NEAR(qGreen(pixel), sample.grey, 8) << "x " << sample.x;
        }
    }
}
