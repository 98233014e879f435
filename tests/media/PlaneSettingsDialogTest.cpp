// "Plane Properties" shown for real: the offer for a new plane, the remembered defaults, the
// custom pixel-aspect row, Match Timeline, the colour swatches and what OK and Cancel emit.

#include "media/PlaneSettingsDialog.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/PARListModel.h"
#include "media/PlaneSettingsDialogModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using Rows = PlaneSettingsDialogModel;

namespace {

// Settings that vary only in size and pixel aspect; the rate of 25 and the 100 frames are fixed
// because no test here looks at them.
AudioVideoSettings Frame(int width, int height, PAR par = PAR_Square)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetPixelAspectRatio(par);
    return settings;
}

// Writes the user preference that a new plane's colour is read from. It belongs to no project, so
// a value set in one test is still there in the next unless it is written again.
void SetPlaneColor(const QColor& color) { KespUserPref::SetValue("Options", "PlaneColor", color); }

// Opens the real dialog on a small project and collects what it emits. The sequence is 1920 x 1080
// and the shot 640 x 360, so the size shown in the spin boxes tells which of the two it was taken
// from.
class PlaneSettingsDialogTest : public ::testing::Test {
protected:
    // Also called by hand from the test that loops over cases, so it has to rebuild everything a
    // case can alter: the colour preference, the project with its metadata, and the shot.
    void SetUp() override
    {
        SetPlaneColor(QColor(0, 0, 0, 255));
        project = Project::Create(Frame(1920, 1080));
        shot = CompositionAsset::Create(L"Shot", Frame(640, 360));
        project->Assets().All().PushBack(shot);
    }
    void TearDown() override
    {
        // The pointer is null if the dialog has already been deleted, for instance after OK or
        // Cancel closed it.
        if (dialog)
            dialog->close();
        // Runs the event loop once so that pending events, deferred deletions among them, are
        // handled before the next test builds its project.
        QTest::qWait(0);
    }
    // With no plane the dialog offers a new one; with a plane it edits that one. Earlier commits
    // are dropped first, so after a second Open in the same test the count starts from zero again.
    // A failed assertion here leaves only this helper, not the calling test.
    void Open(const std::shared_ptr<SolidAsset>& plane = nullptr)
    {
        dialog = new PlaneSettingsDialog(project, plane, nullptr);
        commits.clear();
        QObject::connect(dialog.data(), &PlaneSettingsDialog::CommitData,
                         [this](const SolidAssetInfo& info) { commits.push_back(info); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    // Finds a widget by its object name at any depth. It uses EXPECT because gtest's fatal
    // assertions need a function returning void; a wrong name or type is therefore reported here,
    // by name, and null is returned.
    template <typename T>
    T* Child(const char* name) const
    {
        auto* child = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    // Records the active timeline under the project's own identifier, as a kind and an identifier.
    // The kind is the same whatever is passed, so tests can also hand in an identifier that is
    // null, unknown or a plane's.
    void ActivateShot(const qvtl::QvID& id)
    {
        project->Metadata().SetIntegerValue(project->ID(), Rows::kActiveTimelineKind, 1404);
        project->Metadata().SetQvIDValue(project->ID(), Rows::kActiveTimelineId, id);
    }
    // Stores defaults as an earlier OK would have left them. They are keyed by the timeline's
    // identifier, not the project's, so the sequence and each shot keep separate values.
    void Remember(const qvtl::QvID& timeline, int width, int height, int par)
    {
        project->Metadata().SetIntegerValue(timeline, Rows::kLastWidth, width);
        project->Metadata().SetIntegerValue(timeline, Rows::kLastHeight, height);
        project->Metadata().SetIntegerValue(timeline, Rows::kLastPixelAspect, par);
    }
    int Shown(const char* spinBox) const { return Child<QSpinBox>(spinBox)->value(); }

    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    // Becomes null by itself when the dialog is deleted, which lets TearDown and the tests ask
    // about a dialog that may have closed.
    QPointer<PlaneSettingsDialog> dialog;
    // What the dialog has emitted since the last Open, in order.
    std::vector<SolidAssetInfo> commits;
};

// Each case opens the dialog, checks the offer, accepts it with Return and checks that the emitted
// values equal the ones shown. Values remembered for a timeline win over its real size: the shot
// is 640 x 360, but with 320 x 240 remembered for it the dialog offers 320 x 240.
TEST_F(PlaneSettingsDialogTest, ANewPlaneIsNumberedAfterThePlanesAndTakesTheActiveTimelinesSize)
{
    enum class Active { Nothing, Sequence, Shot, GoneShot, RememberedSequence, RememberedShot };
    struct Case {
        const char* what;
        Active active;
        int width;
        int height;
        int par;
    };
    const Case cases[] = {
        {"no active timeline", Active::Nothing, 1920, 1080, 0},
        {"the editing sequence", Active::Sequence, 1920, 1080, 0},
        {"the active composite shot", Active::Shot, 640, 360, 0},
        {"an active shot that is gone", Active::GoneShot, 1920, 1080, 0},
        {"values remembered for the sequence", Active::RememberedSequence, 300, 200, 3},
        {"values remembered for the shot", Active::RememberedShot, 320, 240, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already been set up once; doing it again per case removes the metadata
        // and planes of the case before. Exactly two planes then exist, which gives the name "New
        // Plane 3"; the shot is not counted.
        SetUp();
        project->Assets().All().PushBack(SolidAsset::Create(L"a", KespColor(), 10, 10, 1.0));
        project->Assets().All().PushBack(SolidAsset::Create(L"b", KespColor(), 10, 10, 1.0));
        switch (c.active) {
        case Active::Nothing: break;
        case Active::Sequence:
            project->Metadata().SetIntegerValue(project->ID(), Rows::kActiveTimelineKind, 1200);
            project->Metadata().SetQvIDValue(project->ID(), Rows::kActiveTimelineId, project->Sequence()->ID());
            break;
        case Active::Shot: ActivateShot(shot->ID()); break;
        // A fresh identifier matches no asset, so the offer falls back to the sequence's size.
        case Active::GoneShot: ActivateShot(qvtl::QvID::Generate()); break;
        // No active timeline is recorded here, yet the values remembered for the sequence are
        // used: the sequence stands in when nothing is active.
        case Active::RememberedSequence: Remember(project->Sequence()->ID(), 300, 200, 3); break;
        case Active::RememberedShot:
            // Both timelines get remembered values, so the case passes only if the active shot's
            // are preferred to the sequence's.
            Remember(project->Sequence()->ID(), 300, 200, 3);
            Remember(shot->ID(), 320, 240, 4);
            ActivateShot(shot->ID());
            break;
        }
        Open();
        EXPECT_EQ(Child<QLineEdit>("lineEditName")->text(), QStringLiteral("New Plane 3"));
        // The whole name is selected, so typing replaces it at once.
        EXPECT_EQ(Child<QLineEdit>("lineEditName")->selectedText(), QStringLiteral("New Plane 3"));
        EXPECT_EQ(Shown("spinBoxWidth"), c.width);
        EXPECT_EQ(Shown("spinBoxHeight"), c.height);
        EXPECT_EQ(Child<QComboBox>("comboBoxAspectRatio")->currentIndex(), c.par);
        QTest::keyClick(dialog, Qt::Key_Return);
        // Return clicks OK the way a pressed button looks: after a short press.
        for (int i = 0; i < 100 && commits.empty(); ++i)
            QTest::qWait(10);
        ASSERT_EQ(commits.size(), 1u) << "a new plane always emits";
        EXPECT_EQ(commits[0].name, L"New Plane 3");
        EXPECT_EQ(commits[0].width, c.width);
        EXPECT_EQ(commits[0].height, c.height);
        // The row in the combo box and the enumerator share one number, so the index checked above
        // converts straight to the aspect.
        EXPECT_EQ(commits[0].pixelAspectRatio, PAR(c.par));
        EXPECT_EQ(commits[0].color, KespColor(0, 0, 0, 1, false)) << "the default colour is opaque black";
        EXPECT_FALSE(dialog && dialog->isVisible()) << "Return clicked OK and the dialog closed";
        TearDown();
    }
}

TEST_F(PlaneSettingsDialogTest, ASequenceWithACustomAspectOffersSquarePixels)
{
    // Replaces the fixture's project before the dialog opens. The settings name only the kind of
    // aspect; the ratio of 1.7 is set on the sequence afterwards.
    project = Project::Create(Frame(720, 576, PAR_Custom));
    project->Sequence()->Settings().SetCustomPixelAspectRatio(1.7);
    Open();
    EXPECT_EQ(Child<QComboBox>("comboBoxAspectRatio")->currentIndex(), 0);
    EXPECT_EQ(dialog->Model()->Value(Rows::RowPixelAspect).toInt(), 0);
    EXPECT_DOUBLE_EQ(dialog->Model()->Value(Rows::RowPixelAspectValue).toDouble(), 1.0);
    // Eight rows are the standard ones alone: the sequence's 1.7 has added no custom row.
    EXPECT_EQ(Child<QComboBox>("comboBoxAspectRatio")->count(), 8);
}

TEST_F(PlaneSettingsDialogTest, TheCustomRowComesWithACustomValueAndGoesWithTheNextStandardOne)
{
    Open();
    auto* combo = Child<QComboBox>("comboBoxAspectRatio");
    ASSERT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->itemText(7), QStringLiteral("Anamorphic 2:1 (2.0)"));
    // A reset that changes nothing (an unknown timeline kind) still rebuilds the list.
    dialog->Model()->setData(dialog->Model()->index(Rows::RowPixelAspectValue), 1.7, Qt::EditRole);
    project->Metadata().SetIntegerValue(project->ID(), Rows::kActiveTimelineKind, 77);
    dialog->Model()->MatchTimeline(project);
    ASSERT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->itemText(8), QStringLiteral("Custom (1.7)"));
    // With this kind the sequence is matched although no identifier was recorded. Its square
    // pixels replace the 1.7, and the ninth row goes.
    project->Metadata().SetIntegerValue(project->ID(), Rows::kActiveTimelineKind, 1200);
    dialog->Model()->MatchTimeline(project);
    EXPECT_EQ(combo->count(), 8);

    // The same rule on the list model alone: a positive custom value adds row 8 after the standard
    // rows 0 to 7, and a negative one removes it.
    PARListModel list;
    EXPECT_EQ(list.rowCount(), 8);
    list.SetCustomValue(2.35);
    EXPECT_EQ(list.rowCount(), 9);
    EXPECT_EQ(list.data(list.index(8), Qt::DisplayRole).toString(), QStringLiteral("Custom (2.35)"));
    EXPECT_FALSE(list.data(list.index(8), Qt::EditRole).isValid()) << "the display role only";
    list.SetCustomValue(-1.0);
    EXPECT_EQ(list.rowCount(), 8);
}

TEST_F(PlaneSettingsDialogTest, MatchTimelineTakesTheActiveShotsSizeElseTheSequences)
{
    Open();
    auto* width = Child<QSpinBox>("spinBoxWidth");
    // Moves the width off the 1920 it opened with; otherwise a button that did nothing would pass.
    width->setValue(100);
    Child<QToolButton>("toolButtonMatchTimeline")->click();
    EXPECT_EQ(Shown("spinBoxWidth"), 1920) << "no active-timeline record: the sequence";
    EXPECT_EQ(Shown("spinBoxHeight"), 1080);
    ActivateShot(shot->ID());
    Child<QToolButton>("toolButtonMatchTimeline")->click();
    EXPECT_EQ(Shown("spinBoxWidth"), 640);
    EXPECT_EQ(Shown("spinBoxHeight"), 360);
    // A null identifier, and a plane named as the active timeline, change nothing.
    width->setValue(100);
    ActivateShot(qvtl::QvID::Null());
    Child<QToolButton>("toolButtonMatchTimeline")->click();
    EXPECT_EQ(Shown("spinBoxWidth"), 100);
    const auto plane = SolidAsset::Create(L"p", KespColor(), 20, 20, 1.0);
    project->Assets().All().PushBack(plane);
    ActivateShot(plane->ID());
    Child<QToolButton>("toolButtonMatchTimeline")->click();
    EXPECT_EQ(Shown("spinBoxWidth"), 100);
    // The plane added above would make the next number 2, so this shows that matching does not
    // work out the name again.
    EXPECT_EQ(Child<QLineEdit>("lineEditName")->text(), QStringLiteral("New Plane 1")) << "the name stays";
}

TEST_F(PlaneSettingsDialogTest, TheTransparentSwatchGivesAlphaZeroAndTheNextNewPlaneStartsTransparent)
{
    Open();
    auto* block = Child<kesp::ui::kivo::ColorBlockWidget>("widgetColor");
    struct Swatch {
        const char* button;
        QColor color;
    };
    // Transparent comes last because OK commits the swatch clicked last. It differs from black in
    // alpha alone, so the comparisons below must include alpha.
    const Swatch swatches[] = {{"toolButtonWhite", QColor(255, 255, 255)},
                               {"toolButtonGrey", QColor(128, 128, 128)},
                               {"toolButtonBlack", QColor(0, 0, 0)},
                               {"toolButtonTransparent", QColor(0, 0, 0, 0)}};
    for (const Swatch& swatch : swatches) {
        SCOPED_TRACE(swatch.button);
        Child<QToolButton>(swatch.button)->click();
        EXPECT_EQ(dialog->Model()->Value(Rows::RowColor).value<QColor>(), swatch.color);
        EXPECT_EQ(block->Color(), swatch.color) << "the colour block follows";
    }
    Child<QToolButton>("toolButtonOK")->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_FLOAT_EQ(commits[0].color.A(), 0.f);
    EXPECT_EQ(KespUserPref::Value("Options", "PlaneColor").value<QColor>(), QColor(0, 0, 0, 0));

    // A second dialog in the same test, without another SetUp, reads the preference that OK has
    // just stored.
    Open();
    EXPECT_EQ(dialog->Model()->Value(Rows::RowColor).value<QColor>().alpha(), 0);
    EXPECT_EQ(Child<kesp::ui::kivo::ColorBlockWidget>("widgetColor")->Color().alpha(), 0);
}

TEST_F(PlaneSettingsDialogTest, AnUnchangedPlaneEmitsNothingButItsDefaultsAreStored)
{
    const auto plane = SolidAsset::Create(L"Red", KespColor(1, 0, 0, 1, false), 400, 300, 1.0);
    // Gives the plane an aspect other than row 0, so the combo box check cannot pass on a default.
    plane->SetPixelAspectRatio(PAR_DVPAL);
    project->Assets().All().PushBack(plane);
    Open(plane);
    EXPECT_EQ(Child<QLineEdit>("lineEditName")->text(), QStringLiteral("Red"));
    EXPECT_EQ(Shown("spinBoxWidth"), 400);
    EXPECT_EQ(Shown("spinBoxHeight"), 300);
    EXPECT_EQ(Child<QComboBox>("comboBoxAspectRatio")->currentIndex(), int(PAR_DVPAL));
    EXPECT_EQ(dialog->Model()->Value(Rows::RowColor).value<QColor>(), QColor(255, 0, 0));
    Child<QToolButton>("toolButtonOK")->click();
    EXPECT_TRUE(commits.empty());
    // A reference, so the checks after the second OK see the values stored by then.
    const ProjectMetadata& metadata = project->Metadata();
    const qvtl::QvID sequence = project->Sequence()->ID();
    EXPECT_EQ(metadata.IntegerValue(sequence, Rows::kLastWidth), 400);
    EXPECT_EQ(metadata.IntegerValue(sequence, Rows::kLastHeight), 300);
    EXPECT_EQ(metadata.IntegerValue(sequence, Rows::kLastPixelAspect), int(PAR_DVPAL));
    EXPECT_EQ(KespUserPref::Value("Options", "PlaneColor").value<QColor>(), QColor(255, 0, 0));

    // A change is sent; the defaults go to the active timeline named in the project.
    ActivateShot(shot->ID());
    // The test only collects commits and never applies them, so the plane is still 400 wide and
    // 512 counts as a change.
    Open(plane);
    Child<QSpinBox>("spinBoxWidth")->setValue(512);
    Child<QToolButton>("toolButtonOK")->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].width, 512);
    EXPECT_EQ(commits[0].name, L"Red");
    EXPECT_EQ(metadata.IntegerValue(shot->ID(), Rows::kLastWidth), 512);
    // The first OK stored 400 for the sequence; the second wrote to the shot's entry and left this
    // one alone.
    EXPECT_EQ(metadata.IntegerValue(sequence, Rows::kLastWidth), 400);
}

TEST_F(PlaneSettingsDialogTest, CancelEmitsAndStoresNothing)
{
    Open();
    // Gives Cancel something to discard: white must reach neither a commit nor the preference,
    // which still holds the black from SetUp.
    Child<QToolButton>("toolButtonWhite")->click();
    Child<QToolButton>("toolButtonCancel")->click();
    EXPECT_TRUE(commits.empty());
    // Asks whether an entry exists at all, since a new project has none for its sequence.
    EXPECT_FALSE(project->Metadata().HasIntegerValue(project->Sequence()->ID(), Rows::kLastWidth));
    EXPECT_EQ(KespUserPref::Value("Options", "PlaneColor").value<QColor>(), QColor(0, 0, 0));
}

TEST_F(PlaneSettingsDialogTest, AnEmptyNameMarksTheFieldInvalidWithoutBlockingOK)
{
    Open();
    auto* name = Child<QLineEdit>("lineEditName");
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    // The verdict is a dynamic property on the line edit, updated as the text changes: false once
    // the name is deleted, true again after typing.
    EXPECT_FALSE(name->property("valid").toBool());
    QTest::keyClicks(name, QStringLiteral("Sky"));
    EXPECT_TRUE(name->property("valid").toBool());
    EXPECT_EQ(Child<QSpinBox>("spinBoxWidth")->maximum(), 8192);
    EXPECT_EQ(Child<QSpinBox>("spinBoxWidth")->minimum(), 1);
    Child<QToolButton>("toolButtonOK")->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].name, L"Sky");
}

} // namespace
