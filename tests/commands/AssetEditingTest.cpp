// The asset settings flows: "Import Maps" and applying a composite shot's settings with the
// video-memory warning.

#include "StructureFixture.h"

#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "media/AssetEditing.h"
#include "media/CompositionSettingsDialog.h"
#include "media/ImageSettingsDialog.h"
#include "media/MediaSettingsDialog.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Drives the static functions of AssetEditing against the project that StructureFixture sets up,
// and reads the results from the undo stack, from the project's XML and from the dialogs that
// open. Functions that open a dialog block until it closes, so those tests queue a timer first,
// and its callback answers the dialog from inside the dialog's own event loop. The replaceable
// video-memory check is static state shared by the tests, so it is put back after each one.
class AssetEditingFlows : public zdtest::StructureFixture {
protected:
    void TearDown() override
    {
        // The check may still be a lambda that holds a test's locals by reference, for instance
        // when an ASSERT ended the test early. Clearing it here keeps the next test from calling
        // into variables that no longer exist.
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
    // A folder that is there beforehand shows that the import appends after existing folders and
    // leaves them alone.
    project->Bin()->AppendFolder(BinFolder::Create(L"Earlier"));
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    robot->SetName(L"Robot");
    // The three materials cover the cases: overridden with two maps, overridden with none, and not
    // overridden although it has a map.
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
    // The snapshot is taken after the model has been added directly, outside the undo stack.
    // Undoing the import must therefore bring back a project that still contains the model.
    const QString before = ProjectXml();
    const std::size_t assets = project->Assets().All().Count();

    AssetEditing::ImportMaps(model, robot);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Import Maps"));
    ASSERT_EQ(Names(project->Bin()), (std::vector<std::wstring>{L"Earlier", L"Robot"}));
    // The ASSERT on the names comes first because back() on an empty list is undefined. It also
    // proves that the last folder is the model's.
    const auto modelFolder = project->Bin()->Folders().back();
    // The order is the reverse of the one in which the materials were appended: Painted came
    // before Plain. An overridden material gets its folder even when it has no maps, while Kept
    // gets none.
    ASSERT_EQ(Names(modelFolder), (std::vector<std::wstring>{L"Plain", L"Painted"}));
    const auto paintedFolder = modelFolder->Folders().back();
    // The map folders are reversed too: Diffuse was set first but comes last.
    ASSERT_EQ(Names(paintedFolder), (std::vector<std::wstring>{L"Normal Map", L"Diffuse Map"}));
    ASSERT_EQ(paintedFolder->Folders().front()->Assets().size(), 1u);
    const auto normal = std::dynamic_pointer_cast<ImageAsset>(paintedFolder->Folders().front()->Assets().front());
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->Filename(), L"/media/normal.png");
    // Two new assets, diffuse.png and normal.png; a count of three would mean that kept.png had
    // been imported as well.
    EXPECT_EQ(project->Assets().All().Count(), assets + 2);
    // Comparing the whole XML catches leftovers in the folders and in the asset list alike, both
    // after undo and after redo.
    const QString imported = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), imported);

    // Without override materials: only the model's folder, still one step.
    const auto bare = Model3DAsset::Create(L"/media/bare.fbx");
    project->Assets().All().PushBack(bare);
    AssetEditing::ImportMaps(model, bare);
    // The redo above left the first import in place, so this import is the second entry on the
    // stack.
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_TRUE(project->Bin()->Folders().back()->Folders().empty());
}

// Applies the same new size under changing conditions: no current context, a context with room, a
// context without room. Each step is undone before the next, because the check is only consulted
// when the size differs; without the undo, 2560 x 1440 would already be the shot's size and
// nothing would be asked.
TEST_F(AssetEditingFlows, TheVideoMemoryWarningShowsOnlyForASizeThatDoesNotFit)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The document is given a pointer to a window that lives on this test's stack, so the pointer
    // is cleared again at the end of the test.
    document->SetMainWindow(&window);
    // A box answered at once closes before the X server has mapped it; with no window manager
    // Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    int asked = 0;
    bool fits = true;
    // Stands in for the renderer's answer and counts the calls. It accepts only the 2560 x 1440
    // request, so it has to be removed before the larger size is tried below.
    AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        ++asked;
        EXPECT_EQ(width, 2560);
        EXPECT_EQ(height, 1440);
        return fits;
    });
    int warnings = 0;
    // The message box blocks the call that opens it, so this repeating timer answers from the
    // box's event loop. Ticks that find no visible message box do nothing, and one timer serves
    // every warning in the test.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Counted just before the click that closes the box, so one box adds one.
        ++warnings;
        EXPECT_EQ(box->text(), AssetEditing::VideoMemoryWarning());
        EXPECT_EQ(box->parentWidget(), &window);
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);

    // Without a current context nothing is asked.
    if (QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->doneCurrent();
    // Starts from the shot's present settings and changes only the size. The same object is
    // applied again after each undo.
    CompositionAssetInfo info(composition);
    info.width = 2560;
    info.height = 1440;
    AssetEditing::ApplyCompositionSettings(model, composition, info);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(composition->Width(), 2560);
    // Restores the old size, so that the next use of info is a change of size again.
    Stack().undo();

    // From here on a context is current, which the check needs before it is asked at all.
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

    // The same request as before, now answered with no: asked goes from 1 to 2 and exactly one box
    // appears.
    fits = false;
    AssetEditing::ApplyCompositionSettings(model, composition, info);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(composition->Width(), 2560); // applied whatever the answer
    // Reads the newest entry by count() - 1, so the earlier applied and undone edits don't matter.
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Edit Composite Shot"));
    Stack().undo();

    // The renderer's own answer: a frame wider than any texture does not fit.
    AssetEditing::SetBufferCheck(nullptr);
    // Only the width is out of range; the height of 1080 is an ordinary one. The answer now comes
    // from the renderer, using the context made current above.
    CompositionAssetInfo huge(composition);
    huge.width = 100000;
    huge.height = 1080;
    AssetEditing::ApplyCompositionSettings(model, composition, huge);
    EXPECT_EQ(warnings, 2);
    document->SetMainWindow(nullptr);
}

// Runs six kinds of asset through three answers each, eighteen dialogs in all. Only the renaming
// answer may add an undo step, so the stack grows by one for each kind.
TEST_F(AssetEditingFlows, EachKindOpensItsDialogAndAcceptingMakesOneStep)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    const auto media = MediaAsset::Create(L"/media/clip.mov");
    const auto image = ImageAsset::Create(L"/media/still.png");
    const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    const auto robot = Model3DAsset::Create(L"/media/robot.obj");
    robot->AppendMaterial(Model3DMaterial::Create(L"Body"));
    for (const std::shared_ptr<AbstractAsset>& asset :
         {std::shared_ptr<AbstractAsset>(media), std::shared_ptr<AbstractAsset>(image),
          std::shared_ptr<AbstractAsset>(walk), std::shared_ptr<AbstractAsset>(robot)})
        project->Assets().All().PushBack(asset);
    // One kind of asset with the dialog title and undo text expected for it. parentIsWidget tells
    // whether the dialog belongs to the calling widget itself or to the window around it.
    struct Row {
        std::shared_ptr<AbstractAsset> asset;
        QString title;
        QString text;
        bool parentIsWidget;
    };
    const std::vector<Row> rows = {
        {media, QStringLiteral("Media Properties"), QStringLiteral("Edit Media Asset"), false},
        {image, QStringLiteral("Image Properties"), QStringLiteral("Edit Image Asset"), false},
        {solid, QStringLiteral("Plane Properties"), QStringLiteral("Edit Plane Asset"), true},
        {composition, QStringLiteral("Composite Shot Properties"), QStringLiteral("Edit Composite Shot"), false},
        {walk, QStringLiteral("3D Model Animation Properties"), QStringLiteral("Edit 3D Model Animation Asset"), true},
        {robot, QStringLiteral("3D Model Properties"), QStringLiteral("Edit 3D Model Asset"), false},
    };
    // The calling widget sits inside the main window.
    QWidget* caller = new QWidget(&window);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        // The rename comes last, so the two answers that must not create a step run on an asset
        // that is still unedited. "unchanged" presses OK without touching a field.
        for (const char* answer : {"cancelButton", "unchanged", "okButton"}) {
            SCOPED_TRACE(answer);
            const int steps = Stack().count();
            QString title;
            QWidget* parent = nullptr;
            // Queued before EditAsset, because that call returns only once the dialog has closed.
            // The callback runs inside the dialog's event loop, while the locals it captures are
            // still alive.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                ASSERT_TRUE(modal);
                // Title and parent are copied while the dialog is open and compared after it has
                // closed. If no dialog had opened, the title would still be empty and the
                // comparison would fail.
                title = modal->windowTitle();
                parent = modal->parentWidget();
                // True for both "unchanged" and "okButton"; they differ only in the rename below.
                const bool ok = QByteArray(answer) != "cancelButton";
                // Every settings dialog names its fields and buttons after its form.
                if (QByteArray(answer) == "okButton")
                    modal->findChild<QLineEdit*>(QStringLiteral("lineEditName"))
                        ->setText(QStringLiteral("Renamed ") + row.title);
                auto* button = modal->findChild<QToolButton*>(ok ? QStringLiteral("toolButtonOK")
                                                                 : QStringLiteral("toolButtonCancel"));
                ASSERT_TRUE(button);
                button->click();
            });
            AssetEditing::EditAsset(row.asset, model, caller);
            EXPECT_EQ(title, row.title);
            EXPECT_EQ(parent, row.parentIsWidget ? caller : &window);
            if (QByteArray(answer) == "okButton") {
                // The new entry sits at index steps, the count from before: with two steps
                // beforehand it is entry 2. The ASSERT guards that index.
                ASSERT_EQ(Stack().count(), steps + 1);
                EXPECT_EQ(Stack().text(steps), row.text);
                EXPECT_EQ(QString::fromStdWString(row.asset->Name()), QStringLiteral("Renamed ") + row.title);
            } else if (QByteArray(answer) == "cancelButton") {
                EXPECT_EQ(Stack().count(), steps);
            } else {
                EXPECT_EQ(Stack().count(), steps) << "an unchanged asset is no edit";
            }
        }
    }
}

TEST_F(AssetEditingFlows, RelinkFromTheDialogReloadsItOnlyAfterARelink)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    zdtest::TempFolder files;
    // The files hold plain words rather than picture data; the test looks only at their names.
    zdtest::WriteFile(files.Path(QStringLiteral("old.png")), "old");
    zdtest::WriteFile(files.Path(QStringLiteral("new.png")), "new");
    const auto image =
        ImageAsset::Create(QDir::toNativeSeparators(files.Path(QStringLiteral("old.png"))).toStdWString());
    project->Assets().All().PushBack(image);

    // Both passes share one image and one undo stack. The pass without a file must come first,
    // since it expects an empty stack and the other leaves one step on it.
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a file chosen" : "no file chosen");
        QString nameAfter;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<kesp::ui::media::ImageSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
            // An edit not yet confirmed: a reload reads the asset again over it.
            name->setText(QStringLiteral("Typed"));
            // Two dialogs are nested here: the second callback clicks Relink, which opens the file
            // dialog, and the first callback answers that one.
            zdtest::AnswerFileDialog(
                [&](QFileDialog* files_) {
                    if (choose)
                        zdtest::AcceptFileName(files_, files.Path(QStringLiteral("new.png")));
                    else
                        files_->reject();
                },
                [&] { dialog->findChild<QToolButton*>(QStringLiteral("toolButtonRelink"))->click(); });
            // Read before Cancel closes the dialog that owns the field.
            nameAfter = name->text();
            dialog->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();
        });
        AssetEditing::EditAsset(image, model, &window);
        if (choose) {
            EXPECT_EQ(nameAfter, QString::fromStdWString(image->Name())); // reloaded
            // The path was stored with native separators, so it is turned back before being
            // compared with Qt's form.
            EXPECT_EQ(QDir::fromNativeSeparators(QString::fromStdWString(image->Filename())),
                      files.Path(QStringLiteral("new.png")));
            // Cancel drops the typed name but not the relink, which is already a step of its own.
            // A count of 2 would mean that the typed name had been saved too.
            ASSERT_EQ(Stack().count(), 1);
            EXPECT_EQ(Stack().text(0), QStringLiteral("Relink Image"));
        } else {
            EXPECT_EQ(nameAfter, QStringLiteral("Typed")); // no reload
            EXPECT_EQ(Stack().count(), 0);
        }
    }
}

} // namespace
