// A 3D model into the bin from the real main window under Xvfb: File > Import > "3D Model" and
// the bin's context menu pick a model file in Qt's own file dialog, "3D Model Properties" reads
// it in the background, and its OK files it under the typed name as one undo step; a file with
// nothing to draw is refused with the bin's warning and files nothing.

#include "MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"

#include "app/KespUserPref.h"
#include "dialogs/AssetSettingsDialogs.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

using zdtest::MediaContent;

/// A closed box 40 wide, 20 high and 10 deep around the origin, as a Wavefront file.
void WriteBox(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const double half[3] = {20, 10, 5};
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += "v " + QByteArray::number(i & 1 ? half[0] : -half[0]) + ' '
            + QByteArray::number(i & 2 ? half[1] : -half[1]) + ' ' + QByteArray::number(i & 4 ? half[2] : -half[2])
            + '\n';
    const int quads[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {2, 4, 8, 6}, {1, 5, 7, 3}, {3, 7, 8, 4}, {1, 2, 6, 5}};
    for (const auto& q : quads)
        text += "f " + QByteArray::number(q[0]) + ' ' + QByteArray::number(q[1]) + ' ' + QByteArray::number(q[2]) + ' '
            + QByteArray::number(q[3]) + '\n';
    ASSERT_EQ(file.write(text), text.size());
}

std::vector<std::shared_ptr<Model3DAsset>> Models(const std::shared_ptr<Project>& project)
{
    std::vector<std::shared_ptr<Model3DAsset>> models;
    for (const auto& asset : project->Assets().GetByType(AssetType_Model3D))
        models.push_back(std::static_pointer_cast<Model3DAsset>(asset));
    return models;
}

/// The entry of `menu` whose text is `text`; null when none.
QAction* Entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class Model3DImportEndToEnd : public ::testing::TestWithParam<const char*> { };

TEST_P(Model3DImportEndToEnd, APickedModelReadInTheDialogIsFiledUnderItsNewNameAsOneStepThatUndoes)
{
    const QByteArray road = GetParam();
    zdtest::TempFolder folder;
    const QString path = folder.Path("crate.obj");
    WriteBox(path);
    Editor editor;
    editor.window->NewProject();
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    QApplication::setActiveWindow(editor.window.get());
    const auto project = tree->Model()->CurrentProject();
    ASSERT_TRUE(project);
    common::KespUserPref::SetValue("RecentFolders", "AddModel3D", QDir::tempPath());
    const int steps = editor.Undo()->count();

    QString shownName;
    QString shownPath;
    bool loaded = false;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("3D Model Properties"));
            shownName = dialog->NameEdit()->text();
            shownPath = dialog->PathEdit()->text();
            EXPECT_EQ(dialog->NameEdit()->selectedText(), shownName);
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
            loaded = QTest::qWaitFor([ok] { return ok->isEnabled(); }, 20000);
            if (!loaded) {
                dialog->reject();
                return;
            }
            EXPECT_FALSE(dialog->IsLoading());
            dialog->NameEdit()->setText(QStringLiteral("Crate"));
            ok->click();
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import 3D Model"));
                    EXPECT_TRUE(dialog->nameFilters().first().startsWith("All Supported 3D Models"));
                    zdtest::AcceptFileName(dialog, path);
                },
                [&] {
                    if (road == "menu") {
                        editor.window->UpdateMediaMenus();
                        QMenu* menu = editor.window->Header()->menuImport;
                        ASSERT_TRUE(menu->isEnabled());
                        QAction* entry = Entry(menu, QStringLiteral("3D Model"));
                        ASSERT_TRUE(entry);
                        entry->trigger();
                    } else {
                        QAction* chosen = nullptr;
                        QTimer::singleShot(0, [&] {
                            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                            if (popup)
                                for (QAction* item : popup->actions())
                                    if (item->menu() && item->text() == QStringLiteral("Import"))
                                        chosen = Entry(item->menu(), QStringLiteral("3D Model..."));
                            if (popup)
                                popup->close();
                        });
                        content->Actions()->ShowContextMenu(QPoint(5, 5));
                        ASSERT_TRUE(chosen);
                        chosen->trigger();
                    }
                });
        });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(shownName, QStringLiteral("crate.obj"));
    EXPECT_EQ(shownPath, QDir::toNativeSeparators(path));
    EXPECT_EQ(common::KespUserPref::Value("RecentFolders", "AddModel3D").toString(), QFileInfo(path).absolutePath());

    // One step; the model under its new name, read from the file, its row selected.
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Import 3D Model"));
    const auto models = Models(project);
    ASSERT_EQ(models.size(), 1u);
    const auto model = models.front();
    EXPECT_EQ(QString::fromStdWString(model->Name()), QStringLiteral("Crate"));
    EXPECT_EQ(QString::fromStdWString(model->Filename()), path);
    ASSERT_TRUE(model->Geometry());
    // The default options scale the model to a standard size: the box keeps its proportions.
    const auto box = model->BoundingBox();
    ASSERT_GT(box[5], 0.0f);
    EXPECT_NEAR(box[3] / box[5], 4.0f, 0.001f);
    EXPECT_NEAR(box[4] / box[5], 2.0f, 0.001f);
    ASSERT_TRUE(tree->ItemForID(model->ID()));
    EXPECT_TRUE(tree->ItemForID(model->ID())->isSelected());

    editor.Undo()->undo();
    EXPECT_TRUE(Models(project).empty());
    EXPECT_FALSE(tree->ItemForID(model->ID()));
}

INSTANTIATE_TEST_SUITE_P(Roads, Model3DImportEndToEnd, ::testing::Values("menu", "context"));

TEST(Model3DImportRefused, AFileWithNothingToDrawWarnsKeepsOKDisabledAndCancelFilesNothing)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("empty.obj");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# no vertices, no faces\n");
    }
    Editor editor;
    editor.window->NewProject();
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const auto project = content->Tree()->Model()->CurrentProject();
    const int steps = editor.Undo()->count();

    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    bool okEnabled = true;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 20000));
            okEnabled = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled();
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        },
        [&] {
            zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, path); },
                                     [&] { content->Actions()->ImportModel3DAction()->trigger(); });
        });
    ASSERT_TRUE(answered);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The 3D model could not be imported.")});
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(editor.Undo()->count(), steps);
    EXPECT_TRUE(Models(project).empty());
}

} // namespace
