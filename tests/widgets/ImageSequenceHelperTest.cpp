/*
 * Tests how numbered image files are matched, grouped and resolved into sequences for import. The
 * cases run from comparing two names, through grouping a list, to the import decision, which comes
 * from a question box or from a remembered setting. The fixture supplies a temporary folder and a
 * timer that answers the box while the call under test is still waiting for it.
 */
#include "projectio/ImageSequenceHelper.h"
#include "app/UserPrefTestFixture.h"
#include "engines/qvmedia/QvMediaImageSequence.h"
#include "support/QtTestEnvironment.h"
#include "support/WriteFile.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace helper = kesp::ui::common::ImageSequenceHelper;

namespace {

class ImageSequenceHelperTest : public zdtest::UserPrefTest {
protected:
    // Creates the file and returns its path, whereas Path() only builds the path and leaves the
    // disk alone.
    QString Make(const QString& name)
    {
        zdtest::WriteFile(m_files.Path(name), "frame");
        return m_files.Path(name);
    }
    QString Path(const QString& name) const { return m_files.Path(name); }

    /// Answers every question box that opens with the button of that text; counts them.
    void AnswerQuestionsWith(const QString& buttonText)
    {
        // The timer callback reads m_answer when it fires, so a later call only has to replace the
        // text. Connecting a second time would run the handler twice per tick.
        m_answer = buttonText;
        if (m_timer.isActive())
            return;
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A modal box runs its own event loop, in which this timer keeps firing every 20 ms;
            // ticks without a visible box are ignored.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++questions;
            EXPECT_EQ(box->property("add-messagebox-remember-choice").toString(),
                      QStringLiteral("ShowImageSequenceImportDialog"));
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == m_answer) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << m_answer.toStdString();
            // The box would otherwise stay open and block the test, so it is closed once the
            // failure is recorded.
            box->reject();
        });
        m_timer.start(20);
    }

    int questions = 0;

    // A modal window that closes before the X server has mapped it makes Qt's focus request for
    // it fail with this error when no window manager runs.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

private:
    QTimer m_timer;
    QString m_answer;
    zdtest::TempFolder m_files;
};

} // namespace

TEST(QvMediaImageSequence, FramesOfOneSequenceShareTheirTextAroundTheNumber)
{
    // The number may differ in length (1 and 10), letter case is ignored, and the text before the
    // number may be empty (12.tga). Two equal names without a number are no sequence, and neither
    // is a number followed by more text, as in a1b.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } rows[] = {
        {L"shot_1.exr", L"shot_10.exr", true},
        {L"frame_001.PNG", L"frame_002.png", true},
        {L"Frame_001.png", L"frame_001.png", true},
        {L"shot_1.exr", L"shot_1.png", false},
        {L"shot_1.exr", L"take_1.exr", false},
        {L"still.png", L"still.png", false},
        {L"a1b.png", L"a2b.png", false},
        {L"12.tga", L"13.tga", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tso::media::QvMediaIsCorrespondingImageSequence(row.a, row.b), row.same)
            << QString::fromWCharArray(row.a).toStdString() << " / " << QString::fromWCharArray(row.b).toStdString();
}

TEST_F(ImageSequenceHelperTest, GroupsAreInNaturalOrderAndSequencesStayApart)
{
    // No file is created here, so grouping has to work from the names alone. Numbers compare by
    // value, giving 1, 2, 10, where text order would give 1, 10, 2.
    const auto groups = helper::GroupSequences(
        {Path("shot_10.exr"), Path("take_2.png"), Path("shot_2.exr"), Path("shot_1.exr"), Path("take_1.png")});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (QStringList{Path("shot_1.exr"), Path("shot_2.exr"), Path("shot_10.exr")}));
    EXPECT_EQ(groups[1], (QStringList{Path("take_1.png"), Path("take_2.png")}));
}

TEST_F(ImageSequenceHelperTest, TheQuestionIsAskedOnceAndImagesEndTheSearch)
{
    for (const char* name : {"a_1.png", "a_2.PNG", "b_1.jpg", "b_2.jpg", "single.png", "notes_1.txt", "notes_2.txt"})
        Make(name);
    // The list is out of order and includes a text file and an unnumbered image, neither of which
    // may turn up in the groups.
    const QStringList files{Path("notes_1.txt"), Path("single.png"), Path("a_2.PNG"),
                            Path("a_1.png"),     Path("b_2.jpg"),    Path("b_1.jpg")};

    AnswerQuestionsWith(QStringLiteral("Import Sequence Videos"));
    const auto groups = helper::ResolveImportFiles(files, nullptr, true);
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (QStringList{Path("a_1.png"), Path("a_2.PNG")}));
    EXPECT_EQ(groups[1], (QStringList{Path("b_1.jpg"), Path("b_2.jpg")}));

    // The timer is still running from the first round, so only the answer changes and the count is
    // reset by hand. Choosing images at the first sequence must also stop a second question for
    // the b files.
    questions = 0;
    AnswerQuestionsWith(QStringLiteral("Import Images"));
    EXPECT_TRUE(helper::ResolveImportFiles(files, nullptr, true).empty());
    EXPECT_EQ(questions, 1);
}

TEST_F(ImageSequenceHelperTest, DroppedFilesFollowTheRememberedAnswer)
{
    const QStringList files{Make("f_1.png"), Make("f_2.png")};
    // Checked after the loop, when the Yes stored by the last row is still in force.
    const QString lone = Make("lonely_7.png");
    const struct {
        const char* name;
        QVariant stored; ///< invalid: nothing stored
        bool sequences;
    } rows[] = {
        {"nothing remembered", QVariant(), false},
        {"images remembered", int(QMessageBox::No), false},
        {"sequences remembered", int(QMessageBox::Yes), true},
    };
    for (const auto& row : rows) {
        // Removes what an earlier row stored, so that a row without a value starts with none.
        QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
        if (row.stored.isValid())
            Store(QStringLiteral("ShowImageSequenceImportDialog"), row.stored);
        // Nothing in this test answers a question box, so with false as the last argument none may
        // open, or the call would block.
        const auto groups = helper::ResolveImportFiles(files, nullptr, false);
        EXPECT_EQ(groups.size(), row.sequences ? 1u : 0u) << row.name;
    }
    // A frame alone in its folder is no sequence, whatever was remembered.
    EXPECT_TRUE(helper::ResolveImportFiles({lone}, nullptr, false).empty());
}

TEST_F(ImageSequenceHelperTest, TheFirstFileOfASequenceIsFoundInItsFolder)
{
    // Created from 9 down to 1, so the first file made is not the expected answer.
    for (int i = 9; i >= 1; --i)
        Make(QStringLiteral("shot_%1.exr").arg(i));
    // Its number is lower than 1, but the text before it differs, so it must not be chosen.
    Make("other_0.exr");
    EXPECT_EQ(helper::FirstSequenceFile(Path("shot_7.exr")), Path("shot_1.exr"));
    // Neither this folder nor still.png exists, and in both cases the given path comes back
    // unchanged.
    const QString gone = Path("gone/shot_3.exr");
    EXPECT_EQ(helper::FirstSequenceFile(gone), gone);
    EXPECT_EQ(helper::FirstSequenceFile(Path("still.png")), Path("still.png"));
}
