#include "engines/qvmedia/QvMediaBackend.h"

#include "tests/support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

/// A 16 x 8 picture of one colour, saved as the file.
void SavePicture(const QString& path, const QColor& colour)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
}

} // namespace

// Frame n of an image sequence is the picture of the range's n-th file, counted on from the first
// file's number with its width (shot_098 .. shot_101); frames past the range, and a file of the
// range that is missing, give nothing.
TEST(ImageSequenceFrames, EachFrameIsItsOwnFileOfTheRange)
{
    zdtest::TempFolder folder;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const char* const names[] = {"shot_098.png", "shot_099.png", "shot_100.png", "shot_101.png"};
    for (int i = 0; i < 4; ++i)
        SavePicture(folder.Path(QString::fromLatin1(names[i])), colours[i]);

    tso::media::QvMediaBackend backend;
    const auto reader =
        backend.OpenReader(folder.Path("shot_098.png").toStdWString(), folder.Path("shot_101.png").toStdWString());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->HasVideo());
    for (int frame : {0, 1, 2, 3, 1}) {
        kesp::ledra::VideoFramePixels pixels;
        ASSERT_TRUE(reader->ReadVideoFrame(frame, pixels)) << frame;
        ASSERT_EQ(pixels.width, 16);
        ASSERT_EQ(pixels.height, 8);
        ASSERT_EQ(pixels.rgba.size(), 16u * 8 * 4);
        const QColor c = colours[frame];
        EXPECT_EQ(int(pixels.rgba[0]), c.red()) << frame;
        EXPECT_EQ(int(pixels.rgba[1]), c.green()) << frame;
        EXPECT_EQ(int(pixels.rgba[2]), c.blue()) << frame;
        EXPECT_EQ(int(pixels.rgba[3]), 255) << frame;
    }
    kesp::ledra::VideoFramePixels pixels;
    EXPECT_FALSE(reader->ReadVideoFrame(4, pixels)) << "past the range";
    EXPECT_FALSE(reader->ReadVideoFrame(-1, pixels));

    ASSERT_TRUE(QFile::remove(folder.Path("shot_100.png")));
    EXPECT_FALSE(reader->ReadVideoFrame(2, pixels)) << "a missing file of the range";
    EXPECT_TRUE(reader->ReadVideoFrame(3, pixels));
}
