#include "dialogs/RelinkFilesDialog.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "dialogs/RelinkFilesListModel.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "support/FileDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

class RelinkFilesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = ledra::Project::Create(ledra::AudioVideoSettings());
        document->SetProject(project);
    }
    std::wstring Native(const QString& name) const
    {
        return QDir::toNativeSeparators(m_files.Path(name)).toStdWString();
    }
    QString Path(const QString& name) const { return m_files.Path(name); }
    template <class Asset>
    std::shared_ptr<Asset> Add(std::shared_ptr<Asset> asset)
    {
        project->Assets().All().PushBack(asset);
        return asset;
    }

    /// While `run` runs, the next file dialog that opens gets `file` typed in and is accepted (an
    /// empty `file` cancels it). The dialog's title is kept.
    void AnswerFileDialog(const QString& file, const std::function<void()>& run)
    {
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                fileDialogTitle = dialog->windowTitle();
                if (file.isEmpty())
                    dialog->reject();
                else
                    zdtest::AcceptFileName(dialog, file);
            },
            run);
    }
    static void DoubleClickRow(QListView* view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // Through the window system, as a real double click arrives.
        QWidget* viewport = view->viewport();
        const QPoint at = viewport->mapTo(viewport->window(), rect.center());
        QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
    QString fileDialogTitle;

    // A modal window that closes before the X server has mapped it makes Qt's focus request for
    // it fail with this error when no window manager runs.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

private:
    zdtest::TempFolder m_files;
};

} // namespace

TEST_F(RelinkFilesDialogTest, NothingMissingFinishesAcceptedBeforeItIsShown)
{
    zdtest::WriteFile(Path("here.png"), "png");
    Add(ledra::ImageAsset::Create(Native("here.png")));
    QPointer<RelinkFilesDialog> dialog = new RelinkFilesDialog(model, nullptr);
    EXPECT_EQ(dialog->FileCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog.data();
}

TEST_F(RelinkFilesDialogTest, TheListShowsOfflineFilesWithTheirIconAndElidedPaths)
{
    const QString longName = QString(120, QLatin1Char('x')) + QStringLiteral("/deep/clip.mov");
    Add(ledra::MediaAsset::Create(Native(longName)));
    Add(ledra::ImageAsset::Create(Native("gone.png")));
    QPointer<RelinkFilesDialog> dialog = new RelinkFilesDialog(model, nullptr);
    ASSERT_EQ(dialog->FileCount(), 2);
    RelinkFilesListModel* list = dialog->ListModel();
    EXPECT_EQ(list->data(list->index(0, 0), Qt::DisplayRole).toString(), QString::fromStdWString(Native(longName)));
    EXPECT_FALSE(list->data(list->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(list->data(list->index(1, 0), Qt::UserRole).canConvert<RelinkFile>());
    EXPECT_FALSE(list->data(list->index(2, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(list->data(list->index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_EQ(dialog->ListView()->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(dialog->ListView()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(dialog->ListView()->currentIndex().row(), 0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Relink Files"));
    delete dialog.data();
}

TEST_F(RelinkFilesDialogTest, RelinkingOneFileAlsoRelinksItsNeighbourAndClosesTheDialog)
{
    const auto first = Add(ledra::ImageAsset::Create(Native("old/a.png")));
    const auto second = Add(ledra::ImageAsset::Create(Native("old/b.png")));
    zdtest::WriteFile(Path("new/a.png"), "a");
    zdtest::WriteFile(Path("new/b.png"), "b");
    QPointer<RelinkFilesDialog> dialog = new RelinkFilesDialog(model, nullptr);
    ASSERT_EQ(dialog->FileCount(), 2);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // A cancelled file dialog changes nothing and keeps the list.
    AnswerFileDialog(QString(), [&] { DoubleClickRow(dialog->ListView(), 0); });
    EXPECT_EQ(fileDialogTitle, QStringLiteral("Relink 'a.png'"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->FileCount(), 2);
    EXPECT_TRUE(dialog->isVisible());

    AnswerFileDialog(Path("new/a.png"), [&] { DoubleClickRow(dialog->ListView(), 0); });
    EXPECT_EQ(first->Filename(), Native("new/a.png"));
    EXPECT_EQ(second->Filename(), Native("new/b.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
    if (dialog) {
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; })) << "the dialog is deleted when it closes";
}

TEST_F(RelinkFilesDialogTest, CancelKeepsTheRelinksAlreadyMade)
{
    const auto moved = Add(ledra::ImageAsset::Create(Native("old/a.png")));
    const auto lost = Add(ledra::ImageAsset::Create(Native("elsewhere/c.png")));
    zdtest::WriteFile(Path("new/a.png"), "a");
    QPointer<RelinkFilesDialog> dialog = new RelinkFilesDialog(model, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    AnswerFileDialog(Path("new/a.png"), [&] { DoubleClickRow(dialog->ListView(), 0); });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->FileCount(), 1);
    dialog->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(moved->Filename(), Native("new/a.png"));
    EXPECT_EQ(lost->Filename(), Native("elsewhere/c.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }));
}
