// The preview of the running export: its texts, the black first picture and the frames read
// from a real shared-memory segment written here as the render client writes it.

#include "exportpanel/ExportPreviewWidget.h"

#include "exporter/ExportTask.h"
#include "exporter/presets/MP4ExportPreset.h"

#include "support/ThisProgram.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QSharedMemory>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

using kesp::ui::common::AsyncTask;
using kesp::ui::exporter::BytesPerPixel;
using kesp::ui::exporter::ExportPreviewWidget;
using kesp::ui::exporter::ExportTask;

namespace {

QString Label(const ExportPreviewWidget& widget, const char* name)
{
    return widget.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

/// The colour of pixel (x, y) of a test frame.
QRgb Pattern(int x, int y) { return qRgb(x % 256, y % 256, (x + y) % 256); }

/// Writes a frame into the segment as the render client does: RGB bytes, rows without padding.
/// Creates the task's segment as the render client does: the system's segment keys come from
/// the key file's place on disk, so a fresh key can land on a segment a killed client left, which
/// attaching and detaching frees.
bool CreateSegment(QSharedMemory& segment, int size)
{
    if (segment.create(size))
        return true;
    if (segment.error() != QSharedMemory::AlreadyExists)
        return false;
    if (segment.attach())
        segment.detach();
    return segment.create(size);
}

void WriteFrame(QSharedMemory& segment, int width, int height)
{
    ASSERT_TRUE(segment.lock());
    auto* bytes = static_cast<uchar*>(segment.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = Pattern(x, y);
            uchar* p = bytes + (y * width + x) * 3;
            p[0] = uchar(qRed(c));
            p[1] = uchar(qGreen(c));
            p[2] = uchar(qBlue(c));
        }
    }
    segment.unlock();
}

} // namespace

TEST(BytesPerPixel, ComponentSizeTimesComponentCount)
{
    using namespace tso::media;
    const struct {
        int type;
        int order;
        int bytes;
    } cases[] = {
        {10, 1, 3}, {50, 0, 6},  {60, 2, 16}, {10, 2, 4}, {20, 1, 6}, {21, 3, 8}, {30, 0, 12},
        {10, 6, 0}, {60, -1, 0}, {0, 1, 0},   {11, 1, 0}, {40, 2, 0}, {70, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesPerPixel(QvChannelDataType(c.type), QvChannelOrder(c.order)), c.bytes)
            << c.type << " " << c.order;
}

TEST(ExportPreviewWidget, TheRemainingTimeNeedsTwoPercentAndAQuarterSecond)
{
    const struct {
        int percent;
        qint64 elapsed;
        qint64 remaining;
    } cases[] = {
        {50, 60000, 60000}, {1, 60000, 0},   {0, 60000, 0},    {50, 250, 0},
        {2, 251, 12250},    {100, 90000, 0}, {25, 1000, 3000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportPreviewWidget::RemainingMs(c.percent, c.elapsed), c.remaining) << c.percent << " " << c.elapsed;
}

TEST(ExportPreviewWidget, ShowsTheTaskWithABlackPictureOfThePreviewSize)
{
    ExportPreviewWidget widget;
    widget.show();
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    preset->SetName("Web");
    auto task = std::make_shared<ExportTask>("Shot", "", "/tmp/shot.mp4");
    EXPECT_FALSE(widget.ShowTask(task)); // no preset
    task->SetPreset(preset);
    ASSERT_TRUE(widget.ShowTask(task));
    EXPECT_FALSE(widget.ShowTask(task));
    EXPECT_EQ(Label(widget, "labelName"), "Shot");
    EXPECT_EQ(Label(widget, "labelPreset"), preset->DisplayName());
    EXPECT_EQ(Label(widget, "labelFormat"), preset->FormatInfo().label);
    EXPECT_EQ(Label(widget, "labelVideo"), "-");
    EXPECT_EQ(Label(widget, "labelAudio"), "-");
    // A waiting task is not shown until it starts.
    EXPECT_FALSE(widget.isVisible());

    const qreal ratio = widget.devicePixelRatioF();
    const QSize size(int(240 * ratio), int(135 * ratio));
    EXPECT_EQ(QSize(task->PreviewWidth(), task->PreviewHeight()), size);
    const QPixmap picture = widget.Picture()->pixmap(Qt::ReturnByValue);
    ASSERT_EQ(picture.size(), size);
    const QImage image = picture.toImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1), qRgb(0, 0, 0));

    auto other = std::make_shared<ExportTask>("Other", "project", "");
    other->SetPreset(preset);
    ASSERT_TRUE(widget.ShowTask(other));
    EXPECT_EQ(Label(widget, "labelName"), "project/Other");
    widget.Clear();
    EXPECT_EQ(widget.Task(), nullptr);
    EXPECT_FALSE(widget.isVisible());
}

TEST(ExportPreviewWidget, FramesComeFromTheTasksSegmentAndTheLastStaysAfterTheEnd)
{
    ExportPreviewWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    auto task = std::make_shared<ExportTask>("Shot", "", "/tmp/shot.mp4");
    task->SetPreset(preset);
    ASSERT_TRUE(widget.ShowTask(task));
    task->AsyncTask::SetCurrentState(AsyncTask::State_Started);
    ASSERT_TRUE(widget.isVisible());
    const int width = task->PreviewWidth();
    const int height = task->PreviewHeight();

    // No segment yet: the frame is skipped and the picture stays black.
    emit task->HasPreviewImage();
    EXPECT_EQ(widget.Picture()->pixmap(Qt::ReturnByValue).toImage().pixel(10, 10), qRgb(0, 0, 0));

    QSharedMemory segment(task->ID().toString());
    ASSERT_TRUE(CreateSegment(segment, width * height * 3));
    WriteFrame(segment, width, height);
    emit task->HasPreviewImage();
    QImage shown = widget.Picture()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(width, height));
    for (const QPoint p : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(17, 99), QPoint(width - 1, height - 1)})
        EXPECT_EQ(shown.pixel(p), Pattern(p.x(), p.y())) << p.x() << "," << p.y();

    // Finished: the last picture stays on screen.
    task->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    EXPECT_TRUE(widget.isVisible());
    shown = widget.Picture()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(17, 99), Pattern(17, 99));
}

TEST(ExportPreviewWidget, ASegmentTooSmallForThePictureIsNotRead)
{
    ExportPreviewWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto task = std::make_shared<ExportTask>("Shot", "", "/tmp/shot.mp4");
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    task->SetPreset(preset); // the task keeps its preset weakly
    ASSERT_TRUE(widget.ShowTask(task));
    task->AsyncTask::SetCurrentState(AsyncTask::State_Started);
    QSharedMemory segment(task->ID().toString());
    ASSERT_TRUE(CreateSegment(segment, 64));
    ASSERT_TRUE(segment.lock());
    std::memset(segment.data(), 0xFF, 64);
    segment.unlock();
    emit task->HasPreviewImage();
    EXPECT_EQ(widget.Picture()->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0), qRgb(0, 0, 0));
}

// Run by the next test in a child of this program, with the screen scaled.
TEST(ExportPreviewWidgetChild, DISABLED_PreviewSizeAtTheScreensScale)
{
    ExportPreviewWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    auto task = std::make_shared<ExportTask>("Shot", "", "/tmp/shot.mp4");
    task->SetPreset(preset);
    ASSERT_TRUE(widget.ShowTask(task));
    const QPixmap picture = widget.Picture()->pixmap(Qt::ReturnByValue);
    std::printf("PREVIEW:%dx%d picture %dx%d\n", task->PreviewWidth(), task->PreviewHeight(), picture.width(),
                picture.height());
    std::fflush(stdout);
}

TEST(ExportPreviewWidget, AScaledScreenAsksTheClientForAPreviewOfItsPixels)
{
    // 240 x 135 at a scale of 1.5: the client renders 360 x 202 (202.5 cut to whole pixels).
    QProcess child;
    ASSERT_TRUE(zdtest::StartThisProgram(child, "ExportPreviewWidgetChild.DISABLED_PreviewSizeAtTheScreensScale",
                                         "QT_SCALE_FACTOR", "1.5"));
    EXPECT_EQ(zdtest::MarkedAnswer(child, "PREVIEW:", 30000), "360x202 picture 360x202");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}
