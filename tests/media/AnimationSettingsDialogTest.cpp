// "3D Model Animation Properties" shown for real: the file's rate or a chosen one, the
// duration at that rate, the relink and invalid groups, Reload, and what OK and Cancel emit.

#include "media/AnimationSettingsDialog.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/core/TimeCode.h"
#include "media/AnimationSettingsDialogModel.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using Rows = AnimationSettingsDialogModel;

namespace {

// Frame count and rate to the text the dialog shows, worked out here: hours, minutes,
// seconds and frames of the nominal (rounded) rate.
QString Duration(int frames, double rate)
{
    // 1500 frames at 23.976 use a nominal 24: 1500 / 24 is 62 seconds with 12 frames over, so
    // "00:01:02:12". The rate must be at least 0.5, because a nominal rate of 0 would divide by
    // zero.
    const int nominal = int(rate + 0.5);
    const int f = frames % nominal;
    const int seconds = frames / nominal;
    return QString::asprintf("%02d:%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60, f);
}

// Holds one dialog at a time together with what it committed. A test makes an asset with Walk,
// opens it with Open, acts on child widgets found by object name, and then reads `commits`.
class AnimationSettingsDialogTest : public ::testing::Test {
protected:
    // Closes a dialog the test left open, then lets pending events run, deferred deletions among
    // them. It may run again after a test has called it, because the pointer is checked first.
    void TearDown() override
    {
        if (dialog)
            dialog->close();
        QTest::qWait(0);
    }
    // Makes an asset of 1500 frames at 24000 / 1001 frames per second. With `write` false the path
    // names a file that does not exist, which is the case that needs a relink.
    std::shared_ptr<Model3DAnimationAsset> Walk(const QString& file = QStringLiteral("walk.fbx"), bool write = true)
    {
        const QString path = folder.Path(file);
        if (write)
            zdtest::WriteFile(path, "animation");
        auto asset = Model3DAnimationAsset::Create(path.toStdWString());
        asset->SetTiming(24000.0 / 1001.0, 1500);
        return asset;
    }
    // Shows a new dialog for the asset and starts with no commits recorded. It returns void
    // because ASSERT_TRUE needs that; a failure there ends this function, not the calling test.
    void Open(const std::shared_ptr<Model3DAnimationAsset>& asset)
    {
        dialog = new AnimationSettingsDialog(asset, nullptr);
        commits.clear();
        // Connected before the dialog is shown, so a commit sent while opening would be counted as
        // well.
        QObject::connect(dialog.data(), &AnimationSettingsDialog::CommitData,
                         [this](const AnimationAssetInfo& info) { commits.push_back(info); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    template <typename T>
    T* Child(const char* name) const
    {
        auto* child = dialog->findChild<T*>(QLatin1String(name));
        // EXPECT and not ASSERT, since the function returns a value. A missing child is reported
        // by name and null is returned.
        EXPECT_TRUE(child) << name;
        return child;
    }
    // isVisible() is true only if the ancestors are shown too, so this is meaningful only after
    // Open has shown the dialog.
    bool Shows(const char* group) const { return Child<QWidget>(group)->isVisible(); }
    QString DurationShown() const { return Child<QLabel>("labelValueDuration")->text(); }

    zdtest::TempFolder folder;
    // A QPointer becomes null when the dialog is destroyed, so the checks after closing never
    // touch a deleted object.
    QPointer<AnimationSettingsDialog> dialog;
    std::vector<AnimationAssetInfo> commits;
};

TEST_F(AnimationSettingsDialogTest, RatesAreShownWithAtMostThreeDecimals)
{
    struct Case {
        double rate;
        const char* text;
    };
    // Decimals past the third are dropped from the text and trailing zeros do not appear:
    // 23.976023... becomes "23.976", 12.5 stays "12.5" and 30.0 is plain "30". A rate of 0 still
    // gives a text.
    const Case cases[] = {{24000.0 / 1001.0, "23.976"}, {30.0, "30"}, {29.97, "29.97"}, {12.5, "12.5"}, {0.0, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(Rows::RateText(c.rate), QLatin1String(c.text)) << c.rate;
}

TEST_F(AnimationSettingsDialogTest, FromFileDisablesTheComboAndShowsTheFilesRateAndDuration)
{
    const auto walk = Walk();
    // The override makes the dialog open with the file's rate off and 30 in the combo box, so the
    // click below has something to change.
    walk->SetOverriddenFrameRate(30.0);
    Open(walk);
    auto* combo = Child<QComboBox>("comboBoxFrameRate");
    auto* fromFile = Child<QCheckBox>("checkBoxUseFileFrameRate");
    EXPECT_EQ(Child<QLineEdit>("lineEditName")->text(), QStringLiteral("walk.fbx"));
    EXPECT_EQ(Child<QLineEdit>("lineEditPath")->text(), folder.Path(QStringLiteral("walk.fbx")));
    EXPECT_TRUE(Shows("groupBoxAnimation"));
    EXPECT_FALSE(Shows("groupBoxRelink"));
    EXPECT_FALSE(Shows("groupBoxInvalid"));
    EXPECT_FALSE(fromFile->isChecked());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), QStringLiteral("30"));
    // 1500 frames at 30 last 50 seconds, "00:00:50:00". At the file's rate the same frames give
    // "00:01:02:12", so the duration has to be worked out again on the switch.
    EXPECT_EQ(DurationShown(), Duration(1500, 30.0));

    fromFile->click();
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), QStringLiteral("23.976"));
    EXPECT_EQ(DurationShown(), Duration(1500, 24.0));
    // The model keeps the exact 24000 / 1001, not the 23.976 of the text. The commit below must
    // carry the same unrounded rate.
    EXPECT_DOUBLE_EQ(dialog->Model()->FrameRate(), 24000.0 / 1001.0);
    Child<QToolButton>("toolButtonOK")->click();
    // Dropping the override is a change in itself, so OK commits although no rate was typed.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_FALSE(commits[0].frameRateOverridden);
    EXPECT_DOUBLE_EQ(commits[0].frameRate, 24000.0 / 1001.0);
    EXPECT_EQ(commits[0].name, L"walk.fbx");
}

TEST_F(AnimationSettingsDialogTest, ChoosingPalGivesTwentyFive)
{
    // This asset has no override, so the dialog opens with the file's rate checked and the combo
    // box locked; the box has to be unchecked before a rate can be chosen.
    Open(Walk());
    auto* combo = Child<QComboBox>("comboBoxFrameRate");
    EXPECT_FALSE(combo->isEnabled()) << "the file's rate is in force";
    Child<QCheckBox>("checkBoxUseFileFrameRate")->click();
    ASSERT_TRUE(combo->isEnabled());
    // The last move is made with a key press, as a user would make it, from entry 1 to entry 2.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("25")) << "the validator keeps digits and points";
    EXPECT_DOUBLE_EQ(dialog->Model()->FrameRate(), 25.0);
    // 1500 frames at 25 are exactly 60 seconds, "00:01:00:00".
    EXPECT_EQ(DurationShown(), Duration(1500, 25.0));
    EXPECT_TRUE(combo->property("valid").toBool());
    Child<QToolButton>("toolButtonOK")->click();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_TRUE(commits[0].frameRateOverridden);
    EXPECT_DOUBLE_EQ(commits[0].frameRate, 25.0);
}

// OK commits only if something differs from what the dialog opened with; Cancel never does,
// whatever was changed.
TEST_F(AnimationSettingsDialogTest, WhatOkAndCancelEmit)
{
    struct Case {
        const char* what;
        const char* rateText; ///< typed while the override is on; null: untouched
        const char* name; ///< typed; null: untouched
        bool cancel;
        bool emits;
    };
    // The assets in this table open with an override of 30. The second row's rate differs from it
    // by about 1e-14, which counts as no change. "Cancel after a change" alters both fields, so
    // either one leaking out would show.
    const Case cases[] = {
        {"nothing changed", nullptr, nullptr, false, false},
        {"a rate below the tolerance", "30.00000000000001", nullptr, false, false},
        {"another rate", "50", nullptr, false, true},
        {"another name", nullptr, "Run", false, true},
        {"Cancel after a change", "50", "Run", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto walk = Walk();
        walk->SetOverriddenFrameRate(30.0);
        Open(walk);
        // The rate goes in through the model's text row with the edit role, so the text is parsed
        // by the model without depending on the combo box.
        if (c.rateText)
            dialog->Model()->setData(dialog->Model()->index(Rows::RowRateText), QString::fromLatin1(c.rateText),
                                     Qt::EditRole);
        if (c.name) {
            auto* name = Child<QLineEdit>("lineEditName");
            name->selectAll();
            QTest::keyClicks(name, QString::fromLatin1(c.name));
        }
        Child<QToolButton>(c.cancel ? "toolButtonCancel" : "toolButtonOK")->click();
        // The dialog must be gone from the screen whether or not it has been deleted already; a
        // null pointer passes as closed.
        EXPECT_FALSE(dialog && dialog->isVisible());
        ASSERT_EQ(commits.size(), c.emits ? 1u : 0u);
        if (c.emits) {
            // A commit carries the complete settings, not just the edited one: a new name still
            // comes with the rate of 30, and a new rate with the old name.
            EXPECT_EQ(commits[0].name, c.name ? L"Run" : L"walk.fbx");
            EXPECT_TRUE(commits[0].frameRateOverridden);
            EXPECT_DOUBLE_EQ(commits[0].frameRate, c.rateText ? 50.0 : 30.0);
        }
        // gtest calls this once per test, but the loop opens a dialog per case, so each one is
        // cleared away before the next.
        TearDown();
    }
}

TEST_F(AnimationSettingsDialogTest, AMissingFileOffersARelinkAndReloadShowsTheAnimation)
{
    // The asset has its timing but there is no file on disk, and the missing file decides which
    // group is shown.
    const auto walk = Walk(QStringLiteral("gone.fbx"), false);
    Open(walk);
    EXPECT_TRUE(Shows("groupBoxRelink"));
    EXPECT_FALSE(Shows("groupBoxAnimation"));
    EXPECT_FALSE(Shows("groupBoxInvalid"));
    EXPECT_EQ(Child<QLabel>("labelRelink")->text(), QStringLiteral("The animation file could not be found."));
    int relinks = 0;
    // The test plays the owner's part: it answers the request by putting the file where the asset
    // expects it.
    QObject::connect(dialog.data(), &AnimationSettingsDialog::Relink, [&] {
        ++relinks;
        zdtest::WriteFile(folder.Path(QStringLiteral("gone.fbx")), "animation");
    });
    // The button only asks for a relink. The file exists by the time click() returns, yet the
    // dialog keeps its old state.
    Child<QToolButton>("toolButtonRelink")->click();
    EXPECT_EQ(relinks, 1);
    EXPECT_TRUE(Shows("groupBoxRelink")) << "only Reload reads the asset again";
    // Reload is a signal that the dialog itself listens to, so emitting it from outside makes the
    // dialog look at the asset again, in place and without reopening.
    emit dialog->Reload();
    EXPECT_FALSE(Shows("groupBoxRelink"));
    EXPECT_TRUE(Shows("groupBoxAnimation"));
    EXPECT_EQ(Child<QComboBox>("comboBoxFrameRate")->currentText(), QStringLiteral("23.976"));
    EXPECT_EQ(DurationShown(), Duration(1500, 24.0));
}

TEST_F(AnimationSettingsDialogTest, AFileThatFailedToImportShowsTheInvalidGroupAndOkSendsTheNameOnly)
{
    // The file exists this time. A failed import is a different state from a missing file, so the
    // invalid group appears and no relink is offered.
    const auto walk = Walk();
    walk->SetImportFailed(true);
    Open(walk);
    EXPECT_TRUE(Shows("groupBoxInvalid"));
    EXPECT_FALSE(Shows("groupBoxRelink"));
    EXPECT_FALSE(Shows("groupBoxAnimation"));
    EXPECT_EQ(Child<QLabel>("labelInvalid")->text(), QStringLiteral("The animation could not be imported."));
    auto* name = Child<QLineEdit>("lineEditName");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Jump"));
    Child<QToolButton>("toolButtonOK")->click();
    // The name can still be changed for an asset that cannot be played. The commit then reports no
    // override and a rate of 0, so the owner must not take that rate for a real one.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].name, L"Jump");
    EXPECT_FALSE(commits[0].frameRateOverridden);
    EXPECT_EQ(commits[0].frameRate, 0.0);
}

} // namespace
