/*
 * Checks two drop-down buttons by triggering their menu actions and comparing the text, the check
 * marks, the stored preferences and the signals. The quality button reads its preferences when it
 * is built, so each test writes them first. With a document set, its choices are stored and
 * announced on the document's signal hub, and its text follows the playback resolution. The scale
 * button stores nothing: it signals a choice and leaves it to its owner to report the resulting
 * scale through SetScale.
 */
#include "widgets/PlaybackQualityButton.h"
#include "widgets/ViewScaleButton.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

const QString kGroup = "Options/Profiles";

// Matches the whole text and returns the first hit, or null when there is none. Submenus are not
// searched.
QAction* ActionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList CheckedTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            texts << action->text();
    }
    return texts;
}

class QualityButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Quality is stored as a lower-case name and resolution as a number. The tests below show
        // 0 as "1/4", 1 as "1/2", 2 as "Full" and 3 as "Antialiased", so each button starts at
        // Full.
        KespUserPref::SetValue(kGroup, "PlaybackQualityProfile", "draft");
        KespUserPref::SetValue(kGroup, "PausedQualityProfile", "final");
        KespUserPref::SetValue(kGroup, "PlaybackDownsampleMode", 2);
        KespUserPref::SetValue(kGroup, "PausedDownsampleMode", 2);
    }
};

TEST_F(QualityButton, StoredAntialiasedModeIsShownThoughNotInTheDropDown)
{
    // Written before the button is built, since that is when the button reads it.
    KespUserPref::SetValue(kGroup, "PlaybackDownsampleMode", 3);
    PlaybackQualityButton button;
    EXPECT_EQ(button.text(), "Antialiased");
    // The full resolution menu has an entry for this mode and checks it, while the button's own
    // drop-down offers just the three common resolutions.
    EXPECT_EQ(CheckedTexts(button.ResolutionMenu(0)), QStringList{"Antialiased"});
    QStringList dropDown;
    for (QAction* action : button.menu()->actions())
        dropDown << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(dropDown,
              (QStringList{"Full", "1/2", "1/4", "-", "Playback Quality", "Paused Resolution", "Paused Quality"}));
}

TEST_F(QualityButton, OutOfRangePreferencesCheckNothingAndKeepTheText)
{
    // Mode 7 and the profile "ultra" match no entry, so nothing is checked and the text stays
    // empty. The valid "quick" shows that one bad preference does not disturb the others.
    KespUserPref::SetValue(kGroup, "PlaybackDownsampleMode", 7);
    KespUserPref::SetValue(kGroup, "PausedQualityProfile", "ultra");
    KespUserPref::SetValue(kGroup, "PlaybackQualityProfile", "quick");
    PlaybackQualityButton button;
    EXPECT_EQ(button.text(), "");
    EXPECT_TRUE(CheckedTexts(button.ResolutionMenu(0)).isEmpty());
    EXPECT_TRUE(CheckedTexts(button.QualityMenu(1)).isEmpty());
    EXPECT_EQ(CheckedTexts(button.QualityMenu(0)), QStringList{"Quick"});

    auto document = std::make_shared<KespDocument>();
    button.SetDocument(document);
    // The announcement makes the button read the preference again, which is still 7, so the text
    // must stay empty.
    emit document->Signals()->DownsampleResolutionChanged(ProfileTypePlayback);
    EXPECT_EQ(button.text(), "");
}

// One pick from a menu: profile type 0 is playback and 1 is paused, and the flag selects the
// quality or the resolution menu. The last two fields give the preference that must change and its
// new value.
struct Choice {
    int profileType;
    bool quality;
    const char* text;
    const char* key;
    QVariant stored;
};

TEST_F(QualityButton, ChoicesAreWrittenAndAnnouncedOnTheHub)
{
    const Choice choices[] = {
        {0, true, "Fastest", "PlaybackQualityProfile", "fastest"},
        {1, true, "Draft", "PausedQualityProfile", "draft"},
        {0, false, "1/4", "PlaybackDownsampleMode", 0},
        {1, false, "1/2", "PausedDownsampleMode", 1},
        {1, false, "Antialiased", "PausedDownsampleMode", 3},
    };
    // The spies can record the signal's argument only when its type is known to the meta-object
    // system.
    qRegisterMetaType<ProfileType>("ProfileType");
    auto document = std::make_shared<KespDocument>();
    PlaybackQualityButton button;
    button.SetDocument(document);
    QSignalSpy quality(document->Signals().get(), &KespSignals::RenderQualityChanged);
    QSignalSpy resolution(document->Signals().get(), &KespSignals::DownsampleResolutionChanged);
    for (const Choice& c : choices) {
        quality.clear();
        resolution.clear();
        // The rows build on each other. The text is "Full" until the third row makes it "1/4", and
        // the two paused choices after it must leave "1/4" in place.
        const QString before = button.text();
        QMenu* menu = c.quality ? button.QualityMenu(c.profileType) : button.ResolutionMenu(c.profileType);
        QAction* action = ActionNamed(menu, c.text);
        ASSERT_TRUE(action) << c.text;
        action->trigger();
        // Compared as text, because a number may come back from the settings as a string.
        EXPECT_EQ(KespUserPref::Value(kGroup, c.key).toString(), c.stored.toString()) << c.text;
        QSignalSpy& announced = c.quality ? quality : resolution;
        ASSERT_EQ(announced.count(), 1) << c.text;
        EXPECT_EQ(announced.at(0).at(0).toInt(), c.profileType);
        EXPECT_EQ((c.quality ? resolution : quality).count(), 0);
        EXPECT_TRUE(action->isChecked());
        // Only the playback resolution changes the text.
        EXPECT_EQ(button.text(), (!c.quality && c.profileType == 0) ? QString(c.text) : before) << c.text;
    }
}

TEST_F(QualityButton, BeforeADocumentChoicesAreStoredButNotAnnounced)
{
    PlaybackQualityButton button;
    EXPECT_EQ(button.text(), "Full");
    ActionNamed(button.ResolutionMenu(0), "1/2")->trigger();
    EXPECT_EQ(KespUserPref::Value(kGroup, "PlaybackDownsampleMode").toInt(), 1);
    // The preference is already 1, but with no document there is no hub to announce it on, and the
    // text stays as it was.
    EXPECT_EQ(button.text(), "Full");
}

TEST_F(QualityButton, AClickInTheDropDownPicksAResolution)
{
    auto document = std::make_shared<KespDocument>();
    auto window = std::make_unique<QWidget>();
    window->setGeometry(200, 200, 200, 60);
    auto* button = new PlaybackQualityButton(window.get());
    button->setGeometry(10, 10, 120, 30);
    button->SetDocument(document);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    bool clicked = false;
    // Set before the click, as the menu may block in its own event loop. If the popup does not
    // come up, the lambda returns early and the flag stays false, which fails the wait below.
    QTimer::singleShot(0, window.get(), [&] {
        QWidget* popup = nullptr;
        if (!QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 20000))
            return;
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu || !QTest::qWaitForWindowExposed(menu))
            return;
        QAction* half = ActionNamed(menu, "1/2");
        // The menu is a window of its own, so the entry's position inside it is also the position
        // in its window handle.
        const QPoint at = menu->actionGeometry(half).center();
        QTest::mouseMove(menu->windowHandle(), at);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        clicked = true;
    });
    // The button is a direct child of the window, so its geometry is in window coordinates. The
    // centre of 120 by 30 at (10, 10) is (69, 24).
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
    QTRY_VERIFY(clicked);
    QTRY_COMPARE(button->text(), QString("1/2"));
    EXPECT_EQ(KespUserPref::Value(kGroup, "PlaybackDownsampleMode").toInt(), 1);
    // A popup left open would hold on to the mouse and outlive this test's checks.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

TEST(ViewScale, MenuListsTheFixedScalesThenTheActions)
{
    ViewScaleButton button;
    QStringList texts;
    for (QAction* action : button.menu()->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    // Entries drop needless decimals, as in "100%", while the button's text keeps one, as in
    // "100.0%".
    EXPECT_EQ(texts,
              (QStringList{"6400%", "3200%", "1600%", "800%", "400%", "200%", "100%", "66.7%", "50%", "25%", "12.5%",
                           "6.3%", "3.1%", "1.5%", "-", "Scale to Fit", "Zoom In", "Zoom Out"}));
    EXPECT_EQ(button.text(), "100.0%");
    EXPECT_EQ(button.width(), 100);
}

TEST(ViewScale, PickingAScaleWhileFittingUnchecksFit)
{
    ViewScaleButton button;
    // The second argument says that the view is being fitted, which puts the text in brackets and
    // checks the fit action.
    button.SetScale(0.5, true);
    EXPECT_EQ(button.text(), "(50.0%)");
    EXPECT_TRUE(button.ScaleToFitAction()->isChecked());

    QSignalSpy scale(&button, &ViewScaleButton::ScaleChanged);
    QSignalSpy zoomIn(&button, &ViewScaleButton::ZoomIn);
    ActionNamed(button.menu(), "25%")->trigger();
    ASSERT_EQ(scale.count(), 1);
    // The signal carries the scale as a factor, 0.25 for "25%", and whether the view is fitted,
    // which a picked scale ends.
    EXPECT_DOUBLE_EQ(scale.at(0).at(0).toDouble(), 0.25);
    EXPECT_FALSE(scale.at(0).at(1).toBool());
    EXPECT_FALSE(button.ScaleToFitAction()->isChecked());
    EXPECT_EQ(button.text(), "25.0%");
    // The text already shows the choice, but Scale() keeps 0.5 until the owner calls SetScale.
    EXPECT_DOUBLE_EQ(button.Scale(), 0.5) << "the owner reports the scale";

    button.ZoomInAction()->trigger();
    EXPECT_EQ(zoomIn.count(), 1);
    EXPECT_EQ(scale.count(), 1);
    // Zooming is a request to the owner as well: it sends its own signal and changes neither text
    // nor scale.
    EXPECT_EQ(button.text(), "25.0%");
}

TEST(ViewScale, AdoptedActionsReplaceTheOwnOnes)
{
    ViewScaleButton button;
    // Declared after the button and so destroyed before it. A QAction takes itself out of the
    // menus it was added to when it is destroyed.
    QAction fit("Fit Outside");
    button.SetScaleToFitAction(&fit);
    // Adopting a plain action makes it checkable and gives it -1 as its data, and triggering it
    // then reaches the button's own signal.
    EXPECT_TRUE(fit.isCheckable());
    EXPECT_EQ(fit.data().toInt(), -1);
    QSignalSpy toFit(&button, &ViewScaleButton::ScaleToFit);
    fit.trigger();
    EXPECT_EQ(toFit.count(), 1);
    EXPECT_TRUE(button.menu()->actions().contains(&fit));
}

} // namespace
