/*
 * Checks how a frame export becomes available, how settings turn into a render request, and how a
 * rendered buffer becomes an image file. Settings go through FrameRequestFor, which sizes the
 * caller's buffer and points the request at it. The tests then fill that buffer by hand in place
 * of a renderer, and WriteImage encodes it and returns the path it wrote, or an empty string on
 * failure. Availability is read from the project's metadata, which SetActive writes, so it has to
 * be set again whenever a test needs another active timeline. The last test drives the whole
 * action with no renderer at hand and checks that nothing is left behind.
 */
#include "exportpanel/ExportFrameAction.h"
#include "exportpanel/ExportFrameDialogModel.h"

#include "common/CommonModel.h"
#include "common/InsertMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include "support/BoxAnswerer.h"
#include "support/TempFolder.h"

#include <ImathBox.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <half.h>

#include <cmath>
#include <cstring>

using namespace kesp::ui::exporter;

namespace {

// The alpha mode is worked out from format and channels, so a test can't ask for a pair that
// AlphaModeFor would not give. Overwrite is on, which lets WriteImage return exactly the path
// passed in; tests of the counter names turn it off themselves.
ExportFrameSettings Settings(int format, int channels, const QString& path, int depth = 1000)
{
    ExportFrameSettings s;
    s.format = format;
    s.channels = channels;
    s.alphaMode = ExportFrameSettings::AlphaModeFor(format, channels);
    s.colorBitDepth = depth;
    s.outputPath = path;
    s.overwrite = true;
    return s;
}

// A file that can't be opened reads as an empty array, so a missing file shows up as a failed
// comparison in the caller.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The active timeline is two metadata entries kept under the project's own ID: its kind and its
// identifier. Both are written together, since a kind left over from an earlier call would be
// paired with the new identifier.
void SetActive(const std::shared_ptr<kesp::ledra::Project>& project, int kind, const qvtl::QvID& id)
{
    project->Metadata().SetIntegerValue(project->ID(), 11000, kind);
    project->Metadata().SetQvIDValue(project->ID(), 11001, id);
}

} // namespace

TEST(ExportFrameAction, AvailableOnlyForAnActiveTimelineWithSomethingToShow)
{
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto empty = CompositionAsset::Create(L"Empty", settings);
    project->Assets().All().PushBack(shot);
    project->Assets().All().PushBack(empty);
    auto plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 20, 10, 1.0);
    project->Assets().All().PushBack(plane);
    shot->Layers().PushBack(AssetLayer::Create(plane->ID(), L"Plane", 0, 10, true, false));

    EXPECT_FALSE(ExportFrameAction::IsAvailable(nullptr));
    EXPECT_FALSE(ExportFrameAction::IsAvailable(project)) << "no active timeline";
    // Each row changes one condition against the single available case, kind 1404 with a shot that
    // has a layer. The last row keeps that good shot and changes the kind alone, so its refusal
    // can't come from the identifier.
    const struct {
        const char* what;
        int kind;
        qvtl::QvID id;
        bool available;
    } rows[] = {
        {"a null identifier", 1404, qvtl::QvID::Null(), false},
        {"a layerless shot", 1404, empty->ID(), false},
        {"a shot with a layer", 1404, shot->ID(), true},
        {"an unknown shot", 1404, qvtl::QvID::Generate(), false},
        {"the empty sequence", 1200, project->Sequence()->ID(), false},
        {"another kind", 1000, shot->ID(), false},
    };
    for (const auto& row : rows) {
        SetActive(project, row.kind, row.id);
        EXPECT_EQ(ExportFrameAction::IsAvailable(project), row.available) << row.what;
    }
    // The table's last row left kind 1000 active, so the good pair has to be restored before the
    // optional identifier is tested. With that argument the given timeline must also be the active
    // one.
    SetActive(project, 1404, shot->ID());
    const qvtl::QvID other = empty->ID();
    EXPECT_FALSE(ExportFrameAction::IsAvailable(project, &other)) << "not the active timeline";
    EXPECT_TRUE(ExportFrameAction::IsAvailable(project, &shot->ID()));
}

TEST(ExportFrameAction, TheActionFollowsItsModelAndTheFirstLayerOfTheActiveShot)
{
    using namespace kesp::ledra;
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    AudioVideoSettings settings;
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    SetActive(project, 1404, shot->ID());
    document->SetProject(project);
    auto model = kesp::ui::composition::CompositionModel::Create(document, shot);
    model->Reset();

    ExportFrameAction action(nullptr);
    EXPECT_EQ(action.text(), "Export Frame...");
    EXPECT_FALSE(action.isEnabled()) << "no model";
    // The shot is already the active timeline here, so the action stays disabled for want of a
    // layer and not for want of metadata.
    action.SetModel(model);
    EXPECT_FALSE(action.isEnabled()) << "a layerless shot";

    auto plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 20, 10, 1.0);
    project->Assets().All().PushBack(plane);
    auto layer = AssetLayer::Create(plane->ID(), L"Plane", 0, 10, true, false);
    // The layer goes into the shot before the message is sent, so that a check made on the
    // notification already finds it there.
    shot->Layers().PushBack(layer);
    kesp::ui::common::InsertMsg inserted(1500, std::static_pointer_cast<AbstractLayer>(layer), shot->ID(), 0);
    model->Notify(inserted);
    EXPECT_TRUE(action.isEnabled()) << "the first layer";
    action.SetModel(nullptr);
    EXPECT_FALSE(action.isEnabled());
}

// The buffer size is width times height times channels times bytes per component. At 4 by 2, three
// channels of one byte give 24 bytes; depth 1001 doubles the component size and 1002 makes it four
// bytes. Without alpha the request is opaque and premultiplied. With alpha, formats 0 and 3 ask
// for straight colour, formats 2 and 5 for premultiplied. The last row asks format 5 for depth
// 1000 and gets 1001, hence 4 * 2 * 4 * 2 = 64 bytes.
TEST(ExportFrameAction, TheRequestPerFormat)
{
    const struct {
        int format;
        int channels;
        int depth;
        int bitDepth;
        int channelOrder;
        bool opaque;
        bool premultiplied;
        std::size_t bytes;
    } rows[] = {
        {0, 0, 1000, 1000, 1, true, true, 4 * 2 * 3},      {0, 1, 1000, 1000, 2, false, false, 4 * 2 * 4},
        {1, 0, 1000, 1000, 1, true, true, 4 * 2 * 3},      {2, 1, 1000, 1000, 2, false, true, 4 * 2 * 4},
        {3, 0, 1000, 1000, 0, true, true, 4 * 2 * 3},      {3, 1, 1000, 1000, 2, false, false, 4 * 2 * 4},
        {4, 0, 1000, 1000, 1, true, true, 4 * 2 * 3},      {5, 0, 1001, 1001, 0, true, true, 4 * 2 * 3 * 2},
        {5, 1, 1002, 1002, 2, false, true, 4 * 2 * 4 * 4}, {5, 1, 1000, 1001, 2, false, true, 4 * 2 * 4 * 2},
    };
    for (const auto& row : rows) {
        // The buffer starts with three bytes of 7, because a plain resize would keep them. The
        // zero count below then matches the full size only if old content is cleared too.
        std::vector<std::uint8_t> buffer(3, 7);
        const auto request =
            ExportFrameAction::FrameRequestFor(Settings(row.format, row.channels, "x", row.depth), 4, 2, buffer);
        EXPECT_EQ(request.bitDepth, row.bitDepth) << row.format << row.channels;
        EXPECT_EQ(request.channelOrder, row.channelOrder) << row.format << row.channels;
        EXPECT_EQ(request.opaque, row.opaque) << row.format << row.channels;
        EXPECT_EQ(request.premultiplied, row.premultiplied) << row.format << row.channels;
        EXPECT_EQ(request.scaleMode, 2);
        EXPECT_EQ(request.reserved, 0);
        EXPECT_EQ(request.width, 4);
        EXPECT_EQ(request.height, 2);
        ASSERT_EQ(buffer.size(), row.bytes);
        EXPECT_EQ(request.bufferSize, row.bytes);
        // The request holds a bare pointer into the caller's vector, so the vector must outlive
        // the request and must not be reallocated while it is in use.
        EXPECT_EQ(request.buffer, buffer.data());
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), std::ptrdiff_t(row.bytes)) << "zero-filled";
    }
}

TEST(ExportFrameAction, TgaHeaderAndPixelsAsRendered)
{
    zdtest::TempFolder folder;
    for (int channels : {0, 1}) {
        const QString path = folder.Path(channels ? "rgba.tga" : "rgb.tga");
        const ExportFrameSettings s = Settings(3, channels, path);
        std::vector<std::uint8_t> buffer;
        // A width of 300 is 0x012C, which needs both bytes of the header's width field. The
        // expected 0x2C, 0x01 therefore proves the low byte comes first; a width below 256 would
        // leave the high byte untested.
        auto request = ExportFrameAction::FrameRequestFor(s, 300, 2, buffer);
        // The pattern wraps at 256 but does not line up with the rows: an RGB row is 900 bytes,
        // and 900 * 7 leaves 156 modulo 256. Flipped rows or swapped channels would therefore
        // change the bytes compared below.
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = std::uint8_t(i * 7);
        ASSERT_EQ(ExportFrameAction::WriteImage(s, request), path);
        const QByteArray bytes = Read(path);
        const int depth = channels ? 4 : 3;
        // Header and pixels make up the whole file, 1818 bytes for RGB and 2418 for RGBA, so row
        // padding or a trailer would fail here.
        ASSERT_EQ(bytes.size(), 18 + 300 * 2 * depth);
        // The third byte, 2, marks uncompressed true colour. In the last byte 0x20 puts the first
        // row at the top, and the extra 0x08 with alpha declares eight alpha bits.
        const unsigned char header[18] = {0,
                                          0,
                                          2,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0x2C,
                                          0x01,
                                          2,
                                          0,
                                          static_cast<unsigned char>(depth * 8),
                                          static_cast<unsigned char>(channels ? 0x28 : 0x20)};
        EXPECT_EQ(bytes.left(18), QByteArray(reinterpret_cast<const char*>(header), 18));
        EXPECT_EQ(bytes.mid(18), QByteArray(reinterpret_cast<const char*>(buffer.data()), int(buffer.size())))
            << "top-down, in the buffer's order";
    }
}

TEST(ExportFrameAction, QtFormatsKeepStraightOrPremultipliedAlphaAsAsked)
{
    zdtest::TempFolder folder;
    // One pixel of half-covered red, blue-green-red-alpha: straight (255, 0, 0, 128); its
    // premultiplied form (128, 0, 0, 128).
    const struct {
        int format;
        std::uint8_t red;
        const char* name;
    } rows[] = {{0, 255, "straight.png"}, {2, 128, "premultiplied.tif"}};
    for (const auto& row : rows) {
        const ExportFrameSettings s = Settings(row.format, 1, folder.Path(row.name));
        std::vector<std::uint8_t> buffer;
        auto request = ExportFrameAction::FrameRequestFor(s, 2, 1, buffer);
        // The second pixel is fully transparent, which checks that alpha is stored per pixel.
        const std::uint8_t pixels[8] = {0, 0, row.red, 128, 0, 0, 0, 0};
        std::memcpy(buffer.data(), pixels, 8);
        ASSERT_FALSE(ExportFrameAction::WriteImage(s, request).isEmpty()) << row.name;
        QImage image(folder.Path(row.name));
        ASSERT_FALSE(image.isNull()) << row.name;
        ASSERT_TRUE(image.hasAlphaChannel()) << row.name;
        // Converting to ARGB32 divides premultiplied colour by alpha, so red 128 at alpha 128
        // comes back as 128 * 255 / 128 = 255. Both rows thus expect 255; a premultiplied file
        // labelled as straight would read 128. The tolerance of 2 covers rounding.
        const QRgb straight = image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        EXPECT_NEAR(qRed(straight), 255, 2) << row.name;
        EXPECT_EQ(qAlpha(straight), 128) << row.name;
        EXPECT_EQ(qAlpha(image.convertToFormat(QImage::Format_ARGB32).pixel(1, 0)), 0) << row.name;
    }
    // RGB: three bytes a pixel, red first.
    const ExportFrameSettings rgb = Settings(4, 0, folder.Path("rgb.bmp"));
    std::vector<std::uint8_t> buffer;
    auto request = ExportFrameAction::FrameRequestFor(rgb, 1, 1, buffer);
    buffer = {10, 20, 30};
    // Assigning to a vector may move its storage, so the pointer is taken again.
    request.buffer = buffer.data();
    ASSERT_FALSE(ExportFrameAction::WriteImage(rgb, request).isEmpty());
    EXPECT_EQ(QImage(folder.Path("rgb.bmp")).pixel(0, 0), qRgb(10, 20, 30));
}

TEST(ExportFrameAction, ExrAtHalfAndFullFloat)
{
    zdtest::TempFolder folder;
    // All four values are exact in half precision, and 1.75 lies above 1 to show that bright
    // values are not clamped.
    const float values[4] = {0.25f, 0.5f, 1.75f, 1.0f}; // blue, green, red, alpha
    for (int depth : {1001, 1002}) {
        const QString path = folder.Path(QStringLiteral("f%1.exr").arg(depth));
        const ExportFrameSettings s = Settings(5, 1, path, depth);
        std::vector<std::uint8_t> buffer;
        auto request = ExportFrameAction::FrameRequestFor(s, 3, 2, buffer);
        for (int i = 0; i < 6 * 4; ++i) {
            if (depth == 1002) {
                std::memcpy(buffer.data() + i * 4, &values[i % 4], 4);
            } else {
                // Depth 1001 stores each component as the two-byte bit pattern of a half, so the
                // offsets step by 2 here and by 4 for full floats.
                const unsigned short bits = half(values[i % 4]).bits();
                std::memcpy(buffer.data() + i * 2, &bits, 2);
            }
        }
        ASSERT_EQ(ExportFrameAction::WriteImage(s, request), path);
        Imf::InputFile file(path.toUtf8().constData());
        // The data window's corners are both inclusive, hence the + 1 for width and height.
        const Imath::Box2i window = file.header().dataWindow();
        ASSERT_EQ(window.max.x - window.min.x + 1, 3);
        ASSERT_EQ(window.max.y - window.min.y + 1, 2);
        std::vector<float> read(6 * 4);
        Imf::FrameBuffer frame;
        const char* names[] = {"B", "G", "R", "A"};
        // Each channel starts one float further into the same array, then steps 16 bytes per pixel
        // and 48 per row, which restores the interleaved order of the input. Asking for FLOAT
        // makes the library widen half files, so both depths share one comparison.
        for (int c = 0; c < 4; ++c)
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(read.data() + c), 16, 3 * 16));
        file.setFrameBuffer(frame);
        file.readPixels(window.min.y, window.max.y);
        for (int i = 0; i < 6 * 4; ++i)
            EXPECT_NEAR(read[i], values[i % 4], values[i % 4] / 2048.0f) << depth << " at " << i;
    }
}

TEST(ExportFrameAction, AFailedWriteKeepsTheOldFileAndOverwriteOffNeverReplaces)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("Shot-1.png");
    {
        // The inner block closes the file, so its text is on disk before WriteImage meets it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    ExportFrameSettings s = Settings(0, 0, path);
    std::vector<std::uint8_t> buffer;
    auto request = ExportFrameAction::FrameRequestFor(s, 2, 2, buffer);

    // A file that appeared after the path was worked out is not replaced: the next name is taken.
    s.overwrite = false;
    // The counter starts at 2, and the search happens inside WriteImage at each call: the second
    // call finds [2] taken by the first and moves on to [3].
    EXPECT_EQ(ExportFrameAction::WriteImage(s, request), folder.Path("Shot-1[2].png"));
    EXPECT_EQ(Read(path), "old picture");
    EXPECT_EQ(ExportFrameAction::WriteImage(s, request), folder.Path("Shot-1[3].png"));

    // A request without pixels writes nothing: the old file stays whole.
    s.overwrite = true;
    // The copy leaves the good request untouched for the writes that follow.
    auto broken = request;
    broken.buffer = nullptr;
    EXPECT_TRUE(ExportFrameAction::WriteImage(s, broken).isEmpty());
    EXPECT_EQ(Read(path), "old picture");
    // A folder that is not there.
    s.outputPath = folder.Path("missing/Shot-1.png");
    EXPECT_TRUE(ExportFrameAction::WriteImage(s, request).isEmpty());
    // With overwrite on the old file is replaced, and nothing else is left in the folder.
    s.outputPath = path;
    EXPECT_EQ(ExportFrameAction::WriteImage(s, request), path);
    EXPECT_FALSE(QImage(path).isNull());
    // The three files are Shot-1.png and the [2] and [3] copies from above; a temporary file left
    // by any of the writes would make a fourth.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 3);
}

TEST(ExportFrameAction, AFailedRenderSaysSoAndImportsNothing)
{
    using namespace kesp::ledra;
    zdtest::TempFolder folder;
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    AudioVideoSettings settings;
    settings.SetWidth(32);
    settings.SetHeight(16);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    SetActive(project, 1404, shot->ID());
    document->SetProject(project);
    auto model = kesp::ui::composition::CompositionModel::Create(document, shot);
    ExportFrameAction action(nullptr);
    action.SetModel(model);
    // Counted before the export, so that an asset added by it would show.
    const std::size_t assets = project->Assets().Count();

    // This document has no render thread: nothing can be rendered.
    ExportFrameSettings s = Settings(0, 0, folder.Path("Shot-0.png"));
    // Reimport is switched on, otherwise the unchanged asset count and the empty bin below would
    // say little about the failed render.
    s.reimport = 1;
    // The answerer has to exist before the export starts, as it replies to the message box and
    // records its text; with nobody to press Ok the test would wait.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    EXPECT_FALSE(action.ExportWithSettings(s));
    EXPECT_EQ(boxes.texts, QStringList{"The frame could not be exported."});
    EXPECT_FALSE(QFileInfo::exists(s.outputPath));
    EXPECT_EQ(project->Assets().Count(), assets);
    EXPECT_TRUE(project->Bin()->Folders().empty());
}
