/*
 * Opens the relink question for missing media, answers its file dialog and checks which file names
 * the asset holds afterwards. A test makes files in a temporary folder, wraps an asset and its old
 * path in a RelinkFile, and passes that to Ask. Ask runs the call under test while a callback
 * plays the user, and it records the dialog's title, filters and file mode in fixture fields for
 * the test to compare. The asset is changed in place, so the tests read the result from the asset
 * they passed in.
 */
#include "common/CommonModel.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "dialogs/RelinkUtilities.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "support/FileDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

class AskRelinkFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = ledra::Project::Create(ledra::AudioVideoSettings());
        document->SetProject(project);
    }
    QString Path(const QString& name) const { return m_files.Path(name); }
    // The assets take and return wide strings, so names are built and compared in this form, with
    // the platform's separators.
    std::wstring Native(const QString& name) const { return QDir::toNativeSeparators(Path(name)).toStdWString(); }
    void Make(const QStringList& names)
    {
        // The content is neither an image nor an animation; the tests need names that exist, not
        // files that decode.
        for (const QString& name : names)
            zdtest::WriteFile(Path(name), "frame");
    }

    /// Asks for `entry` and answers the file dialog with `files` of `folder` (none: cancel).
    bool Ask(const RelinkFile& entry, const QString& folder, const QStringList& files, bool singleFile)
    {
        bool relinked = false;
        // The second callable opens the dialog and the first one answers it.
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                // These are read before the answer, because accepting or rejecting closes the
                // dialog. A cancelled question therefore records them too.
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                selectedFilter = dialog->selectedNameFilter();
                severalAllowed = dialog->fileMode() == QFileDialog::ExistingFiles;
                if (files.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // The folder is set first so that the bare file names entered below are looked up
                // in it.
                dialog->setDirectory(Path(folder));
                QStringList quoted;
                // Qt's name field takes several files as quoted names separated by spaces, while a
                // single name goes in without quotes.
                for (const QString& file : files)
                    quoted << (files.size() > 1 ? QStringLiteral("\"%1\"").arg(file) : file);
                zdtest::AcceptFileName(dialog, quoted.join(QLatin1Char(' ')));
            },
            [&] { relinked = RelinkUtilities::AskRelinkFile(entry, 0, *model, nullptr, singleFile); });
        return relinked;
    }
    RelinkFile SequenceEntry(const std::shared_ptr<ledra::MediaAsset>& asset) const
    {
        // The path is built from the asset's own names, so the entry and the asset agree before
        // the relink.
        RelinkFile entry;
        entry.asset = asset;
        entry.path = ledra::MediaPath::CreateFileRangePath(asset->Filename(), asset->LastFilename());
        return entry;
    }

    // Keep document above model: members are initialised in the order of declaration, and model's
    // initialiser reads document.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
    QString title;
    QStringList filters;
    QString selectedFilter;
    bool severalAllowed = false;
    // A modal window that closes before the X server has mapped it makes Qt's focus request for
    // it fail with this error when no window manager runs.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

private:
    zdtest::TempFolder m_files;
};

} // namespace

// The first row picks frames 3, 10 and 2 and expects 2 to 10, so the numbers are compared as
// numbers; by text, s_10 would sort before s_2. In the second row t_4 belongs to another sequence
// and is left out of the range. The third row picks s_3 alone, yet the asset then starts at s_1
// and has no last name.
TEST_F(AskRelinkFileTest, SeveralChosenFramesMakeARangeFromTheLowestToTheHighestOfItsSequence)
{
    Make({"new/s_1.png", "new/s_2.png", "new/s_3.png", "new/s_10.png", "new/t_4.png"});
    const struct {
        const char* name;
        QStringList chosen;
        const char* first;
        const char* last; ///< empty: none
    } rows[] = {
        {"several", {"s_3.png", "s_10.png", "s_2.png"}, "new/s_2.png", "new/s_10.png"},
        {"another sequence among them", {"t_4.png", "s_3.png", "s_2.png"}, "new/s_2.png", "new/s_3.png"},
        {"one frame", {"s_3.png"}, "new/s_1.png", ""},
    };
    for (const auto& row : rows) {
        // Relinking rewrites the asset's names, so every row starts with a new asset and a new
        // spy, whose count begins at zero.
        const auto sequence = ledra::MediaAsset::Create(Native("old/s_1.png"), Native("old/s_9.png"));
        QSignalSpy renders(document->Signals().get(), &KespSignals::RequestRender);
        ASSERT_TRUE(Ask(SequenceEntry(sequence), "new", row.chosen, false)) << row.name;
        EXPECT_TRUE(severalAllowed);
        EXPECT_EQ(title, QStringLiteral("Relink 's_1.png' - s_9.png"));
        EXPECT_EQ(selectedFilter, QStringLiteral("Media File (*.png)"));
        EXPECT_EQ(filters.size(), 2) << row.name;
        EXPECT_EQ(sequence->Filename(), Native(row.first)) << row.name;
        EXPECT_EQ(sequence->LastFilename(), *row.last ? Native(row.last) : std::wstring()) << row.name;
        EXPECT_EQ(renders.count(), 1);
    }
}

// With singleFile set, the chosen s_4.png replaces the first name alone. The last frame keeps its
// file name s_9.png but moves to the new folder with it.
TEST_F(AskRelinkFileTest, OneChosenFrameKeepsTheRangesLastName)
{
    Make({"new/s_4.png", "new/s_9.png"});
    const auto sequence = ledra::MediaAsset::Create(Native("old/s_1.png"), Native("old/s_9.png"));
    ASSERT_TRUE(Ask(SequenceEntry(sequence), "new", {"s_4.png"}, true));
    EXPECT_FALSE(severalAllowed);
    EXPECT_EQ(title, QStringLiteral("Relink 's_1.png'"));
    EXPECT_EQ(sequence->Filename(), Native("new/s_4.png"));
    EXPECT_EQ(sequence->LastFilename(), Native("new/s_9.png"));
}

TEST_F(AskRelinkFileTest, AnimationsPlanesAndCancelledDialogs)
{
    Make({"new/run.fbx"});
    const auto animation = ledra::Model3DAnimationAsset::Create(Native("old/walk.fbx"));
    RelinkFile entry;
    entry.asset = animation;
    entry.path = ledra::MediaPath::CreateFilePath(animation->Filename());
    // The cancelled call leaves the entry usable, so the same one is asked about again below.
    EXPECT_FALSE(Ask(entry, "new", {}, false)) << "a cancelled dialog relinks nothing";
    EXPECT_EQ(animation->Filename(), Native("old/walk.fbx"));
    EXPECT_EQ(filters.first(), QStringLiteral("All Supported Animation Files (*.fbx *.abc *.gltf *.glb)"));
    ASSERT_TRUE(Ask(entry, "new", {"run.fbx"}, false));
    EXPECT_EQ(animation->Filename(), Native("new/run.fbx"));

    RelinkFile plane;
    plane.asset = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(0, 0, 0, 1, false), 8, 8, 1.0);
    plane.path = ledra::MediaPath::CreateFilePath(Native("plane"));
    title.clear();
    // Called without Ask, since a solid and an entry with no asset are refused before any dialog
    // opens. Nothing here would answer a dialog.
    EXPECT_FALSE(RelinkUtilities::AskRelinkFile(plane, 2, *model, nullptr, false));
    EXPECT_FALSE(RelinkUtilities::AskRelinkFile(RelinkFile(), 2, *model, nullptr, false));
}
