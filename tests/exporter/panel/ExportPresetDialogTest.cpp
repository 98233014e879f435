// The preset dialog on real presets: the form's fields, the properties in three columns with
// "Use Source", validation that keeps OK disabled while the preset is not valid, the signals of
// OK, Cancel putting every value back, and the remembered geometry.

#include "exportpanel/ExportPresetDialog.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "exporter/ExportPresetManager.h"
#include "exportpanel/ExportPresetPropertiesItemDelegate.h"
#include "exportpanel/ExportPresetPropertiesItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "widgets/KespDialogTitleBar.h"

#include "PresetFolderTest.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::DimensionsEditorWidget;
using kesp::ui::exporter::ExportPresetDialog;
using kesp::ui::exporter::ExportPresetManager;
using kesp::ui::exporter::ExportPresetPtr;

namespace {

enum Column { PropertyColumn = 0, ValueColumn = 1, UseSourceColumn = 2 };

/// The view index of the row labelled `label` in `column`, searched two levels deep.
QModelIndex RowOf(const QAbstractItemModel& model, const QString& label, int column = PropertyColumn)
{
    for (int top = 0; top < model.rowCount(); ++top) {
        const QModelIndex section = model.index(top, 0);
        if (section.data().toString() == label)
            return section.sibling(top, column);
        for (int row = 0; row < model.rowCount(section); ++row) {
            const QModelIndex child = model.index(row, 0, section);
            if (child.data().toString() == label)
                return child.sibling(row, column);
        }
    }
    return {};
}

class ExportPresetDialogTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        preset = manager.CreatePreset(QStringLiteral("MP4"));
        ASSERT_TRUE(preset);
    }

    /// The dialog on the preset, shown (not modal) and exposed.
    std::unique_ptr<ExportPresetDialog> Open()
    {
        auto dialog = std::make_unique<ExportPresetDialog>(preset, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setModal(false);
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    const QAbstractItemModel& Tree(const ExportPresetDialog& dialog) const { return *dialog.PropertiesTree()->model(); }

    /// An int or bool value of the preset as text ("641", "true"), "?" for another kind.
    std::string Value(const std::string& key) const
    {
        const kesp::ledra::PropertyValue& value = preset->Properties()->StaticValue(key);
        if (const int* number = boost::get<int>(&value))
            return std::to_string(*number);
        if (const bool* on = boost::get<bool>(&value))
            return *on ? "true" : "false";
        return "?";
    }

    ExportPresetManager manager;
    ExportPresetPtr preset;
};

} // namespace

TEST_F(ExportPresetDialogTest, TheFormShowsThePresetAndItsPropertiesInThreeColumns)
{
    preset->SetComment(QStringLiteral("for the web"));
    const auto dialog = Open();
    EXPECT_EQ(dialog->TitleBar()->TitleLabel()->text(), "Edit Export Preset");
    EXPECT_EQ(dialog->NameEdit()->text(), preset->Name());
    EXPECT_EQ(dialog->NameEdit()->selectedText(), preset->Name());
    EXPECT_EQ(dialog->CommentEdit()->text(), "for the web");
    EXPECT_EQ(dialog->findChild<QLabel*>("labelFormat")->text(), "MPEG-4 (.mp4)");
    // A valid preset: OK can be pressed and no warnings show.
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    EXPECT_FALSE(dialog->WarningsView()->isVisible());

    const QAbstractItemModel& tree = Tree(*dialog);
    QStringList headers;
    for (int column = 0; column < tree.columnCount(); ++column)
        headers << tree.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Property", "Value", "Use Source"}));
    EXPECT_EQ(tree.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(200, 22));

    // The size follows the source: "From Source" in italics, no editor, "Use Source" ticked.
    const QModelIndex size = RowOf(tree, "Dimensions", ValueColumn);
    ASSERT_TRUE(size.isValid());
    EXPECT_EQ(size.data().toString(), "From Source");
    EXPECT_TRUE(size.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(dialog->PropertiesTree()->indexWidget(size), nullptr);
    const QModelIndex sizeSource = size.sibling(size.row(), UseSourceColumn);
    EXPECT_EQ(sizeSource.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(sizeSource.flags() & Qt::ItemIsUserCheckable);
    // A property without a companion: its editor, and nothing to tick in the third column.
    const QModelIndex scale = RowOf(tree, "Scale Mode", ValueColumn);
    ASSERT_TRUE(scale.isValid());
    EXPECT_TRUE(scale.data().toString().isEmpty());
    EXPECT_FALSE(scale.data(Qt::FontRole).value<QFont>().italic());
    QTRY_VERIFY(dialog->PropertiesTree()->indexWidget(scale) != nullptr);
    const QModelIndex scaleSource = scale.sibling(scale.row(), UseSourceColumn);
    EXPECT_FALSE(scaleSource.data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(scaleSource.flags() & Qt::ItemIsUserCheckable);
    // The stream switch on the "Video" label.
    const QModelIndex video = RowOf(tree, "Video");
    EXPECT_EQ(video.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(video.flags() & Qt::ItemIsUserCheckable);
    dialog->reject();
}

// Tab goes name, comment, search, properties, OK, Cancel; the form has its own title.
TEST_F(ExportPresetDialogTest, TabOrderAndTheFormsTitle)
{
    const auto dialog = Open();
    EXPECT_EQ(dialog->ContentWidget()->windowTitle(), "Edit Preset");
    QWidget* search = dialog->findChild<QWidget*>("lineEditSearch");
    ASSERT_NE(search, nullptr);
    const std::vector<QWidget*> order{dialog->NameEdit(),       dialog->CommentEdit(), search,
                                      dialog->PropertiesTree(), dialog->OkButton(),    dialog->CancelButton()};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        // The next widget outside this one (the tree's own editors come within it) that takes
        // the tab focus.
        QWidget* next = order[i]->nextInFocusChain();
        while (next != order[i] && next != order[i + 1]
               && (!(next->focusPolicy() & Qt::TabFocus) || order[i]->isAncestorOf(next)))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << next->metaObject()->className() << " " << next->objectName().toStdString();
    }
    dialog->reject();
}

// The cells' roles and flags in each column, and a tree bound to no preset answering no flags.
TEST_F(ExportPresetDialogTest, CellsAnswerTheirRolesAndFlags)
{
    {
        kesp::ui::exporter::ExportPresetPropertiesTreeView unbound;
        const QAbstractItemModel& model = *unbound.PresetModel();
        EXPECT_EQ(model.flags(model.index(0, 0)), Qt::NoItemFlags);
        EXPECT_EQ(model.columnCount(), 3);
    }
    const auto dialog = Open();
    const QAbstractItemModel& tree = Tree(*dialog);
    const QModelIndex scale = RowOf(tree, "Scale Mode");
    const QModelIndex size = RowOf(tree, "Dimensions");
    const QModelIndex video = RowOf(tree, "Video");
    ASSERT_TRUE(scale.isValid() && size.isValid() && video.isValid());
    const int leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    const struct {
        const char* name;
        QModelIndex cell;
        int flags;
        QVariant checkState;
        QVariant alignment;
    } cells[] = {
        {"switch label", video, 0x33, int(Qt::Checked), QVariant()},
        {"plain label", scale, 0x21 | 0x2, QVariant(), QVariant()},
        {"plain value", scale.siblingAtColumn(1), 0x23, QVariant(), leftCentred},
        {"plain third column", scale.siblingAtColumn(2), 0x23, QVariant(), QVariant()},
        {"from the source", size.siblingAtColumn(1), 0x23, QVariant(), QVariant()},
        {"use source", size.siblingAtColumn(2), 0x33, int(Qt::Checked), QVariant()},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.name);
        EXPECT_EQ(int(cell.cell.flags()), cell.flags);
        EXPECT_EQ(cell.cell.data(Qt::CheckStateRole), cell.checkState);
        EXPECT_EQ(cell.cell.data(Qt::TextAlignmentRole).isValid(), cell.alignment.isValid());
        if (cell.alignment.isValid()) {
            EXPECT_EQ(cell.cell.data(Qt::TextAlignmentRole).toInt(), cell.alignment.toInt());
        }
        EXPECT_FALSE(cell.cell.data(Qt::EditRole).isValid());
    }
    // Video off: its rows keep only the editable flag.
    QAbstractItemModel& editable = *dialog->PropertiesTree()->model();
    ASSERT_TRUE(editable.setData(video, Qt::Unchecked, Qt::CheckStateRole));
    QTRY_COMPARE(int(RowOf(tree, "Scale Mode", ValueColumn).flags()), 0x2);
    auto* delegate =
        dynamic_cast<kesp::ui::common::PropertyTreeItemDelegate*>(dialog->PropertiesTree()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->MaximumParkedEditors(), 50);
    dialog->reject();
}

TEST_F(ExportPresetDialogTest, AnInvalidSizeDisablesOkAndCancelPutsEveryValueBack)
{
    const auto dialog = Open();
    QAbstractItemModel& tree = *dialog->PropertiesTree()->model();
    const std::string widthBefore = Value("width");
    const std::string heightBefore = Value("height");

    // Unticking "Use Source" brings the size editor back, enabled.
    const QModelIndex size = RowOf(tree, "Dimensions", ValueColumn);
    ASSERT_TRUE(tree.setData(size.sibling(size.row(), UseSourceColumn), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(preset->UsesSource("width"));
    EXPECT_TRUE(size.data().toString().isEmpty());
    DimensionsEditorWidget* editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<DimensionsEditorWidget*>(dialog->PropertiesTree()->indexWidget(size))));
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    // An odd width: the preset is not valid at once, the warning shows with its icon.
    editor->WidthSpinBox()->setValue(641);
    EXPECT_EQ(Value("width"), "641");
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    EXPECT_TRUE(dialog->WarningsView()->isVisible());
    QAbstractItemModel* warnings = dialog->WarningsView()->model();
    ASSERT_GE(warnings->rowCount(), 1);
    EXPECT_TRUE(warnings->index(0, 0).data().toString().startsWith("(H264) The width and height (641 x "))
        << warnings->index(0, 0).data().toString().toStdString();
    EXPECT_FALSE(warnings->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(warnings->index(0, 0).flags(), Qt::ItemIsEnabled);

    // Turning the video off leaves audio only: valid again, the video rows disabled.
    const QModelIndex video = RowOf(tree, "Video");
    ASSERT_TRUE(tree.setData(video, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Value("exportVideo"), "false");
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    EXPECT_FALSE(dialog->WarningsView()->isVisible());
    QTRY_VERIFY(!(RowOf(tree, "Scale Mode").flags() & Qt::ItemIsEnabled));
    // Its editor follows once the rows are refreshed.
    const auto scaleEditor = [&] {
        return dialog->PropertiesTree()->indexWidget(RowOf(tree, "Scale Mode", ValueColumn));
    };
    QTRY_VERIFY(scaleEditor() && !scaleEditor()->isEnabled());

    QSignalSpy saved(dialog.get(), &ExportPresetDialog::SavePreset);
    dialog->CancelButton()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(Value("width"), widthBefore);
    EXPECT_EQ(Value("height"), heightBefore);
    EXPECT_EQ(Value("exportVideo"), "true");
    EXPECT_TRUE(preset->UsesSource("width"));
}

TEST_F(ExportPresetDialogTest, OkSavesTheCommentAndRenamesOnlyForAnotherName)
{
    const QString name = preset->Name();
    const struct {
        const char* what;
        std::vector<QString> typed; // what the name field holds, in turn
        bool renamed;
    } cases[] = {
        {"untouched", {}, false},
        {"another name", {"Web Small"}, true},
        {"typed back", {"Web Small", name}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto dialog = Open();
        dialog->CommentEdit()->setFocus();
        QTest::keyClicks(dialog->CommentEdit(), "small files");
        for (const QString& typed : row.typed) {
            dialog->NameEdit()->selectAll();
            QTest::keyClicks(dialog->NameEdit(), typed);
        }
        QStringList events;
        QObject::connect(dialog.get(), &ExportPresetDialog::SavePreset,
                         [&] { events << QStringLiteral("save %1 '%2'").arg(preset->Name(), preset->Comment()); });
        QObject::connect(dialog.get(), &ExportPresetDialog::RenamePreset,
                         [&](const QString& newName) { events << QStringLiteral("rename %1").arg(newName); });
        dialog->OkButton()->click();
        QStringList expected{QStringLiteral("save %1 'small files'").arg(name)};
        if (row.renamed)
            expected << QStringLiteral("rename Web Small");
        EXPECT_EQ(events, expected);
        // The dialog renames nothing itself.
        EXPECT_EQ(preset->Name(), name);
        preset->SetComment(QString());
    }
}

TEST_F(ExportPresetDialogTest, ANameTheFileNameRulesRefuseNeverReachesTheRename)
{
    const QString name = preset->Name();
    // Text set past the validator: each is confirmed as the last acceptable name.
    for (const QString& refused :
         {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("c:d"), QStringLiteral("   ")}) {
        SCOPED_TRACE(refused.toStdString());
        const auto dialog = Open();
        dialog->NameEdit()->selectAll();
        QTest::keyClicks(dialog->NameEdit(), "Archive");
        dialog->NameEdit()->setText(refused);
        QStringList renames;
        QObject::connect(dialog.get(), &ExportPresetDialog::RenamePreset,
                         [&](const QString& newName) { renames << newName; });
        dialog->OkButton()->click();
        EXPECT_EQ(renames, QStringList({"Archive"}));
        EXPECT_EQ(preset->Name(), name);
    }
}

TEST_F(ExportPresetDialogTest, AQuickTimePresetsRulesActOnTheShownRows)
{
    preset = manager.CreatePreset(QStringLiteral("MOV"));
    ASSERT_TRUE(preset);
    const auto dialog = Open();
    auto* tree = dialog->PropertiesTree();
    const QAbstractItemModel& model = Tree(*dialog);
    const auto codecRow = kesp::ui::common::TreeItem::FindByKey(tree->PresetModel()->RootItem(), "videoCodec");
    ASSERT_TRUE(codecRow);
    // CineForm: its quality row shows, the channels can be chosen.
    ASSERT_TRUE(RowOf(model, "Quality").isValid());
    preset->Properties()->SetStaticValue("imageChannels", 1);

    // Each write is announced once, after the rules ran: ProRes 422 (HQ) has put RGB back.
    std::vector<std::string> announced;
    QObject::connect(tree, &kesp::ui::exporter::ExportPresetPropertiesTreeView::PropertyWasChanged,
                     [&](const auto&, const boost::any&, const std::string& key) {
                         announced.push_back(key + "=" + Value("imageChannels"));
                     });
    tree->SetPresetValue(codecRow, 3, "videoCodec");
    tree->SetPresetValue(codecRow, 4, "videoCodec");
    EXPECT_EQ(announced, std::vector<std::string>({"videoCodec=0", "videoCodec=0"}));
    // The CineForm rows leave the view at once; the Channels editor comes back disabled.
    EXPECT_FALSE(RowOf(model, "Quality").isValid());
    const QModelIndex channels = RowOf(model, "Channels", ValueColumn);
    ASSERT_TRUE(channels.isValid());
    QTRY_VERIFY(tree->indexWidget(channels) && !tree->indexWidget(channels)->isEnabled());

    // Video off: unticking Use Source of the frame rate shows its editor, disabled like its row.
    QAbstractItemModel& editable = *tree->model();
    ASSERT_TRUE(editable.setData(RowOf(model, "Video"), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Value("exportVideo"), "false");
    const auto rate = [&] { return RowOf(model, "Frame Rate", ValueColumn); };
    EXPECT_EQ(rate().data().toString(), "From Source");
    EXPECT_TRUE(rate().data(Qt::FontRole).value<QFont>().italic());
    ASSERT_TRUE(editable.setData(rate().sibling(rate().row(), UseSourceColumn), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Value("frameRate_useSource"), "false");
    EXPECT_EQ(rate().data().toString(), QString());
    QTRY_VERIFY(tree->indexWidget(rate()) && tree->indexWidget(rate())->isVisible());
    EXPECT_FALSE(tree->indexWidget(rate())->isEnabled());
    // Video on again: the editor is enabled with its row.
    ASSERT_TRUE(editable.setData(RowOf(model, "Video"), Qt::Checked, Qt::CheckStateRole));
    QTRY_VERIFY(tree->indexWidget(rate()) && tree->indexWidget(rate())->isEnabled());
}

TEST_F(ExportPresetDialogTest, ADialogAcceptedWhileInvalidSavesNothing)
{
    const auto dialog = Open();
    QAbstractItemModel& tree = *dialog->PropertiesTree()->model();
    const QModelIndex size = RowOf(tree, "Dimensions", ValueColumn);
    ASSERT_TRUE(tree.setData(size.sibling(size.row(), UseSourceColumn), Qt::Unchecked, Qt::CheckStateRole));
    DimensionsEditorWidget* editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<DimensionsEditorWidget*>(dialog->PropertiesTree()->indexWidget(size))));
    editor->WidthSpinBox()->setValue(333);
    ASSERT_FALSE(dialog->OkButton()->isEnabled());
    QSignalSpy saved(dialog.get(), &ExportPresetDialog::SavePreset);
    QSignalSpy renamed(dialog.get(), &ExportPresetDialog::RenamePreset);
    dialog->accept();
    EXPECT_EQ(saved.count() + renamed.count(), 0);
    // The values it could not be saved with are not kept either.
    EXPECT_TRUE(preset->UsesSource("width"));
    EXPECT_NE(Value("width"), "333");
}

TEST_F(ExportPresetDialogTest, TheDialogReopensWhereItWasClosed)
{
    QRect closedAt;
    {
        const auto dialog = Open();
        dialog->setGeometry(QRect(140, 90, 620, 700));
        QTRY_COMPARE(dialog->geometry().size(), QSize(620, 700));
        closedAt = dialog->geometry();
        dialog->reject();
    }
    const auto again = Open();
    QTRY_COMPARE(again->geometry(), closedAt);
    again->reject();
}
