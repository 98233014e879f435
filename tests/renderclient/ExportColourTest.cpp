// A plane of one colour exported to MP4 decodes, in the ffmpeg program, to that colour: the
// writer converts RGB to YUV with the matrix it tags the stream with (BT.709 for high definition,
// BT.601 below, limited range).

#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "renderclient/Exporter.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

using namespace kesp::ui::exporter;

namespace {

constexpr int kFrames = 3;

/// A shot of `width` x `height` filled by one opaque plane of 8-bit colour (r, g, b).
struct PlaneShot {
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::glarn::Glarn> engine;

    // Makes the project, its composition and an engine set to the project, then adds the one
    // layer. The plane has the size of the shot, so no background shows near the corners.
    PlaneShot(int width, int height, int r, int g, int b)
    {
        using namespace kesp::ledra;
        zdtest::SharedGLContext();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameCount(kFrames);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        engine->SetProject(project);
        // Eight-bit levels become fractions of 1: 200 is 200 / 255 = 0.784.
        auto solid =
            SolidAsset::Create(L"Plane", KespColor(r / 255.0f, g / 255.0f, b / 255.0f, 1, false), width, height, 1.0);
        project->Assets().All().PushBack(solid);
        // Runs for 100 frames, well past the end of the 3-frame shot, so the plane is there in
        // every exported frame.
        auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().Insert(0, layer);
    }
};

// One export: the frame size, the plane's colour and the color_space value that ffprobe has to
// report.
struct ColourCase {
    const char* name;
    int width, height;
    int rgb[3];
    const char* tag; // the matrix the file names
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class ExportColour : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ExportColour, PlaneDecodesToItsColourInTheFfmpegProgram)
{
    const ColourCase& c = GetParam();
    PlaneShot shot(c.width, c.height, c.rgb[0], c.rgb[1], c.rgb[2]);
    zdtest::TempFolder folder;
    const QString path = folder.Path("plane.mp4");
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = c.width;
    v.height = c.height;
    v.profile = 2;
    v.level = 15;
    v.bitrateMode = 0;
    v.bitrate = 8000000;
    v.frameRate = 25.0;
    // The null pointer stands where the AAC settings would go; the Exporter is given a Tovel all
    // the same.
    auto delegate = std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, nullptr);
    auto audio = kesp::tovel::Tovel::Create();
    auto exporter = Exporter::Create(shot.project, shot.composition, delegate, shot.engine, audio);
    QString error;
    ASSERT_TRUE(exporter->Begin(&error)) << error.toStdString();
    for (int frame = 0; frame < kFrames; ++frame)
        ASSERT_TRUE(exporter->RenderFrame(frame, false, &error)) << error.toStdString();
    ASSERT_TRUE(exporter->Finish(&error)) << error.toStdString();
    ASSERT_EQ(exporter->Delegate()->Finish(), 0);

    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "stream=color_space,color_range,color_primaries", "-of",
                 "default=nw=1", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString facts = probe.readAllStandardOutput();
    // The two lines must follow each other as ffprobe prints them, for 640 x 360 color_range=tv
    // and then color_space=smpte170m. The primaries are asked for as well, but just appear in the
    // text shown on failure.
    EXPECT_TRUE(facts.contains(QStringLiteral("color_range=tv\ncolor_space=%1\n").arg(c.tag))) << facts.toStdString();

    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray decoded = ffmpeg.readAllStandardOutput();
    // Raw RGB has no headers: 640 x 360 gives 640 * 360 * 3 * 3 = 2073600 bytes for the three
    // frames.
    ASSERT_EQ(decoded.size(), c.width * c.height * 3 * kFrames);
    // The first and last frames, at the centre and near the corners.
    for (const int frame : {0, kFrames - 1}) {
        // 8 and width - 9 mirror each other, with 8 pixels between the sample and the edge on
        // either side.
        for (const auto& [x, y] :
             {std::pair{c.width / 2, c.height / 2}, std::pair{8, 8}, std::pair{c.width - 9, c.height - 9}}) {
            // Rows of the earlier frames, then the row, then the column: frame 2 at (320, 180) of
            // 640 x 360 is ((2 * 360 + 180) * 640 + 320) * 3 = 1728960.
            const char* p = decoded.constData() + ((std::size_t(frame) * c.height + y) * c.width + x) * 3;
            // Two levels cover the rounding to 8-bit YUV and back. A wrong matrix goes far past
            // that: (200, 50, 50) written with BT.709 and read with BT.601 comes out with a red of
            // about 187.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE(std::abs(int(std::uint8_t(p[channel])) - c.rgb[channel]), 2)
                    << c.name << ": frame " << frame << " at " << x << "," << y << " channel " << channel << " reads "
                    << int(std::uint8_t(p[channel])) << " for " << c.rgb[channel];
        }
    }
}

// The same three colours run at HD and at smaller sizes, so one matrix used for all sizes would
// fail half of the rows. 576 lines ask for bt470bg, 480 and 360 for smpte170m: two tags that share
// their coefficients.
INSTANTIATE_TEST_SUITE_P(Planes, ExportColour,
                         ::testing::Values(ColourCase{"HD brick", 1920, 1080, {200, 50, 50}, "bt709"},
                                           ColourCase{"HD sky", 1280, 720, {30, 144, 255}, "bt709"},
                                           ColourCase{"HD leaf", 1920, 1080, {90, 200, 120}, "bt709"},
                                           ColourCase{"SD brick", 640, 360, {200, 50, 50}, "smpte170m"},
                                           ColourCase{"SD sky", 720, 576, {30, 144, 255}, "bt470bg"},
                                           ColourCase{"SD leaf", 640, 480, {90, 200, 120}, "smpte170m"}));

} // namespace
