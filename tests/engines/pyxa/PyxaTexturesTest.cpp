/*
 * Checks which image files the engine offers as textures, under which names and in which order. An
 * engine is created from file name patterns and a base folder, and lists the subfolders Particles
 * and MuzzleFlash separately. The first two tests work on empty files in a temporary folder, since
 * only names matter there. The last one lets the Python script draw the real textures, then also
 * opens the images and checks their pixels.
 */
#include "engines/pyxa/Pyxa.h"

#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using kesp::pyxa::Pyxa;

namespace {

// Creates an empty file together with its folders. The fatal assertion ends only this function, so
// the calling test goes on after a failure.
void Make(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Keeps the list's order, so one comparison checks both the names and their sorting.
std::vector<std::wstring> Names(const qvtl::QvList<std::shared_ptr<kesp::pyxa::InstallerTexture>>& textures)
{
    std::vector<std::wstring> names;
    for (const auto& texture : textures)
        names.push_back(texture->DisplayName());
    return names;
}

} // namespace

TEST(PyxaTextures, EachKindListsTheImagesOfItsFolderInNaturalOrder)
{
    zdtest::TempFolder folder;
    // "spark 2" has to come before "Spark 10", which a plain character comparison would reverse.
    // The upper-case .PNG must still match *.png, readme.txt matches no pattern, and Loose.png
    // lies outside both subfolders.
    for (const char* name : {"Particles/Spark 10.png", "Particles/spark 2.PNG", "Particles/Smoke.jpg",
                             "Particles/readme.txt", "MuzzleFlash/Flash.png", "Loose.png"})
        Make(folder.Path(name));
    auto engine = Pyxa::Create({L"*.png", L"*.jpg"}, folder.Path().toStdWString());
    EXPECT_EQ(Names(engine->ParticleTextures()), (std::vector<std::wstring>{L"Smoke", L"spark 2", L"Spark 10"}));
    EXPECT_EQ(Names(engine->MuzzleFlashTextures()), std::vector<std::wstring>{L"Flash"});
    EXPECT_EQ(engine->ParticleTextures().Front()->FilePath(), folder.Path("Particles/Smoke.jpg").toStdWString());
}

TEST(PyxaTextures, AMissingFolderOrNoPatternsGiveEmptyLists)
{
    zdtest::TempFolder folder;
    Make(folder.Path("Particles/a.png"));
    // Three ways to find nothing: a folder that does not exist, no patterns, and an empty folder
    // name. The file a.png is there so that the engine without patterns has an image to pass over.
    for (const auto& engine : {Pyxa::Create({L"*.png"}, folder.Path("none").toStdWString()),
                               Pyxa::Create({}, folder.Path().toStdWString()), Pyxa::Create({L"*.png"}, L"")}) {
        EXPECT_TRUE(engine->ParticleTextures().empty());
        EXPECT_TRUE(engine->MuzzleFlashTextures().empty());
    }
}

TEST(ParticleTextureScriptTest, TheScriptDrawsTheShippedTexturesThatTheEngineLists)
{
    zdtest::TempFolder folder;
    QProcess script;
    script.start(QStringLiteral("python3"),
                 {QStringLiteral(ZD_SCRIPTS_DIR "/make_particle_textures.py"), folder.Path()});
    // Also false when python3 cannot be started, so the exit code is read only from a finished
    // run.
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const auto engine = Pyxa::Create({L"*.png"}, folder.Path().toStdWString());
    const std::vector<std::wstring> expected = {L"Ring", L"Smoke Puff", L"Soft Dot", L"Spark", L"Star"};
    EXPECT_EQ(Names(engine->ParticleTextures()), expected);
    EXPECT_EQ(Names(engine->MuzzleFlashTextures()), (std::vector<std::wstring>{L"Burst", L"Flare", L"Tongues"}));
    std::vector<std::shared_ptr<kesp::pyxa::InstallerTexture>> textures;
    // Pointers, because an initializer list of the lists themselves would copy them.
    for (const auto* set : {&engine->ParticleTextures(), &engine->MuzzleFlashTextures()})
        for (const auto& texture : *set)
            textures.push_back(texture);
    for (const auto& texture : textures) {
        const QImage image(QString::fromStdWString(texture->FilePath()));
        // An image that cannot be loaded has size 0 x 0 and stops the test here, before its pixels
        // are read.
        ASSERT_EQ(image.size(), QSize(64, 64)) << texture->FilePath().size();
        // White with the shape in its alpha: clear corners, something solid inside.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(63, 63)), 0);
        int solid = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb p = image.pixel(x, y);
                // Counts pixels more than about half opaque; over 20 of the 4096 are required.
                solid += qAlpha(p) > 128;
                // Faint edge pixels must be pure white too; only fully transparent ones may have
                // another colour.
                ASSERT_TRUE(qAlpha(p) == 0 || (qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255));
            }
        EXPECT_GT(solid, 20) << QString::fromStdWString(texture->DisplayName()).toStdString();
    }
    // A second run leaves the files as they are.
    const QString dot = folder.Path(QStringLiteral("Particles/Soft Dot.png"));
    const QString flare = folder.Path(QStringLiteral("MuzzleFlash/Flare.png"));
    // Cut to 10 bytes, the files would get another size if the script drew them again.
    QFile(dot).resize(10);
    QFile(flare).resize(10);
    script.start(QStringLiteral("python3"),
                 {QStringLiteral(ZD_SCRIPTS_DIR "/make_particle_textures.py"), folder.Path()});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(QFileInfo(dot).size(), 10);
    EXPECT_EQ(QFileInfo(flare).size(), 10);
}
