/*
 * Drives the quality profiles page through its real widgets: a tree of four profile groups with
 * six check boxes each. The fixture opens the page and keeps the dialog, the tree and the
 * announced profile types as members. A test puts stored values into QSettings, opens the page,
 * clicks boxes by profile and row, closes the dialog with OK or Cancel, and then compares settings
 * and announcements with what it expects. One pair of indices serves the tree, the setting keys
 * and the table of built-in switches alike.
 */
#include "OptionsPageFixture.h"
#include "inspector/PropertyTree.h"
#include "options/QualitySettingsWidget.h"

#include <QCheckBox>
#include <vector>

using namespace kesp::ui::common;

namespace {

// Parallel to kNames and to the lines of kBuiltIn: index 2 is "draft" in the settings, "Draft" in
// the tree and the table's third line.
const char* const kKeys[] = {"fastest", "quick", "draft", "final"};
const char* const kNames[] = {"Fastest", "Quick", "Draft", "Final"};
const char* const kSwitchKeys[] = {"2d-effects", "lights", "shadows", "reflections", "motion-blur", "depth-of-field"};
const char* const kLabels[] = {"2D Dazezov", "Lights", "Shadows", "Reflections", "Motion Blur", "Depth of Field"};
// The built-in switches of each profile, in the order of the rows.
const bool kBuiltIn[4][6] = {
    {false, false, false, false, false, false},
    {true, false, false, false, false, false},
    {true, true, true, false, false, false},
    {true, true, true, true, true, true},
};

class QualityPage : public zdtest::OptionsPageTest {
protected:
    void OpenPage()
    {
        dialog = Open(OptionsDialog::QualityProfiles);
        page = PageOf<QualitySettingsWidget>(dialog, OptionsDialog::QualityProfiles);
        tree = page->findChild<PropertyTree*>(QStringLiteral("treeView"));
        ASSERT_TRUE(tree);
        // The tree opens the editors of the rows it shows.
        dialog->resize(900, 1000);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The last row of the last group is the one waited for, as the sign that the editors have
        // been opened.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Switch(3, 5) != nullptr; }));
    }

    // Column 0 holds the label and column 1 the editor. The result is null while the cell has no
    // editor or the editor is no check box.
    QCheckBox* Switch(int profile, int row) const
    {
        const QModelIndex group = tree->model()->index(profile, 0);
        return qobject_cast<QCheckBox*>(tree->indexWidget(tree->model()->index(row, 1, group)));
    }

    /// Whether the tree shows the four groups, expanded, with the given switches.
    void ExpectShown(const bool (&switches)[4][6]) const
    {
        // Asserted rather than expected, since the loops below index exactly four groups of six
        // rows.
        ASSERT_EQ(tree->model()->rowCount(), 4);
        for (int profile = 0; profile < 4; ++profile) {
            const QModelIndex group = tree->model()->index(profile, 0);
            EXPECT_EQ(group.data().toString(), kNames[profile]);
            EXPECT_TRUE(tree->isExpanded(group)) << kNames[profile];
            ASSERT_EQ(tree->model()->rowCount(group), 6);
            for (int row = 0; row < 6; ++row) {
                SCOPED_TRACE(std::string(kNames[profile]) + " " + kLabels[row]);
                EXPECT_EQ(tree->model()->index(row, 0, group).data().toString(), kLabels[row]);
                QCheckBox* box = Switch(profile, row);
                ASSERT_TRUE(box);
                EXPECT_EQ(box->isChecked(), switches[profile][row]);
            }
        }
    }

    // Key(3, 4), for example, is "Options/Profiles/final/motion-blur".
    static QString Key(int profile, int row)
    {
        return QStringLiteral("Options/Profiles/%1/%2").arg(kKeys[profile], kSwitchKeys[row]);
    }

    /// The profile types that `RenderQualityChanged` announces from now on.
    std::vector<int>& Announced()
    {
        // Connects once, however often it is called. The result refers to the member, so
        // announcements that come later show up in a reference taken earlier.
        if (!listening)
            QObject::connect(document->Signals().get(), &KespSignals::RenderQualityChanged, &listener,
                             [this](ProfileType type) { announced.push_back(type); });
        listening = true;
        return announced;
    }

    QObject listener;
    bool listening = false;
    std::vector<int> announced;
    OptionsDialog* dialog = nullptr;
    QualitySettingsWidget* page = nullptr;
    PropertyTree* tree = nullptr;
};

TEST_F(QualityPage, NothingStoredShowsTheBuiltInProfiles)
{
    OpenPage();
    ExpectShown(kBuiltIn);
}

TEST_F(QualityPage, ADraftEditIsAnnouncedOnlyForTheUseThatChoseDraft)
{
    struct Case {
        bool playbackChosen;
        int playbackSignals;
    };
    for (const Case& row : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(row.playbackChosen ? "draft chosen for playback" : "no playback choice");
        // Takes away the playback choice and the draft switches that the first case stored.
        QSettings().remove("Options");
        if (row.playbackChosen)
            QSettings().setValue("Options/Profiles/PlaybackQualityProfile", "draft");
        QSettings().setValue("Options/Profiles/PausedQualityProfile", "final");
        OpenPage();
        // The connection outlives the first case, whose announcement would otherwise be counted
        // again.
        announced.clear();
        const std::vector<int>& changed = Announced();
        // Draft has shadows on by default, so one click turns them off.
        Switch(2, 2)->click();
        Close(dialog, true);
        EXPECT_EQ(Stored(Key(2, 2)).toBool(), false);
        // Count and value: one playback entry for the first case, an empty list for the second.
        EXPECT_EQ(changed, std::vector<int>(row.playbackSignals, ProfileTypePlayback));
    }
}

TEST_F(QualityPage, OkUnchangedWritesEverySwitchAndAnnouncesNothing)
{
    QSettings().setValue("Options/Profiles/PlaybackQualityProfile", "quick");
    QSettings().setValue(Key(1, 1), true);
    OpenPage();
    const std::vector<int>& changed = Announced();
    EXPECT_TRUE(Switch(1, 1)->isChecked()) << "a stored switch overrides the built-in";
    Close(dialog, true);
    EXPECT_TRUE(changed.empty());
    for (int profile = 0; profile < 4; ++profile)
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(Stored(Key(profile, row)).toBool(), profile == 1 && row == 1 ? true : kBuiltIn[profile][row])
                << Key(profile, row).toStdString();
}

TEST_F(QualityPage, ResetRemovesTheStoredSwitchesAtOnce)
{
    QSettings().setValue("Options/Profiles/PlaybackQualityProfile", "draft");
    QSettings().setValue("Options/Profiles/PausedQualityProfile", "final");
    QSettings().setValue(Key(2, 0), false); // playback's draft without 2D effects
    QSettings().setValue(Key(0, 0), true);
    // Listening starts before the page opens, so an announcement made while it loads would be
    // caught too.
    const std::vector<int>& changed = Announced();
    OpenPage();
    RestoreDefaults(dialog);
    ExpectShown(kBuiltIn);
    Close(dialog, false);
    for (const char* key : kKeys) {
        QSettings settings;
        settings.beginGroup(QString("Options/Profiles/") + key);
        EXPECT_TRUE(settings.childKeys().isEmpty()) << key;
    }
    EXPECT_EQ(Stored("Options/Profiles/PlaybackQualityProfile").toString(), "draft") << "the choice stays";
    EXPECT_TRUE(changed.empty());

    QSettings().setValue(Key(2, 0), false);
    QSettings().setValue(Key(0, 0), true);
    OpenPage();
    RestoreDefaults(dialog);
    Close(dialog, true);
    EXPECT_EQ(Stored(Key(2, 0)).toBool(), true);
    EXPECT_EQ(Stored(Key(0, 0)).toBool(), false);
    // Draft's 2D effects go from false to true, and playback uses draft. Fastest changes as well,
    // but no use has chosen it, and the paused choice, final, keeps its switches.
    EXPECT_EQ(changed, std::vector<int>{ProfileTypePlayback})
        << "only playback's switches differ from those at the page's creation";
}

} // namespace
