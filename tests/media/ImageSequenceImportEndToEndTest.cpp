// File > Import > Image Sequence in the real main window, with only the first frame of a
// numbered run picked in Qt's own file dialog: the new asset follows the numbering on disk to
// the last frame before the first missing number, plays at the editing sequence's frame rate and
// shows every frame in the bin.

#include "MediaEndToEnd.h"
#include "support/FileDialogAnswer.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaImportMenu.h"
#include "shell/WindowHeaderWidget.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

TEST(ImageSequenceImportEndToEnd, TheFirstFramePickedAloneBringsTheWholeNumberedRun)
{
    zdtest::TempFolder frames;
    const QString source = QStringLiteral(ZD_TEST_DATA_DIR "/shot_001.png");
    // 30 frames, a gap, and one more that the run does not reach.
    for (int i = 1; i <= 32; ++i) {
        if (i != 31) {
            ASSERT_TRUE(QFile::copy(source, frames.Path(QStringLiteral("seq_%1.png").arg(i, 4, 10, QLatin1Char('0')))));
        }
    }

    Editor editor;
    zdtest::MediaServices services(editor);
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    bin.project->Sequence()->Settings().SetFrameRate(30.0);
    media::MediaTreeWidget* tree = bin.content->Tree();
    kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddImageSequence", frames.Path());
    const std::size_t before = bin.project->Assets().Count();

    auto* header = editor.window->Header();
    bool picked = false;
    zdtest::AnswerFileDialog(
        [](QFileDialog* dialog) {
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, QStringLiteral("seq_0001.png"), QDialogButtonBox::Open))
                << "the first frame's name typed and Open clicked";
        },
        [&] {
            picked =
                editor.PickFromMenuBar(header->menuFile, {QStringLiteral("Import"), QStringLiteral("Image Sequence")});
        });
    ASSERT_TRUE(picked);
    ASSERT_EQ(bin.project->Assets().Count(), before + 1);
    const auto sequence = std::dynamic_pointer_cast<MediaAsset>(bin.project->Assets().All()[before]);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(QString::fromStdWString(sequence->Filename()), frames.Path("seq_0001.png"));
    EXPECT_EQ(QString::fromStdWString(sequence->LastFilename()), frames.Path("seq_0030.png"));
    EXPECT_EQ(sequence->Override().FrameRate(), std::make_pair(true, 30.0));
    QTRY_VERIFY_WITH_TIMEOUT(sequence->IsMediaLoaded(), 20000);
    EXPECT_EQ(sequence->FrameCount(), 30);
    auto* row = tree->RowWidget(sequence->ID());
    ASSERT_TRUE(row);
    QTRY_VERIFY_WITH_TIMEOUT(row->Description()->text().startsWith(QStringLiteral("64 x 36 pixels\n")), 20000);
}

} // namespace
