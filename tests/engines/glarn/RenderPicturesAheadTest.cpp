#include "GlarnRenderFixture.h"

#include "support/TempFolder.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace zdtest::glarn;
namespace ledra = kesp::ledra;

constexpr int kSide = 16;
constexpr float kTolerance = 1.5f / 255.0f;

/// A picture file of one colour (straight alpha) all over.
QString WritePicture(const zdtest::TempFolder& folder, const QString& name, const QColor& colour)
{
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString path = folder.Path(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

std::array<float, 4> Expected(const QColor& colour)
{
    return Premultiply({float(colour.redF()), float(colour.greenF()), float(colour.blueF()), float(colour.alphaF())});
}

/// A shot of 64 x 48 showing two pictures and a nested shot that shows a third; the pictures'
/// centres land on `centres` (rows counted from the top).
struct PicturesShot {
    RenderFixture f;
    zdtest::TempFolder folder;
    std::array<QColor, 3> colours{QColor(200, 40, 10), QColor(20, 180, 90, 128), QColor(60, 70, 250)};
    std::array<QString, 3> paths;
    std::array<std::array<int, 2>, 3> centres{{{12, 14}, {34, 30}, {54, 12}}};

    PicturesShot()
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
            paths[i] = WritePicture(folder, QStringLiteral("picture%1.png").arg(i), colours[i]);
        // A layer's position is its centre's offset from the shot's centre, y up.
        const auto offset = [](const std::array<int, 2>& c) { return Point3{float(c[0] - 32), float(24 - c[1]), 0}; };
        f.AddLayer(ledra::ImageAsset::Create(paths[0].toStdWString()), offset(centres[0]));
        f.AddLayer(ledra::ImageAsset::Create(paths[1].toStdWString()), offset(centres[1]));
        auto inner = ledra::CompositionAsset::Create(L"Inner", f.composition->Settings());
        f.project->Assets().All().PushBack(inner);
        auto picture = ledra::ImageAsset::Create(paths[2].toStdWString());
        f.project->Assets().All().PushBack(picture);
        auto innerLayer = ledra::AssetLayer::Create(picture->ID(), L"Inner picture", 0, 100, true, false);
        innerLayer->Properties()->SetStaticValue("position", ledra::PropertyValue(offset(centres[2])));
        innerLayer->SetParentCompositionID(inner->ID());
        inner->Layers().Insert(0, innerLayer);
        f.AddLayer(inner);
    }

    void ExpectPictures(const Picture& picture, const std::array<QColor, 3>& shown)
    {
        for (std::size_t i = 0; i < centres.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "picture " << i);
            const auto [x, y] = centres[i];
            // Over the opaque black background.
            auto expected = Expected(shown[i]);
            expected[3] = 1.0f;
            EXPECT_TRUE(PixelNear(picture, x, y, expected, kTolerance));
            EXPECT_TRUE(PixelNear(picture, x + kSide / 2 - 2, y - kSide / 2 + 2, expected, kTolerance));
            EXPECT_TRUE(PixelNear(picture, x - kSide / 2 - 2, y, {0, 0, 0, 1}, kTolerance));
        }
    }
};

// An export reads the pictures of its shot (a nested shot's among them) ahead of its first
// frame: the frame shows them exactly as a render outside an export does, and a picture whose
// file changed before the next export (its pixels let go) shows the new file there.
TEST(GlarnPictures, AnExportShowsThePicturesItReadAheadAsARenderDoes)
{
    PicturesShot shot;
    const Picture outside = shot.f.Render();
    ASSERT_TRUE(outside.delivered);
    shot.ExpectPictures(outside, shot.colours);

    RenderFixture again;
    again.project = shot.f.project;
    again.composition = shot.f.composition;
    again.engine->SetProject(shot.f.project);
    again.engine->BeginExport();
    const Picture exported = again.Render();
    again.engine->EndExport();
    ASSERT_TRUE(exported.delivered);
    EXPECT_EQ(exported.values, outside.values);

    const QColor changed(250, 250, 0);
    ASSERT_EQ(WritePicture(shot.folder, QStringLiteral("picture0.png"), changed), shot.paths[0]);
    again.engine->RemovePixelData(shot.paths[0].toStdWString());
    again.engine->BeginExport();
    const Picture afterChange = again.Render();
    again.engine->EndExport();
    shot.ExpectPictures(afterChange, {changed, shot.colours[1], shot.colours[2]});
}

// Pictures read ahead that no frame drew are let go when the export ends, and a render after it
// reads its pictures as before.
TEST(GlarnPictures, PicturesReadAheadButNotDrawnAreLetGoWithTheExport)
{
    PicturesShot shot;
    const auto& layers = shot.f.composition->Layers();
    for (std::size_t i = 0; i < layers.Count(); ++i)
        layers.At(i)->SetVisible(false);
    shot.f.engine->BeginExport();
    const Picture empty = shot.f.Render();
    shot.f.engine->EndExport();
    for (std::size_t i = 0; i < layers.Count(); ++i)
        layers.At(i)->SetVisible(true);
    ASSERT_TRUE(empty.delivered);
    EXPECT_TRUE(PixelNear(empty, shot.centres[0][0], shot.centres[0][1], {0, 0, 0, 1}, kTolerance));
    shot.ExpectPictures(shot.f.Render(), shot.colours);
}

} // namespace
