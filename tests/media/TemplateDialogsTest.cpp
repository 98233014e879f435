// "Save Composite Shot Template" and "Installed Templates" shown for real: file dialogs
// answered, names typed into the tree, rows clicked and right-clicked, files on disk.

#include "support/BoxAnswerer.h"
#include "support/ContextMenuPick.h"
#include "support/FileDialogAnswer.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "media/CompositionTemplatePropertiesModel.h"
#include "media/ImportInstalledTemplatesDialog.h"
#include "media/InstalledTemplatesListModel.h"
#include "media/SaveCompTemplateDialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace kesp;
using namespace kesp::ledra;
using namespace kesp::ui::common;
using namespace kesp::ui::media;

namespace {

// The edition most of these tests open the dialog with. In the filter test below it is the one
// that offers *.zavpxcs files.
constexpr int kZavora = 5000;

// Paints the left and right halves in two colours, so a test can tell by a pixel which part of the
// picture survived cropping. Passing one colour twice gives a plain picture.
void WriteImage(const QString& path, int width, int height, const QColor& left, const QColor& right)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    // Takes what is left after the first half, so an odd width has no uncovered column: for 5 the
    // halves are 2 and 3. The image starts with undefined pixels, so the two fills must cover all
    // of it.
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    painter.end();
    ASSERT_TRUE(image.save(path));
}

// Makes the parent folders as needed and writes a single letter. A .png made this way exists but
// cannot be read as a picture, which some tests use on purpose.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

/// A shot with three published properties, the middle one hidden from lists (option 2).
std::shared_ptr<CompositionAsset> PublishingShot()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(64);
    settings.SetHeight(36);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    shot->Layers().PushBack(AssetLayer::Create(qvtl::QvID::Generate(), L"Layer", 0, 10, true, false));
    const auto& layer = *shot->Layers()[0];
    // The order of publishing sets the node order that the tests index: 0 is Opacity, 1 the hidden
    // one, 2 Scale. Each entry is tied to its layer and to a property name, and the label is
    // separate from that name.
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(layer, "opacity"),
                                     std::make_shared<PluginUIString>(nullptr, L"Opacity", L"opacity", 0));
    shot->Template().PublishProperty(
        CompositionTemplateProperty::ForLayer(layer, "hidden"),
        std::make_shared<PluginUIString>(nullptr, L"Hidden", L"hidden", AbstractPluginUITreeNode::FlagHidden));
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(layer, "scale"),
                                     std::make_shared<PluginUIString>(nullptr, L"Scale", L"scale", 0));
    return shot;
}

// Reads top-level rows through the model interface, as the view does, so hidden or filtered
// entries are absent here as well.
QStringList ShownNames(QAbstractItemModel* model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

QImage Pixels(const QVariant& decoration) { return decoration.value<QPixmap>().toImage(); }

// Opens the dialog on an in-memory shot and a temporary folder, and collects what it emits. The
// dialog is driven by clicks and keys; its results are read from the emitted info, from Info() and
// from the stored recent folders.
class SaveCompTemplateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recent folders live in the user preferences, which outlast a single test. Clearing
        // both keys makes an empty value mean that this test stored nothing.
        for (const char* key : {"AddMedia", "SaveCompTemplate"})
            KespUserPref::SetValue("RecentFolders", key, QString());
        shot = PublishingShot();
    }
    void TearDown() override
    {
        // The pointer is null if the dialog has already been deleted, so closing it here is only
        // for tests that left it open.
        if (dialog)
            dialog->close();
        // Lets pending events run, deferred deletions among them, while the fixture that the
        // dialog's signal writes to still exists.
        QTest::qWait(0);
    }
    // Only proposes the file path; nothing is written there. It can be called again in one test,
    // and then the shot and the emitted list carry over while the dialog pointer moves to the new
    // one, so the tests close the old dialog first.
    void Open(int edition = kZavora, const QString& thumbnail = QString())
    {
        TemplateSaveInfo info;
        info.filePath = temp.Path("Proposed.zavpxcs");
        info.thumbnailPath = thumbnail;
        dialog = new SaveCompTemplateDialog(edition, shot, info, nullptr);
        QObject::connect(dialog.data(), &SaveCompTemplateDialog::SaveCompTemplate,
                         [this](const TemplateSaveInfo& saved) { emitted.push_back(saved); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Without a window manager the dialog is not active by itself, and an
        // inactive window's editor never holds the application's focus.
        QApplication::setActiveWindow(dialog);
    }
    // Searches nested children too, so a test needs only the object name and type, not the place
    // of the control in the form.
    template <typename T>
    T* Child(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QTreeView* Tree() const { return Child<QTreeView>("treeViewCompTemplateProperties"); }
    // Goes through a real mouse click, so a disabled button does nothing, as it would for a user.
    void Click(const char* button) { QTest::mouseClick(Child<QToolButton>(button), Qt::LeftButton); }
    QString Recent(const char* key) const { return KespUserPref::Value("RecentFolders", key).toString(); }
    /// Double-clicks the row, types `text` over the name and presses Return.
    void Rename(int row, const QString& text)
    {
        // The row is the one shown, with hidden properties already left out: row 1 is node 2 of
        // the shot's tree. The position is in viewport coordinates, so the double click goes to
        // the viewport and not to the tree.
        const QModelIndex index = Tree()->model()->index(row, 0);
        const QPoint at = Tree()->visualRect(index).center();
        zdtest::DoubleClick(Tree()->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;
        // The editor is created by the view and has no name to look for, so it is found as the
        // line edit that holds the focus. This relies on Open having made the dialog the active
        // window.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }, 5000));
        // Empties the editor first, so the result is the typed text alone, whatever the view
        // selected when editing began.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(0);
    }

    zdtest::TempFolder temp;
    std::shared_ptr<CompositionAsset> shot;
    // Does not own the dialog; it turns null when the dialog is deleted, which the cleanup relies
    // on.
    QPointer<SaveCompTemplateDialog> dialog;
    // One entry per SaveCompTemplate signal, in order. Its size shows both that a save came
    // through and that a cancel sent nothing.
    std::vector<TemplateSaveInfo> emitted;
};

TEST_F(SaveCompTemplateDialogTest, FormShowsTheFileNameAndListsOnlyShownProperties)
{
    Open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SaveCompTemplateDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Composite Shot Template"));
    auto* path = Child<QLineEdit>("saveFilePathEdit");
    // The field shows only the file name, and the full path is in the tool tip.
    EXPECT_EQ(path->text(), QStringLiteral("Proposed.zavpxcs"));
    EXPECT_EQ(path->toolTip(), temp.Path("Proposed.zavpxcs"));
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_FALSE(Child<QToolButton>("toolButtonThumbnailClear")->isEnabled());
    auto* model = Tree()->model();
    // Checks the model's consistency while the test uses it. In this mode it reports problems as
    // warnings and does not stop the test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The hidden property is neither shown nor counted.
    const auto root = shot->Template().TemplatePropertyUI();
    EXPECT_EQ(model->rowCount(), 2);
    // Rows 0 and 1 stand for nodes 0 and 2, so the model has to skip the hidden node in between
    // and cannot use the row as a node index.
    EXPECT_EQ(ShownNames(model),
              (QStringList{QString::fromStdWString(root->ChildNodes()[0]->Label()),
                           QString::fromStdWString(root->ChildNodes()[2]->Label())}));
    EXPECT_EQ(ShownNames(model), (QStringList{"Opacity", "Scale"}));
    EXPECT_FALSE(model->index(2, 0).isValid());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Published Properties"));
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(SaveCompTemplateDialogTest, TypedNamesRenameTheCopyAndEmptyOrUnchangedOnesAreRefused)
{
    Open();
    auto* model = Tree()->model();
    // Kept from before the renaming, for the check at the end that the shot's own label is still
    // this one.
    const QString first = model->index(0, 0).data().toString();
    Rename(0, QStringLiteral("Fade"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Fade"));
    // An empty name does not pass the editor, nor the model; an unchanged one changes nothing.
    EXPECT_FALSE(model->setData(model->index(0, 0), QString(), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("Fade"), Qt::EditRole));
    // The text is new and not empty, so only the role can be the reason for refusing: names are
    // written through EditRole alone.
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("Other"), Qt::DisplayRole));
    // Pasted text keeps its words with spaces for the line breaks.
    EXPECT_TRUE(model->setData(model->index(1, 0), QStringLiteral("Big\nscale\r\nnow"), Qt::EditRole));
    // Each line break character becomes one space, so \n gives one and \r\n gives two. The double
    // space before "now" is therefore expected.
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Big scale  now"));

    Click("toolButtonSave");
    ASSERT_EQ(emitted.size(), 1u);
    const auto& saved = emitted[0].publishedProperties;
    ASSERT_TRUE(saved);
    // Three nodes against two rows: the hidden property is saved with the others, although the
    // list does not show it.
    ASSERT_EQ(saved->ChildNodes().size(), 3u);
    EXPECT_EQ(saved->ChildNodes()[0]->Label(), L"Fade");
    EXPECT_EQ(saved->ChildNodes()[2]->Label(), L"Big scale  now");
    // The controls keep the names that key the clips' properties.
    const auto own = shot->Template().TemplatePropertyUI();
    // The label changes but the name must not, since clips find their property by the name. A
    // rename is thus only a change of display.
    EXPECT_EQ(saved->ChildNodes()[0]->Name(), own->ChildNodes()[0]->Name());
    EXPECT_EQ(emitted[0].filePath, temp.Path("Proposed.zavpxcs"));
    // The shot's own controls keep their labels.
    EXPECT_EQ(QString::fromStdWString(own->ChildNodes()[0]->Label()), first);
    // The folder is stored, not the file, and it is stored by saving.
    EXPECT_EQ(Recent("SaveCompTemplate"), temp.Path());
}

TEST_F(SaveCompTemplateDialogTest, ChosenThenClearedThumbnailLeavesNoPathAndNoRecentMediaFolder)
{
    const QString picture = temp.Path("pictures/thumb.png");
    // Saving an image does not create folders, so this one must exist before the picture is
    // written.
    QDir().mkpath(temp.Path("pictures"));
    WriteImage(picture, 200, 100, Qt::red, Qt::red);
    Open();
    auto* preview = Child<kesp::ui::kivo::AnimatedThumbnail>("labelPreview");
    // Taken before anything is chosen, so the cleared preview can be compared with it pixel by
    // pixel.
    const QImage defaultPicture = preview->pixmap(Qt::ReturnByValue).toImage();
    // The first lambda receives the file dialog that the click in the second one opens. The window
    // title confirms that it is the expected dialog and not the one for the save location.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), QStringLiteral("Open Thumbnail"));
            zdtest::AcceptFileName(files, picture);
        },
        [&] { Click("toolButtonThumbnailFile"); });
    EXPECT_TRUE(dialog->BrowsedFromRecentFolder());
    EXPECT_EQ(dialog->Info().thumbnailPath, picture);
    EXPECT_EQ(preview->toolTip(), picture);
    // The 200 x 100 picture is shown at a height of 50.
    EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).height(), 50);
    EXPECT_TRUE(Child<QToolButton>("toolButtonThumbnailClear")->isEnabled());

    Click("toolButtonThumbnailClear");
    EXPECT_TRUE(dialog->Info().thumbnailPath.isEmpty());
    EXPECT_FALSE(Child<QToolButton>("toolButtonThumbnailClear")->isEnabled());
    EXPECT_TRUE(preview->toolTip().isEmpty());
    EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).toImage(), defaultPicture);
    Click("toolButtonSave");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0].thumbnailPath.isEmpty());
    // The user did browse, but saving remembers the media folder only if a thumbnail is still set.
    // The cleared one leaves no trace.
    EXPECT_TRUE(Recent("AddMedia").isEmpty());
}

TEST_F(SaveCompTemplateDialogTest, ThumbnailFromTheRecentFolderIsRememberedOnSave)
{
    const QString picture = temp.Path("pictures/thumb.png");
    QDir().mkpath(temp.Path("pictures"));
    WriteImage(picture, 120, 60, Qt::blue, Qt::blue);
    Open();
    zdtest::AnswerFileDialog([&](QFileDialog* files) { zdtest::AcceptFileName(files, picture); },
                             [&] { Click("toolButtonThumbnailFile"); });
    Click("toolButtonSave");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].thumbnailPath, picture);
    // The counterpart of the cleared case: the thumbnail is still set on saving, so its folder is
    // stored.
    EXPECT_EQ(Recent("AddMedia"), temp.Path("pictures"));
}

TEST_F(SaveCompTemplateDialogTest, CancelledFileDialogsKeepEverythingButTheFlagRises)
{
    const QString picture = temp.Path("given.png");
    WriteImage(picture, 80, 40, Qt::green, Qt::green);
    Open(kZavora, QString());
    zdtest::AnswerFileDialog([](QFileDialog* files) { files->reject(); }, [&] { Click("toolButtonFile"); });
    EXPECT_EQ(dialog->Info().filePath, temp.Path("Proposed.zavpxcs"));
    EXPECT_EQ(Child<QLineEdit>("saveFilePathEdit")->text(), QStringLiteral("Proposed.zavpxcs"));
    zdtest::AnswerFileDialog([](QFileDialog* files) { files->reject(); }, [&] { Click("toolButtonThumbnailFile"); });
    EXPECT_TRUE(dialog->Info().thumbnailPath.isEmpty());
    // The flag tells where browsing started, not whether a file was chosen, so it is raised by a
    // cancelled dialog as well.
    EXPECT_TRUE(dialog->BrowsedFromRecentFolder());
    dialog->close();
    QTest::qWait(0);

    // A given thumbnail: the browse starts from it and the flag stays down.
    emitted.clear();
    Open(kZavora, picture);
    EXPECT_EQ(dialog->Info().thumbnailPath, picture);
    zdtest::AnswerFileDialog([](QFileDialog* files) { files->reject(); }, [&] { Click("toolButtonThumbnailFile"); });
    // Cancelling must keep the given picture and not read as a wish to clear it.
    EXPECT_EQ(dialog->Info().thumbnailPath, picture);
    EXPECT_FALSE(dialog->BrowsedFromRecentFolder());
}

TEST_F(SaveCompTemplateDialogTest, SaveLocationFilterFollowsTheEdition)
{
    // An empty filter list stands for an edition without a filter of its own, and is checked more
    // loosely than the other two.
    struct Case {
        int edition;
        QStringList filters;
    };
    for (const Case& c : {Case{5000, {"Zavora Dazezov Composite Shots (*.zavpxcs)"}},
                          Case{6000, {"Corvel Composite Shots (*.cvcs)"}}, Case{7000, {}}}) {
        SCOPED_TRACE(c.edition);
        Open(c.edition);
        // The same extension is used for each edition, also for the one that lists *.cvcs. The
        // path must come back exactly as chosen, with no extension added or replaced.
        const QString chosen = temp.Path(QStringLiteral("Chosen%1.zavpxcs").arg(c.edition));
        QStringList filters;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* files) {
                // Read before the name is accepted, while the file dialog is sure to be open.
                filters = files->nameFilters();
                zdtest::AcceptFileName(files, chosen);
            },
            [&] { Click("toolButtonFile"); });
        // Without a filter, Qt may report none or its own entry for all files. The entry is built
        // with Qt's translation, so the check also holds in another language.
        if (c.filters.isEmpty())
            EXPECT_TRUE(filters.isEmpty() || filters == QStringList{QFileDialog::tr("All Files (*)")})
                << filters.join("|").toStdString();
        else
            EXPECT_EQ(filters, c.filters);
        EXPECT_EQ(dialog->Info().filePath, chosen);
        EXPECT_EQ(Child<QLineEdit>("saveFilePathEdit")->text(), QFileInfo(chosen).fileName());
        dialog->close();
        QTest::qWait(0);
    }
}

TEST_F(SaveCompTemplateDialogTest, CancelOrTheTitleBarEmitNothingAndStoreNothing)
{
    for (bool byTitleBar : {false, true}) {
        SCOPED_TRACE(byTitleBar);
        Open();
        // Gives the dialog an unsaved change, so leaving it has something to throw away.
        Rename(0, QStringLiteral("Changed"));
        if (byTitleBar)
            dialog->close();
        else
            Click("toolButtonCancel");
        QTest::qWait(0);
        // The list is not cleared between the two rounds, so it must stay empty through both ways
        // of closing.
        EXPECT_TRUE(emitted.empty());
        EXPECT_TRUE(Recent("SaveCompTemplate").isEmpty());
        EXPECT_TRUE(Recent("AddMedia").isEmpty());
    }
}

TEST_F(SaveCompTemplateDialogTest, AnUnreadableThumbnailShowsTheDefaultPicture)
{
    const QString broken = temp.Path("broken.png");
    Touch(broken);
    Open(kZavora, broken);
    // The path is dropped on opening, not only hidden from the preview: otherwise saving would
    // pass on a picture that cannot be read.
    EXPECT_TRUE(dialog->Info().thumbnailPath.isEmpty());
    EXPECT_FALSE(Child<QToolButton>("toolButtonThumbnailClear")->isEnabled());
    const QImage shown = Child<kesp::ui::kivo::AnimatedThumbnail>("labelPreview")->pixmap(Qt::ReturnByValue).toImage();
    // Here the default picture appears at its own size, unlike in the list of installed templates,
    // where it is scaled to the row height.
    EXPECT_EQ(shown, KespApplication::LoadPixmap(":/images/images/file-comp-preview.png", 1.0).toImage());
}

// Fills a record without touching the disk, so the paths need not exist unless a test creates
// them.
InstalledTemplateData Record(const QString& filePath, const QString& name, const QString& group,
                             const QString& thumbnail = QString())
{
    InstalledTemplateData entry;
    entry.filePath = filePath;
    entry.name = name;
    entry.group = group;
    entry.thumbnailPath = thumbnail;
    return entry;
}

TEST(InstalledTemplatesListModelTest, RowsShowTheGroupOnlyWhenItDiffers)
{
    InstalledTemplatesListModel model(nullptr);
    model.SetTemplates({Record("/a/Zeta.zavpxcs", "Zeta", ""), Record("/a/alpha.zavpxcs", "alpha", "alpha"),
                        Record("/a/Beta.zavpxcs", "Beta", "Titles")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The input order is Zeta, alpha, Beta. Letter case is ignored in sorting, as otherwise the
    // capital letters would come before alpha. The group is left out when it is empty (Zeta) or
    // equal to the name (alpha).
    EXPECT_EQ(ShownNames(&model), (QStringList{"alpha", "Titles - Beta", "Zeta"}));
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data(Qt::SizeHintRole).toSize(), QSize(0, 50));
    EXPECT_FALSE(first.data(Qt::ToolTipRole).isValid());
    // An exact comparison, so a row that became editable or draggable would fail here too.
    EXPECT_EQ(model.flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(Pixels(first.data(Qt::DecorationRole)).height(), 50);
}

TEST(InstalledTemplatesListModelTest, ThumbnailsAreFittedTo456By256)
{
    zdtest::TempFolder temp;
    // Exact size: shown as it is, scaled to the row height.
    WriteImage(temp.Path("exact.png"), 456, 256, Qt::red, Qt::blue);
    // 4:3 (40 x 30): on a canvas ceil(30 x 1.78125) = 54 wide at x = 7, scaled 5/3 to 90 x 50.
    WriteImage(temp.Path("narrow.png"), 40, 30, Qt::red, Qt::red);
    // Wider (100 x 30): on the same 54-wide canvas at x = -23, so columns 23..76 remain.
    WriteImage(temp.Path("wide.png"), 100, 30, Qt::red, Qt::blue);

    const QImage exact = Pixels(InstalledTemplateThumbnail(Record("", "e", "", temp.Path("exact.png")), 1.0, 50));
    // 456 x 50 / 256 is 89.06, and the width is rounded up to 90. The two probes lie well to
    // either side of the colour change at column 45.
    EXPECT_EQ(exact.size(), QSize(90, 50));
    EXPECT_EQ(QColor(exact.pixel(10, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(exact.pixel(80, 25)), QColor(Qt::blue));

    const QImage narrow = Pixels(InstalledTemplateThumbnail(Record("", "n", "", temp.Path("narrow.png")), 1.0, 50));
    ASSERT_EQ(narrow.size(), QSize(90, 50));
    // Image columns 7..46 of 54 land at 11.7..78.3 of 90: bars left and right, red between.
    for (int x : {0, 5, 84, 89})
        EXPECT_EQ(qAlpha(narrow.pixel(x, 25)), 0) << x;
    // Column 20 of 90 is column 12 of the 54-wide canvas, inside the picture's 7 to 46, while
    // column 5 above is canvas column 3 and thus still bar. The probes keep away from the edges,
    // where scaling blends the colours.
    for (int x : {20, 45, 70})
        EXPECT_EQ(QColor(narrow.pixel(x, 25)), QColor(Qt::red)) << x;

    const QImage wide = Pixels(InstalledTemplateThumbnail(Record("", "w", "", temp.Path("wide.png")), 1.0, 50));
    ASSERT_EQ(wide.size(), QSize(90, 50));
    // Canvas column c shows image column c + 23: red below image column 50, blue from it.
    for (int x : {0, 89})
        EXPECT_EQ(qAlpha(wide.pixel(x, 25)), 255) << x;
    // Column 5 comes from canvas column 3, image column 26, still in the red half. Column 84 comes
    // from canvas column 50, image column 73, in the blue half. A picture squeezed instead of
    // cropped could pass these two probes, but not the opaque edges above.
    EXPECT_EQ(QColor(wide.pixel(5, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(wide.pixel(84, 25)), QColor(Qt::blue));

    // None, or one that cannot be read: the default picture.
    Touch(temp.Path("broken.png"));
    const QImage fallback = KespApplication::LoadPixmap(":/images/images/file-comp-preview.png", 1.0)
                                .scaledToHeight(50, Qt::SmoothTransformation)
                                .toImage();
    EXPECT_EQ(Pixels(InstalledTemplateThumbnail(Record("", "x", ""), 1.0, 50)), fallback);
    EXPECT_EQ(Pixels(InstalledTemplateThumbnail(Record("", "x", "", temp.Path("broken.png")), 1.0, 50)), fallback);
}

TEST(InstalledTemplatesListModelTest, WholeFolderGoesOnlyWhenItIsTheTemplatesOwnInsideTheContentFolder)
{
    zdtest::TempFolder temp;
    const QString content = temp.Path("Objects");
    Touch(content + "/Own/Own.zavpxcs");
    // A second file in the folder that is not a template, so it must not keep the folder from
    // going.
    Touch(content + "/Own/Own.png");
    Touch(content + "/Shared/One.zavpxcs");
    Touch(content + "/Shared/Two.zavpxcs");
    Touch(content + "/Loose.zavpxcs");
    Touch(temp.Path("Elsewhere/Away.zavpxcs"));
    Touch(temp.Path("Outside/Linked.zavpxcs"));
    // By its path, Link lies in the content folder, but its files really are in Outside. The
    // answer for it must be no, or an uninstall would delete a folder elsewhere.
    ASSERT_TRUE(QFile::link(temp.Path("Outside"), content + "/Link"));
    Touch(content + "/WithLink/Real.zavpxcs");
    ASSERT_TRUE(QFile::link(content + "/Shared/One.zavpxcs", content + "/WithLink/Other.zavpxcs"));
    struct Case {
        QString file;
        bool folderGoes;
    };
    for (const Case& c :
         {Case{content + "/Own/Own.zavpxcs", true}, Case{content + "/Shared/One.zavpxcs", false},
          Case{content + "/Loose.zavpxcs", false}, Case{temp.Path("Elsewhere/Away.zavpxcs"), false},
          Case{content + "/Link/Linked.zavpxcs", false}, Case{content + "/Own/../Own/Own.zavpxcs", true},
          // A link of the same extension is not counted as a second template.
          Case{content + "/WithLink/Real.zavpxcs", true}})
        EXPECT_EQ(TemplateFolderMayGo(c.file, content), c.folderGoes) << c.file.toStdString();
    // The same file is allowed to take its folder along in the table above. With no content folder
    // known, nothing can be inside it, so the answer is no.
    EXPECT_FALSE(TemplateFolderMayGo(content + "/Own/Own.zavpxcs", QString()));
}

/// The dialog over templates in the user's own "Objects" folder (one of the template folders).
class InstalledTemplatesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The place depends on the running application's name. SetUp and TearDown both delete this
        // folder with everything in it, the first also to remove what an interrupted run left
        // behind.
        content = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath("Objects");
        QDir(content).removeRecursively();
        QDir().mkpath(content);
    }
    void TearDown() override
    {
        // The dialog is closed and its events are run before the folder goes, so that it does not
        // work on files that are being deleted.
        if (dialog)
            dialog->close();
        QTest::qWait(0);
        QDir(content).removeRecursively();
    }
    // Can be called again within a test; the pointer then follows the new dialog, while the
    // emitted list goes on growing, which is why later checks expect two entries.
    void Open(std::vector<InstalledTemplateData> templates)
    {
        dialog = new ImportInstalledTemplatesDialog(nullptr, std::move(templates));
        // Reduces each signal to the picked names and the flag that tells Edit (true) from Import
        // (false).
        QObject::connect(dialog.data(), &ImportInstalledTemplatesDialog::ImportTemplates,
                         [this](const std::vector<InstalledTemplateData>& picked, bool edit) {
                             QStringList names;
                             for (const auto& entry : picked)
                                 names << entry.name;
                             emitted.emplace_back(names, edit);
                         });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    QListView* List() const { return dialog->List(); }
    // In viewport coordinates, so the clicks have to be sent to the viewport.
    QPoint RowCentre(int row) const { return List()->visualRect(List()->model()->index(row, 0)).center(); }
    void ClickRow(int row) { QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, RowCentre(row)); }
    QToolButton* Button(const char* name) const { return dialog->findChild<QToolButton*>(QLatin1String(name)); }
    /// Right-clicks the row and picks `entry` of the menu that opens.
    void RightClickAndPick(int row, const QString& entry, QStringList* menuTexts = nullptr)
    {
        // With an empty entry nothing is picked; the call then serves to read the menu's texts and
        // to see what the right click selected.
        zdtest::RightClickRowAndPick(List(), List()->model()->index(row, 0), entry, menuTexts);
    }
    std::vector<InstalledTemplateData> Three()
    {
        // Given unsorted on purpose: the list shows A, b, c, so row 0 is the second record here.
        // No such files are created, and the rows show all the same.
        return {Record(content + "/b/b.zavpxcs", "b", "b"), Record(content + "/A/A.zavpxcs", "A", "A"),
                Record(content + "/c/c.zavpxcs", "c", "c")};
    }

    QString content;
    QPointer<ImportInstalledTemplatesDialog> dialog;
    std::vector<std::pair<QStringList, bool>> emitted;
};

TEST_F(InstalledTemplatesDialogTest, ButtonsFollowTheSelectionAndImportOrEditEmitThePickedRows)
{
    Open(Three());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Installed Templates"));
    EXPECT_EQ(ShownNames(List()->model()), (QStringList{"A", "b", "c"}));
    EXPECT_FALSE(Button("toolButtonImport")->isEnabled());
    EXPECT_FALSE(Button("toolButtonEdit")->isEnabled());
    ClickRow(0);
    ClickRow(2);
    EXPECT_TRUE(Button("toolButtonImport")->isEnabled());
    EXPECT_TRUE(Button("toolButtonEdit")->isEnabled());
    // A click toggles a row.
    ClickRow(2);
    ClickRow(2);
    QTest::mouseClick(Button("toolButtonImport"), Qt::LeftButton);
    ASSERT_EQ(emitted.size(), 1u);
    // Row 2 was clicked three times, on, off and on again, and so is picked. Clicking it did not
    // drop row 0, as it would in a list with ordinary selection.
    EXPECT_EQ(emitted[0].first, (QStringList{"A", "c"}));
    EXPECT_FALSE(emitted[0].second);

    Open(Three());
    ClickRow(1);
    QTest::mouseClick(Button("toolButtonEdit"), Qt::LeftButton);
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1].first, QStringList{"b"});
    EXPECT_TRUE(emitted[1].second);
    // The dialog may be deleted already once Edit has closed it. The expected value then stands in
    // for its result, so the comparison has effect only while the dialog exists.
    EXPECT_EQ(dialog ? dialog->result() : ImportInstalledTemplatesDialog::EditResult,
              ImportInstalledTemplatesDialog::EditResult);

    // A click, then a click off it: nothing picked, the buttons go grey again.
    Open(Three());
    ClickRow(1);
    ClickRow(1);
    EXPECT_FALSE(Button("toolButtonImport")->isEnabled());
    QTest::mouseClick(Button("toolButtonCancel"), Qt::LeftButton);
    // Still the two entries from before, so Cancel has added none.
    EXPECT_EQ(emitted.size(), 2u);
}

TEST_F(InstalledTemplatesDialogTest, DoubleClickImportsTheRow)
{
    Open(Three());
    // Another row picked first: the double-clicked row comes in with it, however often the
    // clicks of the double click toggled it.
    ClickRow(0);
    // Counted to make sure that the view took the clicks as one double click, and that the import
    // does not come from elsewhere.
    int doubleClicks = 0;
    QObject::connect(List(), &QAbstractItemView::doubleClicked, [&] { ++doubleClicks; });
    QWidget* viewport = List()->viewport();
    // Sent to the native window and not to the viewport, so Qt itself puts the presses and
    // releases together into a double click. The position must be mapped to the window for this.
    QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                       viewport->mapTo(viewport->window(), RowCentre(2)));
    QTest::qWait(0);
    EXPECT_EQ(doubleClicks, 1);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_FALSE(emitted[0].second);
    // Row 2 is toggled by the clicks of the double click and might end up unselected, yet it must
    // be imported, along with the row picked earlier.
    EXPECT_EQ(emitted[0].first, (QStringList{"A", "c"}));
}

TEST_F(InstalledTemplatesDialogTest, RightClickSelectsOnlyItsRowAndOffersImportEditUninstall)
{
    Open(Three());
    ClickRow(0);
    ClickRow(2);
    QStringList texts;
    RightClickAndPick(1, QString(), &texts);
    EXPECT_EQ(texts, (QStringList{"Import", "Edit", "Uninstall"}));
    const auto selected = List()->selectionModel()->selectedIndexes();
    // Rows 0 and 2 were picked before; the right click on row 1 replaces them, so the menu acts on
    // the row under the mouse alone.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1);
    RightClickAndPick(2, "Edit");
    ASSERT_EQ(emitted.size(), 1u);
    // Only c, so the selection of row 1 from the first right click has been replaced as well.
    EXPECT_EQ(emitted[0].first, QStringList{"c"});
    EXPECT_TRUE(emitted[0].second);
}

TEST_F(InstalledTemplatesDialogTest, UninstallRemovesTheFilesByTheFolderRule)
{
    Touch(content + "/Own/Own.zavpxcs");
    Touch(content + "/Own/Own.png");
    // A file in a subfolder, to show that removing the template's own folder reaches everything
    // below it.
    Touch(content + "/Own/Media/clip.mov");
    Touch(content + "/Shared/One.zavpxcs");
    Touch(content + "/Shared/One.png");
    Touch(content + "/Shared/Two.zavpxcs");
    Touch(content + "/Loose.zavpxcs");
    Touch(content + "/Loose.png");
    Touch(content + "/Other.zavpxcs");
    Open({Record(content + "/Own/Own.zavpxcs", "Own", "Own", content + "/Own/Own.png"),
          Record(content + "/Shared/One.zavpxcs", "One", "Shared", content + "/Shared/One.png"),
          Record(content + "/Loose.zavpxcs", "Loose", "", content + "/Loose.png"),
          Record(content + "/Missing.zavpxcs", "Missing", "")});
    // Sorted by the template's name, not by the shown text: One comes before Own although its row
    // reads "Shared - One". The row numbers used below depend on this order.
    ASSERT_EQ(ShownNames(List()->model()), (QStringList{"Loose", "Missing", "Shared - One", "Own"}));

    // No: nothing changes.
    {
        // Lives in its own block, so the one that says No is gone before the one that says Yes
        // takes over below.
        zdtest::BoxAnswerer answers(QMessageBox::No);
        RightClickAndPick(3, "Uninstall");
        EXPECT_EQ(answers.texts, QStringList{"Are you sure you want to Uninstall this Template?\n\nOwn"});
    }
    EXPECT_TRUE(QFileInfo::exists(content + "/Own/Own.zavpxcs"));
    EXPECT_EQ(List()->model()->rowCount(), 4);

    // From here the rows are uninstalled from the bottom up, 3, 2, 1, 0, so a removed row does not
    // shift the numbers of those still to come.
    zdtest::BoxAnswerer answers(QMessageBox::Yes);
    // Its own folder: the folder goes with everything in it.
    RightClickAndPick(3, "Uninstall");
    EXPECT_FALSE(QFileInfo::exists(content + "/Own"));
    // A shared folder: the template and its thumbnail only.
    RightClickAndPick(2, "Uninstall");
    EXPECT_FALSE(QFileInfo::exists(content + "/Shared/One.zavpxcs"));
    EXPECT_FALSE(QFileInfo::exists(content + "/Shared/One.png"));
    EXPECT_TRUE(QFileInfo::exists(content + "/Shared/Two.zavpxcs"));
    // A missing file: nothing removed, the row stays.
    RightClickAndPick(1, "Uninstall");
    // Own and One have left the list, but Missing stays although the question was answered with
    // Yes: a row goes only when its file could be removed.
    EXPECT_EQ(ShownNames(List()->model()), (QStringList{"Loose", "Missing"}));
    // Directly in the content folder: the template and its thumbnail, never the folder.
    RightClickAndPick(0, "Uninstall");
    EXPECT_FALSE(QFileInfo::exists(content + "/Loose.zavpxcs"));
    EXPECT_FALSE(QFileInfo::exists(content + "/Loose.png"));
    // Another template beside Loose is untouched, which it would not be if the content folder had
    // been treated as the template's own.
    EXPECT_TRUE(QFileInfo::exists(content + "/Other.zavpxcs"));
    EXPECT_EQ(ShownNames(List()->model()), QStringList{"Missing"});
    // The group has a line of its own in the question, left blank when it is empty or equal to the
    // name. Missing was asked about too, so the missing file is noticed only after the answer.
    EXPECT_EQ(answers.texts,
              (QStringList{"Are you sure you want to Uninstall this Template?\n\nOwn",
                           "Are you sure you want to Uninstall this Template?\nShared\nOne",
                           "Are you sure you want to Uninstall this Template?\n\nMissing",
                           "Are you sure you want to Uninstall this Template?\n\nLoose"}));
}

TEST_F(InstalledTemplatesDialogTest, AfterAnUninstallNothingIsPickedAndImportAndEditAreOff)
{
    Touch(content + "/A/A.zavpxcs");
    Touch(content + "/b/b.zavpxcs");
    Open({Record(content + "/A/A.zavpxcs", "A", "A"), Record(content + "/b/b.zavpxcs", "b", "b")});
    zdtest::BoxAnswerer answers(QMessageBox::Yes);
    RightClickAndPick(0, "Uninstall");
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(content + "/A"));
    EXPECT_EQ(ShownNames(List()->model()), QStringList{"b"});
    // The right click had selected the removed row. The selection must not slip to the row that
    // takes its place, or Import would bring a template nobody picked.
    EXPECT_FALSE(List()->selectionModel()->hasSelection());
    EXPECT_FALSE(Button("toolButtonImport")->isEnabled());
    EXPECT_FALSE(Button("toolButtonEdit")->isEnabled());
    // Picking the row left turns them back on, and Import brings only it.
    ClickRow(0);
    EXPECT_TRUE(Button("toolButtonImport")->isEnabled());
    // click does nothing on a disabled button, so an emitted entry also shows that the button was
    // really on.
    Button("toolButtonImport")->click();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, QStringList{"b"});
}

} // namespace
