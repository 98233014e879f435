#include "engines/pyxa/Pyxa.h"

#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using kesp::pyxa::Pyxa;

namespace {

void Make(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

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
    for (const auto& engine : {Pyxa::Create({L"*.png"}, folder.Path("none").toStdWString()),
                               Pyxa::Create({}, folder.Path().toStdWString()), Pyxa::Create({L"*.png"}, L"")}) {
        EXPECT_TRUE(engine->ParticleTextures().empty());
        EXPECT_TRUE(engine->MuzzleFlashTextures().empty());
    }
}
