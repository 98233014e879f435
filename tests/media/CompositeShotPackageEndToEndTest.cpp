// A template composite shot saved as a package and brought back through the real main window
// under Xvfb: the bin's "Save As..." writes the zip through the template dialog, File > Import >
// Composite Shot takes it in Qt's own file dialog, and the shot's picture comes from the
// unpacked copy. The shot that comes back opens in the viewer with its movie decoded from that
// copy as ffmpeg decodes it, and it equals the shot it was saved from in its layers, settings
// and rendered frames.

#include "MediaEndToEnd.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "support/CanonicalShotXml.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/RenderedFrame.h"
#include "support/SentMouse.h"
#include "support/ViewScalePick.h"

#include "common/AssetUtilities.h"
#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/FontCache.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaImportMenu.h"
#include "media/MediaTreeWidget.h"
#include "media/SaveCompTemplateDialog.h"
#include "shell/WindowHeaderWidget.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <archive.h>
#include <archive_entry.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QStringList ZipEntries(const QString& path)
{
    QStringList names;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            names << QString::fromUtf8(archive_entry_pathname(entry));
    }
    archive_read_free(a);
    return names;
}

/// Packages unpack into the user's objects folder, which every test of this program shares, and
/// an unpacked file is kept where it is not older than the package's entry: a package of the same
/// name that an earlier test made within the same second would stand in for this test's own.
void ForgetUnpackedPackages() { QDir(media::MediaCommon::PackageContentFolder()).removeRecursively(); }

/// Double-clicks the first published property of the template dialog and types `name` over it.
void RenameFirstProperty(media::SaveCompTemplateDialog* dialog, const QString& name)
{
    auto* tree = dialog->findChild<QTreeView*>("treeViewCompTemplateProperties");
    ASSERT_TRUE(tree);
    QApplication::setActiveWindow(dialog);
    const QPoint at = tree->visualRect(tree->model()->index(0, 0)).center();
    zdtest::DoubleClick(tree->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }, 5000));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(0);
}

/// The bin's "Save As..." of the shot answered in the template dialog: `package` typed into the
/// file dialog of its "Browse Save Location" button, `rename` typed over the first published
/// property's name when it is given, and its Save button clicked; the archive's entries.
QStringList SaveAsPackage(media::MediaPanelWidget* content, const std::shared_ptr<CompositionAsset>& shot,
                          const QString& package, const QString& rename = QString())
{
    EXPECT_TRUE(zdtest::ClickBinRow(content->Tree(), shot->ID())) << "the shot's row is out of view";
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<media::SaveCompTemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        bool typed = false;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* files) { typed = zdtest::TypeIntoFileDialog(files, package, QDialogButtonBox::Save); },
            [&] {
                EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonFile"))))
                    << "Browse Save Location";
            });
        EXPECT_TRUE(typed) << "the package's path typed into the file dialog";
        EXPECT_EQ(dialog->Info().filePath, package);
        if (!rename.isEmpty())
            RenameFirstProperty(dialog, rename);
        QTest::mouseClick(dialog->findChild<QToolButton*>("toolButtonSave"), Qt::LeftButton);
    });
    answer.start(20);
    EXPECT_TRUE(zdtest::PickFromBinRowMenu(content->Tree(), shot->ID(), QStringLiteral("Save As...")))
        << "\"Save As...\" from the shot's row menu";
    return ZipEntries(package);
}

TEST(CompositeShotPackageEndToEnd, ATemplateShotSavedAsAPackageImportsBackWithItsMediaFromTheUnpackedCopy)
{
    ForgetUnpackedPackages();
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    QApplication::setActiveWindow(editor.window.get());
    const auto model = tree->Model();
    const auto project = model->CurrentProject();

    const auto still =
        media::MediaCommon::CreateImageAsset(model, nullptr, QStringLiteral(ZD_TEST_DATA_DIR "/still.png"));
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(64);
    settings.SetHeight(36);
    auto shot = CompositionAsset::Create(L"Name", settings);
    shot->Layers().PushBack(AssetLayer::Create(still->ID(), still->Name(), 0, 10, true, false));
    // Its opacity published with a slider wider than the layer's own range.
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*shot->Layers()[0], "opacity"),
                                     std::make_shared<PluginUISliderFloat>(nullptr, L"Opacity", L"%", L"opacity", 0x40,
                                                                           0.0f, 1000.0f, 0.0f, 50.0f, 1));
    common::AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);

    // "Save As..." of the template shot: the template dialog, the published property renamed
    // there, its Save button, the zip.
    const QString package = editor.folder.Path("Name.zavpxcs");
    const QStringList entries = SaveAsPackage(content, shot, package, QStringLiteral("Fade"));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), QString("Name.zavpxcs/"));
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Name.zavpxcs"));
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Media/still.png"));

    // File > Import > Composite Shot with the package.
    const std::size_t before = project->Assets().Count();
    bool picked = false;
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) { EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, package, QDialogButtonBox::Open)); },
        [&] {
            picked = editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                            {QStringLiteral("Import"), QStringLiteral("Composite Shot")});
        });
    ASSERT_TRUE(picked) << "File > Import > Composite Shot";
    ASSERT_EQ(project->Assets().Count(), before + 2);
    const auto back = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().All()[before + 1]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), std::wstring(L"Name"));
    EXPECT_TRUE(back->Template().HasPublishedProperties());
    // The name typed in the dialog is the shot's and the package's; the control the package
    // brings keeps its key and takes the layer's range.
    const auto ownUI = shot->Template().TemplatePropertyUI();
    ASSERT_EQ(ownUI->ChildNodes().size(), 1u);
    EXPECT_EQ(ownUI->ChildNodes()[0]->Label(), L"Fade");
    const auto backUI = back->Template().TemplatePropertyUI();
    ASSERT_EQ(backUI->ChildNodes().size(), 1u);
    EXPECT_EQ(backUI->ChildNodes()[0]->Label(), L"Fade");
    const auto control = std::dynamic_pointer_cast<const PluginUISliderFloat>(
        back->Template().GetPropertyUINode(back->Template().PublishedProperties()[0]));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Name(), L"opacity");
    EXPECT_FLOAT_EQ(control->Maximum(), 100.0f);
    EXPECT_FLOAT_EQ(control->SoftMaximum(), 50.0f);
    EXPECT_TRUE(tree->ItemForID(back->ID())->isSelected());
    const auto& layer = static_cast<const AssetLayer&>(*back->Layers()[0]);
    const auto picture = std::dynamic_pointer_cast<ImageAsset>(project->Assets().GetByID(layer.AssetID()));
    ASSERT_TRUE(picture);
    const QString unpacked = QString::fromStdWString(picture->Filename());
    EXPECT_TRUE(unpacked.endsWith("Name.zavpxcs/Media/still.png")) << unpacked.toStdString();
    EXPECT_NE(unpacked, QString::fromStdWString(still->Filename()));
    EXPECT_EQ(picture->Status(), ImageAsset::Status_Found);
    EXPECT_EQ(QImage(unpacked).size(), QImage(QStringLiteral(ZD_TEST_DATA_DIR "/still.png")).size());
}

using Point3 = qvtl::matl::QvPoint<3, float>;

// The movie of the shots below: ffmpeg's moving test picture, 320 x 240 at 25 frames a second
// for two seconds (see data/make_fixtures.sh).
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kRate = 25.0;
// What the view may differ from ffmpeg's decoding by (see the viewer test below).
constexpr double kMeanLevels = 5.0;
constexpr double kCloseShare = 0.9;

KeyFramePtr Key(int frame, const PropertyValue& value)
{
    return KeyFrame::Create(int(std::lround(frame * 1000.0 / kRate)), value, KeyFrame::TemporalLinear);
}

/// Frame `frame` of the movie as the test's own ffmpeg child decodes it: RGB rows top-down.
QByteArray DecodedFrame(const QString& path, int frame)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(frame), "-frames:v", "1",
                  "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return ffmpeg.readAllStandardOutput();
}

/// How far a picture shown in `area` of `image` lies from an RGB picture of the area's size:
/// the mean difference of a channel, in 8-bit levels, and the share of pixels none of whose
/// channels differ by more than 24 levels.
struct Difference {
    double mean = 255;
    double close = 0;
};

Difference Compare(const QImage& image, const QRect& area, const QByteArray& rgb)
{
    Difference d;
    if (rgb.size() != area.width() * area.height() * 3 || !image.rect().contains(area))
        return d;
    double sum = 0;
    int close = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb shown = image.pixel(area.left() + x, area.top() + y);
            const auto* want = reinterpret_cast<const std::uint8_t*>(rgb.constData()) + (y * area.width() + x) * 3;
            const int diffs[3] = {std::abs(qRed(shown) - want[0]), std::abs(qGreen(shown) - want[1]),
                                  std::abs(qBlue(shown) - want[2])};
            sum += diffs[0] + diffs[1] + diffs[2];
            close += *std::max_element(diffs, diffs + 3) <= 24;
        }
    const double pixels = double(area.width()) * area.height();
    d.mean = sum / (3 * pixels);
    d.close = close / pixels;
    return d;
}

/// The same for two RGB pictures of one size.
Difference Compare(const QByteArray& a, int width, int height, const QByteArray& b)
{
    if (a.size() != width * height * 3)
        return Difference();
    const QImage image(reinterpret_cast<const uchar*>(a.constData()), width, height, width * 3, QImage::Format_RGB888);
    return Compare(image.convertToFormat(QImage::Format_RGB32), QRect(0, 0, width, height), b);
}

/// The editor with what the viewer and the bin's media need, a new project, and its bin.
struct PackageEditor {
    Editor editor;
    zdtest::MediaServices services{editor};
    media::MediaPanelWidget* content = nullptr;

    PackageEditor()
    {
        ForgetUnpackedPackages();
        GiveRenderServices(editor);
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        content = zdtest::MediaContent(editor);
        EXPECT_TRUE(content);
        QApplication::setActiveWindow(editor.window.get());
    }
    std::shared_ptr<media::MediaModel> Model() const { return content->Tree()->Model(); }

    /// The movie filed in the bin by its "Import..." button, once it has opened.
    std::shared_ptr<MediaAsset> ImportMovie(const QString& path) const
    {
        const std::size_t before = editor.Project()->Assets().Count();
        EXPECT_TRUE(zdtest::ImportFromTheBinsButton(content, {path})) << "Import...";
        std::vector<std::shared_ptr<MediaAsset>> added;
        for (std::size_t i = before; i < editor.Project()->Assets().Count(); ++i)
            if (const auto media = std::dynamic_pointer_cast<MediaAsset>(editor.Project()->Assets().All()[i]))
                added.push_back(media);
        EXPECT_EQ(added.size(), 1u);
        const auto movie = added.size() == 1 ? added.front() : nullptr;
        EXPECT_TRUE(movie);
        if (movie) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return movie->IsMediaLoaded() && !movie->IsOffline(); }, 60000));
        }
        return movie;
    }

    /// A 320 x 240 shot "Name" of `frames` at 25 a second holding the movie over its whole
    /// length, its opacity published, filed in the bin.
    std::shared_ptr<CompositionAsset> MovieShot(const std::shared_ptr<MediaAsset>& movie, int frames) const
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(kRate);
        settings.SetFrameCount(frames);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        auto shot = CompositionAsset::Create(L"Name", settings);
        auto layer = AssetLayer::Create(movie->ID(), movie->Name(), 0, frames, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*layer, "opacity"));
        common::AssetUtilities::RegisterAsset(Model(), nullptr, shot, 0, 1);
        return shot;
    }

    /// An empty 320 x 240 shot `name` of `frames` at 25 a second, filed in the bin.
    std::shared_ptr<CompositionAsset> EmptyShot(const wchar_t* name, int frames) const
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(kRate);
        settings.SetFrameCount(frames);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        auto shot = CompositionAsset::Create(name, settings);
        common::AssetUtilities::RegisterAsset(Model(), nullptr, shot, 0, 1);
        return shot;
    }

    QStringList SaveAsPackage(const std::shared_ptr<CompositionAsset>& shot, const QString& package) const
    {
        return ::SaveAsPackage(content, shot, package);
    }

    /// File > Import > Composite Shot of `package` in Qt's file dialog; the one shot it added.
    std::shared_ptr<CompositionAsset> ImportPackage(const QString& package) const
    {
        const auto before = zdtest::ShotsOf(editor.Project());
        bool picked = false;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, package, QDialogButtonBox::Open));
            },
            [&] {
                picked = editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                                {QStringLiteral("Import"), QStringLiteral("Composite Shot")});
            });
        EXPECT_TRUE(picked) << "File > Import > Composite Shot";
        std::vector<std::shared_ptr<CompositionAsset>> added;
        for (const auto& shot : zdtest::ShotsOf(editor.Project()))
            if (std::find(before.begin(), before.end(), shot) == before.end())
                added.push_back(shot);
        EXPECT_EQ(added.size(), 1u);
        return added.size() == 1 ? added.front() : nullptr;
    }

    /// The movie the shot's bottom layer shows, once it has opened; null when it has none.
    std::shared_ptr<MediaAsset> LoadedMovieOf(const std::shared_ptr<CompositionAsset>& shot) const
    {
        const auto* layer = dynamic_cast<const AssetLayer*>(shot->Layers()[shot->Layers().size() - 1].get());
        const auto movie = layer
            ? std::dynamic_pointer_cast<MediaAsset>(editor.Project()->Assets().GetByID(layer->AssetID()))
            : nullptr;
        if (!movie || !QTest::qWaitFor([&] { return movie->IsMediaLoaded() && !movie->IsOffline(); }, 60000))
            return nullptr;
        return movie;
    }
};

/// Where the viewer's view shows a frame of the shot's size at zoom 1: the pixels that are not
/// the view's own colour around the frame.
QRect ShownFrame(viewer::OpenGLView* view) { return FrameOnSurround(view->grabFramebuffer(), view->BackgroundColor()); }

// The package's shot comes in from File > Import as a template that is not editable; dragged from
// the bin into the viewer of an empty shot of its size and shown there, it shows the package's
// movie as the unpacked copy decodes: the movie's frames 0 and 30, ffmpeg decoding the same copy in
// a child process. Two decoders scale the chroma their own ways: at the picture's colour edges and
// in its noise squares the view differs from ffmpeg by more than 24 levels (about one pixel in
// twenty), elsewhere by a level or two, a mean under 5 levels in all. The movie's other frame
// differs by a mean of 15 and at one pixel in six; swapped channels or a picture left undecoded by
// far more.
TEST(CompositeShotPackageEndToEnd, ThePackagesShotShowsInTheViewerWithItsMovieDecodedFromTheUnpackedCopy)
{
    PackageEditor e;
    ASSERT_TRUE(e.content);
    const auto movie = e.ImportMovie(QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4"));
    ASSERT_TRUE(movie);
    const auto shot = e.MovieShot(movie, 50);
    const auto holder = e.EmptyShot(L"Holder", 50);
    const QString package = e.editor.folder.Path("Name.zavpxcs");
    const QStringList entries = e.SaveAsPackage(shot, package);
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Media/clip.mp4")) << entries.join(", ").toStdString();

    const auto back = e.ImportPackage(package);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->Template().IsEditable());
    const auto copy = e.LoadedMovieOf(back);
    ASSERT_TRUE(copy);
    const QString unpacked = QString::fromStdWString(copy->Filename());
    EXPECT_TRUE(unpacked.endsWith("Name.zavpxcs/Media/clip.mp4")) << unpacked.toStdString();
    EXPECT_NE(copy->ID(), movie->ID());

    // Neither the bin's double click nor Make Composite Shot opens a template that is not
    // editable: it goes into a shot as a layer. The empty shot opened by a double click on its
    // row and shown in the viewer, the bin's tab clicked to the front, and the imported shot's row
    // dragged onto the view: a layer of it from the playhead, frame 0.
    DazezovScreen* screen = e.editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const ShownShot opened = ShowShotInViewer(e.editor, screen, holder->ID());
    ASSERT_TRUE(opened.view && opened.model) << "the empty shot in the viewer";
    ASSERT_EQ(opened.model->PlayheadFrame(), 0);
    ASSERT_TRUE(ShowPanelByItsTab(screen->PanelManager().Panel(common::PanelTypeMedia))) << "the bin's tab";
    media::MediaTreeWidget* tree = e.content->Tree();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* row = tree->RowWidget(back->ID());
            return row && row->isVisible();
        },
        20000))
        << "the imported shot's row is shown in the bin";
    ASSERT_TRUE(opened.view->isVisible());
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, back->ID(), opened.view, opened.view->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder->Layers().size() == 1; }, 10000)) << "the drop made a layer";
    const auto* nested = dynamic_cast<const AssetLayer*>(holder->Layers()[0].get());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->AssetID(), back->ID());
    EXPECT_EQ(nested->StartFrame(), 0);
    EXPECT_FALSE(e.editor.window->ExistingDazezovScreen()->PanelManager().PanelByID(back->ID()))
        << "the template opened no panel of its own";
    const ShownShot shown = WaitForShownShot(screen, holder->ID(), QSize(kWidth + 20, kHeight + 20));
    ASSERT_TRUE(shown.view);
    viewer::OpenGLView* view = shown.view;
    ASSERT_EQ(view->devicePixelRatioF(), 1.0) << "one view pixel a shot pixel at zoom 1";
    ASSERT_TRUE(zdtest::PickViewScale(shown.viewer, QStringLiteral("100%"))) << "100% from the viewer's scale menu";
    // The dropped layer is selected, its outline around the picture: Escape in the viewer (its
    // keys reached as the playhead's steps reach them) deselects it.
    ASSERT_TRUE(MovePlayheadTo(e.editor, view, *shown.model, 0));
    QTest::keyClick(view, Qt::Key_Escape);

    const QString source = QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4");
    for (const int frame : {0, 30}) {
        SCOPED_TRACE(frame);
        const QByteArray expected = DecodedFrame(unpacked, frame);
        ASSERT_EQ(expected.size(), kWidth * kHeight * 3);
        // The check tells frames apart: the movie's other frame is far from this one.
        const Difference other = Compare(DecodedFrame(source, 30 - frame), kWidth, kHeight, expected);
        EXPECT_GT(other.mean, 2 * kMeanLevels);
        EXPECT_LT(other.close, kCloseShare);
        EXPECT_TRUE(MovePlayheadTo(e.editor, view, *shown.model, frame));
        QRect area;
        Difference d;
        const bool drawn = QTest::qWaitFor(
            [&] {
                area = ShownFrame(view);
                if (area.size() != QSize(kWidth, kHeight))
                    return false;
                d = Compare(view->grabFramebuffer(), area, expected);
                return d.mean < kMeanLevels && d.close > kCloseShare;
            },
            30000);
        EXPECT_TRUE(drawn) << "frame at " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height()
                           << ", mean difference " << d.mean << ", close " << d.close;
        EXPECT_NEAR(area.center().x(), view->width() / 2.0, 2.0);
        EXPECT_NEAR(area.center().y(), view->height() / 2.0, 2.0);
    }
}

// "Save As..." of a template shot as a package and File > Import of it: the shot that comes back
// has the saved shot's settings, layers, keys and published properties (its XML differs only in
// the identifiers), and the editor's engine renders it as it renders the saved shot, frame for
// frame, byte for byte (the same decoder reads the same bytes of the movie and its copy).
TEST(CompositeShotPackageEndToEnd, APackageImportedBackEqualsItsShotInLayersSettingsAndRenderedFrames)
{
    PackageEditor e;
    ASSERT_TRUE(e.content);
    const auto movie = e.ImportMovie(QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4"));
    ASSERT_TRUE(movie);
    const auto shot = e.MovieShot(movie, 40);
    shot->Settings().SetPixelAspectRatio(PAR_Custom);
    shot->Settings().SetCustomPixelAspectRatio(1.25);
    shot->RenderSettings().SetMotionBlurEnabled(true);
    shot->RenderSettings().SetShutterAngle(90.0f);
    shot->RenderSettings().SetFogColor(KespColor(0.2f, 0.4f, 0.6f, 1.0f, false));
    auto& movieLayer = *shot->Layers()[0];
    movieLayer.Properties()->KeyFrames("position").Add(Key(0, PropertyValue(Point3{-40, 0, 0})));
    movieLayer.Properties()->KeyFrames("position").Add(Key(39, PropertyValue(Point3{40, 20, 0})));
    movieLayer.Properties()->SetStaticValue("rotationZ", PropertyValue(10.0f));
    // A blue plane on top, fading out, its scale published.
    auto plane = SolidAsset::Create(L"Card", KespColor(0.1f, 0.2f, 0.9f, 1.0f, false), 96, 64, 1.0);
    common::AssetUtilities::RegisterAsset(e.Model(), nullptr, plane, 0, 1);
    auto card = AssetLayer::Create(plane->ID(), L"Card", 5, 35, true, false);
    card->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    card->Properties()->SetStaticValue("position", PropertyValue(Point3{70, -50, 0}));
    card->Properties()->KeyFrames("opacity").Add(Key(5, PropertyValue(100.0f)));
    card->Properties()->KeyFrames("opacity").Add(Key(34, PropertyValue(20.0f)));
    shot->Layers().Insert(0, card);
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*card, "scale"));

    const QString package = e.editor.folder.Path("Name.zavpxcs");
    const QStringList entries = e.SaveAsPackage(shot, package);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), QString("Name.zavpxcs/"));
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Name.zavpxcs"));
    const auto back = e.ImportPackage(package);
    ASSERT_TRUE(back);

    EXPECT_EQ(zdtest::CanonicalShotXml(*back).toStdString(), zdtest::CanonicalShotXml(*shot).toStdString())
        << "only the identifiers differ";
    EXPECT_EQ(back->Name(), shot->Name());
    EXPECT_TRUE(back->Settings() == shot->Settings());
    EXPECT_EQ(back->RenderSettings().ShutterAngle(), 90.0f);
    ASSERT_EQ(back->Layers().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back->Layers()[i]->Name(), shot->Layers()[i]->Name()) << i;
        EXPECT_EQ(back->Layers()[i]->StartFrame(), shot->Layers()[i]->StartFrame()) << i;
        EXPECT_EQ(back->Layers()[i]->EndFrame(), shot->Layers()[i]->EndFrame()) << i;
    }
    EXPECT_EQ(back->Layers()[1]->Properties()->KeyFrames("position").Count(), 2);
    EXPECT_EQ(back->Template().PublishedProperties().size(), 2u);
    ASSERT_TRUE(e.LoadedMovieOf(back));
    const auto* backCard = dynamic_cast<const AssetLayer*>(back->Layers()[0].get());
    ASSERT_TRUE(backCard);
    const auto backPlane =
        std::dynamic_pointer_cast<SolidAsset>(e.editor.Project()->Assets().GetByID(backCard->AssetID()));
    ASSERT_TRUE(backPlane);
    EXPECT_NE(backPlane->ID(), plane->ID());

    zdtest::SharedGLContext();
    const auto engine =
        kesp::glarn::Glarn::Create({}, FontCache::Create(), QCoreApplication::organizationName().toStdString(),
                                   QCoreApplication::applicationName().toStdString(), false, false, false);
    engine->SetProject(e.editor.Project());
    QByteArray previous;
    for (const int frame : {0, 20, 39}) {
        SCOPED_TRACE(frame);
        zdtest::SharedGLContext();
        const QByteArray saved = zdtest::RenderedFrame(*engine, shot, frame, kWidth, kHeight);
        const QByteArray imported = zdtest::RenderedFrame(*engine, back, frame, kWidth, kHeight);
        ASSERT_EQ(saved.size(), kWidth * kHeight * 3);
        EXPECT_TRUE(imported == saved) << "mean difference " << Compare(imported, kWidth, kHeight, saved).mean;
        // The frames move on: the render follows the keys and the movie.
        EXPECT_GT(Compare(saved, kWidth, kHeight, previous).mean, 2.0);
        previous = saved;
    }
}

} // namespace
