// The asset settings flows: "Import Maps" and applying a composite shot's settings with the
// video-memory warning.

#include "StructureFixture.h"

#include "common/AssetEditing.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

class AssetEditingFlows : public zdtest::StructureFixture {
protected:
    void TearDown() override
    {
        AssetEditing::SetBufferCheck(nullptr);
        StructureFixture::TearDown();
    }
    /// The names of a folder's sub-folders, in order.
    static std::vector<std::wstring> Names(const std::shared_ptr<BinFolder>& folder)
    {
        std::vector<std::wstring> names;
        for (const auto& each : folder->Folders())
            names.push_back(each->Name());
        return names;
    }
};

TEST_F(AssetEditingFlows, ImportMapsBuildsTheFolderTreeAsOneStep)
{
    project->Bin()->AppendFolder(BinFolder::Create(L"Earlier"));
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    robot->SetName(L"Robot");
    const auto painted = Model3DMaterial::Create(L"Painted");
    painted->SetOverrideMaterial(true);
    painted->SetTextureMapFilename(Model3DMaterial::Diffuse, L"/media/diffuse.png");
    painted->SetTextureMapFilename(Model3DMaterial::Normal, L"/media/normal.png");
    const auto plain = Model3DMaterial::Create(L"Plain");
    plain->SetOverrideMaterial(true);
    const auto kept = Model3DMaterial::Create(L"Kept"); // not overridden: left out
    kept->SetTextureMapFilename(Model3DMaterial::Diffuse, L"/media/kept.png");
    for (const auto& material : {painted, plain, kept})
        robot->AppendMaterial(material);
    project->Assets().All().PushBack(robot);
    const QString before = ProjectXml();
    const std::size_t assets = project->Assets().All().Count();

    AssetEditing::ImportMaps(model, robot);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Import Maps"));
    ASSERT_EQ(Names(project->Bin()), (std::vector<std::wstring>{L"Earlier", L"Robot"}));
    const auto modelFolder = project->Bin()->Folders().back();
    ASSERT_EQ(Names(modelFolder), (std::vector<std::wstring>{L"Plain", L"Painted"}));
    const auto paintedFolder = modelFolder->Folders().back();
    ASSERT_EQ(Names(paintedFolder), (std::vector<std::wstring>{L"Normal Map", L"Diffuse Map"}));
    ASSERT_EQ(paintedFolder->Folders().front()->Assets().size(), 1u);
    const auto normal = std::dynamic_pointer_cast<ImageAsset>(paintedFolder->Folders().front()->Assets().front());
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->Filename(), L"/media/normal.png");
    EXPECT_EQ(project->Assets().All().Count(), assets + 2);
    const QString imported = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), imported);

    // Without override materials: only the model's folder, still one step.
    const auto bare = Model3DAsset::Create(L"/media/bare.fbx");
    project->Assets().All().PushBack(bare);
    AssetEditing::ImportMaps(model, bare);
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_TRUE(project->Bin()->Folders().back()->Folders().empty());
}

TEST_F(AssetEditingFlows, TheVideoMemoryWarningShowsOnlyForASizeThatDoesNotFit)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    document->SetMainWindow(&window);
    // A box answered at once closes before the X server has mapped it; with no window manager
    // Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    int asked = 0;
    bool fits = true;
    AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        ++asked;
        EXPECT_EQ(width, 2560);
        EXPECT_EQ(height, 1440);
        return fits;
    });
    int warnings = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++warnings;
        EXPECT_EQ(box->text(), AssetEditing::VideoMemoryWarning());
        EXPECT_EQ(box->parentWidget(), &window);
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);

    // Without a current context nothing is asked.
    if (QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->doneCurrent();
    CompositionAssetInfo info(composition);
    info.width = 2560;
    info.height = 1440;
    AssetEditing::ApplyCompositionSettings(model, composition, info);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(composition->Width(), 2560);
    Stack().undo();

    zdtest::SharedGLContext();
    // The rate alone: the size is unchanged, nothing is asked.
    CompositionAssetInfo rate(composition);
    rate.frameRate = 50.0;
    AssetEditing::ApplyCompositionSettings(model, composition, rate);
    EXPECT_EQ(asked, 0);
    Stack().undo();

    AssetEditing::ApplyCompositionSettings(model, composition, info);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(warnings, 0);
    Stack().undo();

    fits = false;
    AssetEditing::ApplyCompositionSettings(model, composition, info);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(composition->Width(), 2560); // applied whatever the answer
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Edit Composite Shot"));
    Stack().undo();

    // The renderer's own answer: a frame wider than any texture does not fit.
    AssetEditing::SetBufferCheck(nullptr);
    CompositionAssetInfo huge(composition);
    huge.width = 100000;
    huge.height = 1080;
    AssetEditing::ApplyCompositionSettings(model, composition, huge);
    EXPECT_EQ(warnings, 2);
    document->SetMainWindow(nullptr);
}

} // namespace
