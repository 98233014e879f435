/*
 * Builds a CameraTrackingDialog from a made-up FileInfo, works its child widgets by object name
 * and compares what SignalFinished hands out with what was shown or typed. Finish serves the mouse
 * path: it connects a recorder first and then clicks Create or Cancel, so changes to the widgets
 * have to come before it. The last block goes through the keyboard instead and needs a visible
 * window.
 */
#include "prerender/CameraTrackingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kesp::ui::media::CameraTrackingDialog;
using kesp::ui::media::CameraTrackingFactory;

CameraTrackingFactory::FileInfo Info(int points, double rate, const QString& video)
{
    CameraTrackingFactory::FileInfo info;
    info.name = QStringLiteral("shot_010");
    info.frameRate = rate;
    info.locatorCount = points;
    info.mediaPath = video;
    info.filePath = QStringLiteral("/scenes/shot_010.ma");
    return info;
}

template <typename T>
T* Child(CameraTrackingDialog& dialog, const char* name)
{
    // findChild gives null when the name or the widget type doesn't match, so the check prints the
    // name that was looked for.
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

/// Accepts or rejects the dialog and returns what it emitted.
std::vector<CameraTrackingFactory::FileInfo> Finish(CameraTrackingDialog& dialog, bool create)
{
    std::vector<CameraTrackingFactory::FileInfo> emitted;
    // The slot writes to a local by reference, so the click below has to be the last thing that
    // makes this dialog emit.
    QObject::connect(&dialog, &CameraTrackingDialog::SignalFinished,
                     [&](const CameraTrackingFactory::FileInfo& info) { emitted.push_back(info); });
    // The tests count on the signal coming during click(): nothing here runs an event loop before
    // the record is returned.
    Child<QToolButton>(dialog, create ? "toolButtonOK" : "toolButtonCancel")->click();
    return emitted;
}

} // namespace

// The number of points starts at most at 50 and can go up to the file's count, at most 250.
TEST(CameraTrackingDialog, PointsStartAndMaximum)
{
    struct Case {
        int points;
        int shown;
        int maximum;
    };
    // 80 points start at min(80, 50) = 50 with a maximum of min(80, 250) = 80; 400 points hit both
    // limits; 0 points leave a box that can hold nothing but 0.
    for (const Case& c : std::vector<Case>{{12, 12, 12}, {80, 50, 80}, {400, 50, 250}, {0, 0, 0}}) {
        SCOPED_TRACE(c.points);
        auto* dialog = new CameraTrackingDialog(Info(c.points, 24.0, QString()), nullptr);
        auto* spin = Child<QSpinBox>(*dialog, "spinBoxNumberOfPoints");
        EXPECT_EQ(spin->value(), c.shown);
        EXPECT_EQ(spin->maximum(), c.maximum);
        EXPECT_EQ(spin->minimum(), 0);
        // Moving to the maximum shows that the emitted count is the box's value: for 400 points in
        // the file, 250 comes out.
        spin->setValue(spin->maximum());
        const auto emitted = Finish(*dialog, true);
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].locatorCount, c.maximum);
    }
}

// The rate shows with up to six significant digits; a chosen item or an unreadable field give
// the rate the import uses.
TEST(CameraTrackingDialog, FrameRateShownAndEmitted)
{
    struct Case {
        double rate;
        QString shown;
        int item; // -1: keep the text, -2: clear the field
        double emitted;
    };
    // The untouched 29.97002997 comes back as 29.97: the emitted rate follows the shown text, not
    // the incoming number. A cleared field gives 25 even though 24 came in.
    const std::vector<Case> cases = {{23.976, "23.976", -1, 23.976}, {29.97002997, "29.97", -1, 29.97},
                                     {24.0, "24", 2, 25.0},          {24.0, "24", 3, 29.97},
                                     {24.0, "24", -2, 25.0},         {60.0, "60", 6, 59.94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto* dialog = new CameraTrackingDialog(Info(5, c.rate, QString()), nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Camera Tracking Import"));
        auto* combo = Child<QComboBox>(*dialog, "comboBoxFrameRate");
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(combo->count(), 8);
        EXPECT_EQ(combo->currentText(), c.shown);
        if (c.item >= 0)
            combo->setCurrentIndex(c.item);
        else if (c.item == -2)
            combo->clearEditText();
        const auto emitted = Finish(*dialog, true);
        ASSERT_EQ(emitted.size(), 1u);
        // The tolerance has to stay below 3e-8, the gap between 29.97002997 and 29.97, or that row
        // would also pass with the unrounded rate.
        EXPECT_NEAR(emitted[0].frameRate, c.emitted, 1e-9);
    }
}

// Video: without a path the box is off and disabled; with one, unticking drops it; the name and
// file path always pass; Cancel emits nothing; Create is what Return presses.
TEST(CameraTrackingDialog, VideoNameCancelAndDefault)
{
    {
        auto* dialog = new CameraTrackingDialog(Info(3, 25.0, QString()), nullptr);
        auto* box = Child<QCheckBox>(*dialog, "checkBoxImportVideo");
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        // This text is for display; the emitted path below must still be empty.
        EXPECT_EQ(Child<QLineEdit>(*dialog, "lineEditVideoPath")->text(), QStringLiteral("No video path found"));
        const auto emitted = Finish(*dialog, true);
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_TRUE(emitted[0].mediaPath.isEmpty());
        EXPECT_EQ(emitted[0].filePath, QStringLiteral("/scenes/shot_010.ma"));
        EXPECT_EQ(emitted[0].name, QStringLiteral("shot_010"));
    }
    for (bool keep : {true, false}) {
        auto* dialog = new CameraTrackingDialog(Info(3, 25.0, QStringLiteral("/plates/a.mov")), nullptr);
        auto* box = Child<QCheckBox>(*dialog, "checkBoxImportVideo");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(Child<QLineEdit>(*dialog, "lineEditVideoPath")->text(), QStringLiteral("/plates/a.mov"));
        box->setChecked(keep);
        auto* name = Child<QLineEdit>(*dialog, "lineEditName");
        EXPECT_EQ(name->selectedText(), QStringLiteral("shot_010"));
        name->setText(QStringLiteral("Solve"));
        const auto emitted = Finish(*dialog, true);
        ASSERT_EQ(emitted.size(), 1u);
        // A null QString equals an empty one, so either form of "no path" passes.
        EXPECT_EQ(emitted[0].mediaPath, keep ? QStringLiteral("/plates/a.mov") : QString());
        EXPECT_EQ(emitted[0].name, QStringLiteral("Solve"));
        EXPECT_EQ(emitted[0].filePath, QStringLiteral("/scenes/shot_010.ma"));
    }
    {
        auto* dialog = new CameraTrackingDialog(Info(3, 25.0, QString()), nullptr);
        EXPECT_TRUE(Finish(*dialog, false).empty());
    }
    {
        // QPointer turns null if the dialog deletes itself after Return; the delete at the end
        // then does nothing, and otherwise it frees the dialog.
        QPointer<CameraTrackingDialog> dialog = new CameraTrackingDialog(Info(3, 25.0, QString()), nullptr);
        std::vector<CameraTrackingFactory::FileInfo> emitted;
        QObject::connect(dialog, &CameraTrackingDialog::SignalFinished,
                         [&](const CameraTrackingFactory::FileInfo& info) { emitted.push_back(info); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
        QTest::keyClick(dialog, Qt::Key_Return);
        // Waiting in an event loop also accepts a signal sent after the key event; 60 s is an
        // upper bound, as the wait ends with the first emission.
        EXPECT_TRUE(QTest::qWaitFor([&] { return emitted.size() == 1u; }, 60000));
        delete dialog.data();
    }
}
