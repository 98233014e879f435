// The saved editing sequences of the sequence end-to-end tests: an FFmpeg-made 25 fps video whose
// frame n reads red n, green 3n and blue 128, and a new project whose 64 x 48, 100 frame sequence
// has that video among its assets and is what the viewer shows once the file opens.

#pragma once

#include "../MainAppWindowFixture.h"

#include "common/DataType.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/qvmedia/QvMediaBackend.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace {

/// Writes four seconds of 64 x 48 FFV1 video at `rate` frames a second (25 unless given) as `file`
/// in `folder`, its frame n reading red n, green 3n (each mod 256) and blue `blue` (128 unless
/// given), with a tone of `tone` Hz (440 unless given) at 48 kHz as its sound when `sound` is set;
/// the path.
inline QString MakeSequenceVideo(const zdtest::TempFolder& folder, const QString& file, bool sound, int rate = 25,
                                 int blue = 128, int tone = 440)
{
    const QString path = folder.Path(file);
    QStringList arguments{
        "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("color=c=black:s=64x48:r=%1:d=4").arg(rate)};
    if (sound)
        arguments << "-f"
                  << "lavfi"
                  << "-i" << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=4").arg(tone);
    arguments << "-vf" << QStringLiteral("format=gbrp,geq=r='mod(N\\,256)':g='mod(3*N\\,256)':b=%1").arg(blue) << "-c:v"
              << "ffv1";
    if (sound)
        arguments << "-c:a"
                  << "pcm_s16le"
                  << "-shortest";
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

/// Makes the sequence the video's size, 64 x 48 at 25 fps, and 100 frames long.
inline void SetSequenceVideoFormat(kesp::ledra::EditorSequence& sequence)
{
    auto& settings = sequence.Settings();
    settings.SetWidth(64);
    settings.SetHeight(48);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
}

/// Adds the video file `video` to the end of the project's assets, opened and online; the asset.
inline std::shared_ptr<kesp::ledra::MediaAsset> AddOpenedVideo(const std::shared_ptr<kesp::ledra::Project>& project,
                                                               const QString& video)
{
    auto media = kesp::ledra::MediaAsset::Create(video.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    EXPECT_FALSE(media->IsOffline());
    project->Assets().All().PushBack(media);
    return media;
}

/// Makes the editor's editing sequence what the viewer shows when the project opens and saves the
/// project as `file` in `folder`; the path.
inline QString SaveShowingSequence(Editor& editor, const zdtest::TempFolder& folder, const QString& file)
{
    const auto project = editor.Project();
    project->Metadata().SetIntegerValue(project->ID(), 11000, kesp::ui::common::TypeSequence);
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    const QString path = folder.Path(file);
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// A new project in its own editor whose editing sequence has the video's format and the video
/// file as the last of its assets.
struct SequenceVideoProject {
    Editor editor;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::EditorSequence> sequence;
    std::shared_ptr<kesp::ledra::MediaAsset> media;

    /// In an editor of the default edition.
    explicit SequenceVideoProject(const QString& video) { Start(video); }
    /// In an editor made for `edition`.
    SequenceVideoProject(const QString& video, int edition)
        : editor(false, edition)
    {
        Start(video);
    }

    /// As SaveShowingSequence.
    QString Save(const zdtest::TempFolder& folder, const QString& file)
    {
        return SaveShowingSequence(editor, folder, file);
    }

private:
    void Start(const QString& video)
    {
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        project = editor.Project();
        sequence = project->Sequence();
        SetSequenceVideoFormat(*sequence);
        media = AddOpenedVideo(project, video);
    }
};

} // namespace
