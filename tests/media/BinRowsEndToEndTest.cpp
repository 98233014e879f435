// The bin's rows in the real main window under Xvfb: one asset of each kind (a 1080p movie with
// sound, a WAV, a PNG, a half-transparent plane, a composite shot with a stored thumbnail, a
// glTF model and an animation whose file is gone) shows its picture and its facts in preview
// mode and shrinks to a name line in list mode; ten movies loading their thumbnails leave the
// interface thread running its timers.

#include "BinMenus.h"
#include "MediaEndToEnd.h"

#include "common/AssetUtilities.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaTreeWidget.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace kesp;
using kesp::ui::media::AbstractMediaWidget;

namespace {

/// How long, in milliseconds, the kernel has kept the calling thread ready to run with no
/// processor free for it (the second figure of its schedstat).
qint64 QueuedMs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
}

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

/// `source` fitted into `box` with its ratio kept, as Qt's sizes scale: the side that fits is
/// kept, the other follows it with its fraction dropped.
QSize Fitted(QSize source, QSize box)
{
    const int width = int(qint64(box.height()) * source.width() / source.height());
    if (width <= box.width())
        return QSize(width, box.height());
    return QSize(box.width(), int(qint64(box.width()) * source.height() / source.width()));
}

/// A glTF file of three nodes under the scene's root, each with a mesh of one triangle (all
/// three read the same corners), the buffer inline.
void WriteThreeTriangles(const QString& path)
{
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const QByteArray buffer = QByteArray(reinterpret_cast<const char*>(corners), sizeof corners).toBase64();
    const QByteArray text =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1,2]}],)"
        R"("nodes":[{"name":"left","mesh":0},{"name":"middle","mesh":1,"translation":[2,0,0]},)"
        R"({"name":"right","mesh":2,"translation":[4,0,0]}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]},{"primitives":[{"attributes":{"POSITION":0}}]},)"
        R"({"primitives":[{"attributes":{"POSITION":0}}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
        R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
        + buffer + R"("}]})";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

AbstractMediaWidget* RowNamed(ui::media::MediaTreeWidget* tree, const QString& name)
{
    for (const auto& [id, asset] : tree->Model()->Assets())
        if (QString::fromStdWString(asset->Name()) == name)
            return tree->RowWidget(id);
    return nullptr;
}

QImage Shown(const AbstractMediaWidget* row) { return row->Thumbnail()->pixmap(Qt::ReturnByValue).toImage(); }

/// A row whose picture has arrived: no preview on its way and no animation.
bool Settled(const AbstractMediaWidget* row)
{
    return row && !row->IsLoadingPreview() && !row->Thumbnail()->IsAnimated() && !Shown(row).isNull();
}

/// The bin's display mode, switched by a click on its tool button as the user does.
void ClickMode(ui::media::MediaPanelWidget* content, const char* button)
{
    auto* mode = content->findChild<QToolButton*>(button);
    ASSERT_TRUE(mode && mode->isVisible()) << button;
    QTest::mouseClick(mode, Qt::LeftButton, Qt::NoModifier, mode->rect().center());
    ASSERT_TRUE(mode->isChecked()) << button;
}

} // namespace

TEST(BinRowsEndToEnd, EachKindOfAssetShowsItsPictureAndFactsAndListModeShowsNamesOnly)
{
    zdtest::TempFolder files;
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    ui::media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    ui::media::MediaTreeWidget* tree = content->Tree();
    const auto model = tree->Model();
    ClickMode(content, "toolButtonFileListLarge");

    content->Actions()->ImportFiles({Fixture("clip1080.mp4"), Fixture("tone.wav"), Fixture("still.png")});

    auto plane = ledra::SolidAsset::Create(L"Half plane", ledra::KespColor(0.2f, 0.6f, 1.0f, 0.5f, false), 32, 16, 1.0);
    ui::common::AssetUtilities::RegisterAsset(model, nullptr, plane, 0, 1);

    const QString thumbnailPath = files.Path("shot.png");
    QImage stored(300, 100, QImage::Format_ARGB32);
    stored.fill(qRgb(10, 120, 230));
    ASSERT_TRUE(stored.save(thumbnailPath));
    ledra::AudioVideoSettings settings;
    settings.SetWidth(1920);
    settings.SetHeight(1080);
    settings.SetFrameRate(29.97002997);
    settings.SetFrameCount(300);
    settings.SetAudioSampleRate(ledra::AudioVideoSettings::AudioSampleRateFromValue(48000));
    auto shot = ledra::CompositionAsset::Create(L"Shot", settings);
    shot->SetThumbnailPath(thumbnailPath.toStdWString());
    ui::common::AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);

    const QString modelPath = files.Path("triangles.gltf");
    WriteThreeTriangles(modelPath);
    std::shared_ptr<ledra::Model3DAsset> triangles;
    try {
        triangles = ledra::Model3DAsset::Create(modelPath.toStdWString(), *ledra::Model3DImportOptions::Create());
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(triangles->RootGroup());
    const auto& groups = triangles->RootGroup()->ChildGroups();
    ASSERT_EQ(groups.size(), 3u);
    // Two of the three nodes move on their own.
    groups[0]->SetUseIndividualTransform(true);
    groups[1]->SetUseIndividualTransform(false);
    groups[2]->SetUseIndividualTransform(true);
    ui::common::AssetUtilities::RegisterAsset(model, nullptr, triangles, 0, 1);
    auto walker = ledra::Model3DAnimationAsset::Create(files.Path("gone/walker.gltf").toStdWString());
    ui::common::AssetUtilities::RegisterAsset(model, nullptr, walker, 0, 1);
    ASSERT_EQ(tree->AssetRowCount(), 7);

    struct Row {
        QString name;
        QString description;
    };
    const Row rows[] = {
        {"clip1080.mp4", "1920 x 1080 pixels\n00:00:01:00 @ 25fps, stereo @ 48000Hz"},
        {"tone.wav", "00:00:01:00, mono @ 48000Hz"},
        {"still.png", "64 x 36 pixels"},
        {"Half plane", "32 x 16 pixels"},
        {"Shot", "1920 x 1080 pixels\n00:00:10:00 @ 29.97fps, stereo @ 48000Hz"},
        {"triangles.gltf", "3 face(s)\n2 transform group(s)"},
        {"walker.gltf", "File Not Found"},
    };
    for (const Row& row : rows) {
        auto* widget = RowNamed(tree, row.name);
        ASSERT_TRUE(widget) << row.name.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Settled(widget); }, 60000)) << row.name.toStdString();
        EXPECT_EQ(widget->height(), 68) << row.name.toStdString();
        EXPECT_TRUE(widget->Description()->isVisible()) << row.name.toStdString();
        if (!row.description.isEmpty()) {
            EXPECT_EQ(widget->Description()->text(), row.description) << row.name.toStdString();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto sound = std::static_pointer_cast<ledra::MediaAsset>(
                model->Project()->Assets().GetByID(RowNamed(tree, "tone.wav")->ID()));
            return sound->AudioStream() && sound->AudioStream()->WaveformPreviewAvailable()
                && Settled(RowNamed(tree, "tone.wav"));
        },
        60000));
    const double ratio = RowNamed(tree, "clip1080.mp4")->devicePixelRatioF();
    const QSize box(int(106 * ratio), int(60 * ratio));

    // The movie: frame 0 fitted into the box.
    {
        const QImage frame = zdtest::FirstFrameOf(Fixture("clip1080.mp4"));
        ASSERT_EQ(frame.size(), QSize(1920, 1080));
        const QImage shown = Shown(RowNamed(tree, "clip1080.mp4"));
        EXPECT_EQ(shown.size(), Fitted(frame.size(), box));
        zdtest::ExpectScaledFrom(shown, frame, 40);
    }
    // The picture file, fitted the same way.
    {
        const QImage still(Fixture("still.png"));
        const QImage shown = Shown(RowNamed(tree, "still.png"));
        EXPECT_EQ(shown.size(), Fitted(still.size(), box));
        zdtest::ExpectScaledFrom(shown, still.convertToFormat(QImage::Format_ARGB32), 40);
    }
    // The sound: its waveform laid at a quarter over the dark green ground, so every channel lies
    // between three quarters of the ground (black laid on it) and that plus a quarter of white;
    // the tone draws more than one colour.
    {
        const QImage shown = Shown(RowNamed(tree, "tone.wav")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shown.isNull());
        const QColor ground(37, 75, 52);
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                const auto within = [](int value, int under) {
                    return value >= int(under * 0.75) - 1 && value <= int(under * 0.75 + 255 * 0.25) + 1;
                };
                ASSERT_TRUE(within(c.red(), ground.red()) && within(c.green(), ground.green())
                            && within(c.blue(), ground.blue()) && c.alpha() == 255)
                    << x << "," << y << ": " << c.red() << " " << c.green() << " " << c.blue();
                colours.insert(c.rgb());
            }
        EXPECT_GT(colours.size(), 1) << "the tone draws its waveform";
    }
    // The half-transparent plane: its colour at half over the 8-pixel checkerboard of light
    // (204) and dark (153) grey squares.
    {
        const QImage shown = Shown(RowNamed(tree, "Half plane")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shown.isNull());
        const int colour[3] = {51, 153, 255};
        for (const QPoint probe :
             {QPoint(2, 2), QPoint(int(10 * ratio), int(3 * ratio)), QPoint(int(20 * ratio), int(20 * ratio)),
              QPoint(int(90 * ratio), int(50 * ratio))}) {
            const int square = (int(probe.x() / ratio) / 8 + int(probe.y() / ratio) / 8) % 2;
            const int under = square == 0 ? 204 : 153;
            const QColor c = shown.pixelColor(probe);
            EXPECT_NEAR(c.red(), (colour[0] + under) / 2.0, 2) << probe.x() << "," << probe.y();
            EXPECT_NEAR(c.green(), (colour[1] + under) / 2.0, 2) << probe.x() << "," << probe.y();
            EXPECT_NEAR(c.blue(), (colour[2] + under) / 2.0, 2) << probe.x() << "," << probe.y();
        }
    }
    // The shot's stored picture, scaled to the row's height with its shape kept.
    {
        const QImage shown = Shown(RowNamed(tree, "Shot"));
        EXPECT_EQ(shown.height(), int(60 * ratio));
        EXPECT_EQ(shown.width(), int(180 * ratio));
        EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(10, 120, 230));
    }

    // List mode: every row is one 23-pixel line with its name, no picture and no facts.
    ClickMode(content, "toolButtonFileListSmall");
    for (const Row& row : rows) {
        auto* widget = RowNamed(tree, row.name);
        EXPECT_EQ(widget->height(), 23) << row.name.toStdString();
        EXPECT_TRUE(widget->Description()->isHidden()) << row.name.toStdString();
        EXPECT_TRUE(!widget->Thumbnail() || widget->Thumbnail()->isHidden()) << row.name.toStdString();
        EXPECT_FALSE(widget->Thumbnail() && widget->Thumbnail()->IsAnimated()) << row.name.toStdString();
    }
    // Back in preview mode the pictures come again.
    ClickMode(content, "toolButtonFileListLarge");
    for (const Row& row : rows) {
        auto* widget = RowNamed(tree, row.name);
        EXPECT_EQ(widget->height(), 68) << row.name.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Settled(widget); }, 60000)) << row.name.toStdString();
    }
}

// The thumbnails are decoded off the interface thread: while ten movies load theirs, a 20 ms
// timer there keeps firing, never more than 100 ms after its last tick but for the time the
// machine kept the thread waiting for a processor. The movies are imported first from the menu
// bar, in list mode, which asks for no pictures; the click on preview mode asks for all ten at
// once.
TEST(BinRowsEndToEnd, TenMoviesLoadingTheirThumbnailsKeepTheInterfaceTimerRunning)
{
    zdtest::TempFolder files;
    QStringList movies;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("movie%1.mp4").arg(i);
        ASSERT_TRUE(QFile::copy(Fixture("clip1080.mp4"), files.Path(name)));
        movies << name;
    }
    Editor editor;
    zdtest::MediaServices services(editor);
    ui::media::MediaPanelWidget* content = zdtest::NewProjectFromMenu(editor);
    ASSERT_TRUE(content) << "File > New... opened no project";
    ui::media::MediaTreeWidget* tree = content->Tree();
    ClickMode(content, "toolButtonFileListSmall");

    ASSERT_NO_FATAL_FAILURE(zdtest::ImportFromMenu(editor, files.Path(), movies));
    ASSERT_EQ(tree->AssetRowCount(), 10);
    const auto rowOf = [&](int i) { return RowNamed(tree, QStringLiteral("movie%1.mp4").arg(i)); };
    const auto mediaOf = [&](int i) {
        return std::static_pointer_cast<ledra::MediaAsset>(tree->Model()->Project()->Assets().GetByID(rowOf(i)->ID()));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 10; ++i) {
                const auto media = mediaOf(i);
                if (!media->IsMediaLoaded() || !media->AudioStream() || !media->AudioStream()->SamplesAvailable())
                    return false;
            }
            return true;
        },
        60000));
    ClickMode(content, "toolButtonFileListLarge");

    // A gap counts what this thread did or waited for between two ticks, less the time the
    // kernel kept it ready with no processor free: a loaded machine delays every program's
    // timers, and only the rest is a stall of the interface.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastQueued = QueuedMs();
    qint64 widest = 0;
    qint64 widestWall = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 queued = QueuedMs();
        widest = std::max(widest, now - last - (queued - lastQueued));
        widestWall = std::max(widestWall, now - last);
        last = now;
        lastQueued = queued;
        ++ticks;
    });
    clock.start();
    timer.start();
    const auto allShown = [&] {
        for (int i = 0; i < 10; ++i)
            if (!Settled(rowOf(i)))
                return false;
        return true;
    };
    EXPECT_FALSE(allShown()) << "the pictures were there before any was decoded";
    ASSERT_TRUE(QTest::qWaitFor(allShown, 60000));
    timer.stop();
    EXPECT_GT(ticks, 0);
    ::testing::Test::RecordProperty("widest_timer_gap_ms", int(widest));
    std::printf("ten thumbnails in %lld ms; %d ticks of 20 ms, widest gap %lld ms (%lld ms with the waits for a "
                "processor)\n",
                clock.elapsed(), ticks, widest, widestWall);
    EXPECT_LE(widest, 100) << "the interface thread stalled while the thumbnails loaded";
    // Each row shows its movie's frame 0 fitted into the box.
    const QImage frame = zdtest::FirstFrameOf(Fixture("clip1080.mp4"));
    const double ratio = rowOf(0)->devicePixelRatioF();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Shown(rowOf(i)).size(), Fitted(frame.size(), QSize(int(106 * ratio), int(60 * ratio)))) << i;
    zdtest::ExpectScaledFrom(Shown(rowOf(9)), frame, 40);
}
