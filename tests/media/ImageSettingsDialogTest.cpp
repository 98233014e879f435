// "Image Properties" on real image files, shown under Xvfb: what the form shows after a load, and
// which record OK commits for each edit.

#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/AssetInfo.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "media/ImageSettingsDialog.h"
#include "media/ImageSettingsDialogModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

// The macro and the slash are joined as adjacent string literals at compile time, so
// ZD_TEST_DATA_DIR has to be a string literal itself. Files found this way are used in place; a
// test that needs to rename or delete one works on a copy in `files`.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// Googletest builds a new fixture object for each TEST_F, so every test starts with its own folder
// and a newly written alpha.png, whatever another test removed or added.
class ImageSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ARGB32 filled at alpha 128 makes the saved PNG carry an alpha channel, which the alpha
        // cases need because still.png has none. A failed save is a fatal failure in SetUp, and
        // googletest then skips the test body.
        QImage withAlpha(16, 8, QImage::Format_ARGB32);
        withAlpha.fill(QColor(10, 20, 30, 128));
        ASSERT_TRUE(withAlpha.save(files.Path("alpha.png")));
    }

    /// Opens the dialog on `asset`, runs `edit` on it, then presses `button`; returns what it
    /// committed.
    std::optional<ImageAssetInfo> Run(const std::shared_ptr<ImageAsset>& asset,
                                      const std::function<void(ImageSettingsDialog&)>& edit,
                                      const char* button = "toolButtonOK")
    {
        // The pointer turns null by itself if closing the dialog deletes it, which lets the last
        // check accept both a deleted and a hidden dialog. A plain pointer would dangle there.
        QPointer<ImageSettingsDialog> dialog = new ImageSettingsDialog(asset, nullptr);
        std::optional<ImageAssetInfo> committed;
        // Connected before the dialog is shown so that no commit is missed. The optional stays
        // empty when nothing is emitted, and this is how callers tell "no commit" from a commit
        // with default values.
        QObject::connect(dialog, &ImageSettingsDialog::CommitData,
                         [&committed](const ImageAssetInfo& info) { committed = info; });
        dialog->show();
        // The visibility checks and simulated clicks in `edit` need a window that is really on
        // screen. This is EXPECT and not ASSERT because ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        edit(*dialog);
        // "escape" is a marker for the key press and not the name of a widget. Other values are
        // taken as the object name of a QToolButton, which must exist because the result of the
        // lookup is used at once. Wrapping in QByteArray compares the characters instead of the
        // pointers.
        if (QByteArray(button) == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QToolButton*>(QLatin1String(button))->click();
        // Runs the event loop briefly so that a deferred deletion or other queued work can finish
        // before the dialog is checked. The null test comes first, since isVisible() may not be
        // called on a deleted dialog.
        QTest::qWait(10);
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        return committed;
    }

    // Picks an entry as a user would. QComboBox emits activated() only for a user's choice, not
    // for setCurrentIndex(), so the signal is sent by hand; without it, a slot connected to
    // activated() would not run.
    static void Choose(ImageSettingsDialog& dialog, const char* combo, int index)
    {
        auto* box = dialog.findChild<QComboBox*>(QLatin1String(combo));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void Click(ImageSettingsDialog& dialog, const char* check)
    {
        // The click lands near the top left corner, on the tick itself. The default position is
        // the centre of the widget, and a check box stretched wider than its text does not react
        // to a click on the empty part.
        QTest::mouseClick(dialog.findChild<QCheckBox*>(QLatin1String(check)), Qt::LeftButton, {}, QPoint(4, 4));
    }

    zdtest::TempFolder files;
};

} // namespace

TEST_F(ImageSettingsDialogTest, ASquareImageOpensFromFileWithItsFacts)
{
    // Uses the fixture in place, as nothing here changes it. The checks run inside `edit`, while
    // the dialog is open; OK is pressed afterwards and the result is ignored.
    const auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    Run(still, [](ImageSettingsDialog& dialog) {
        auto* aspect = dialog.findChild<QComboBox*>("comboBoxAspectRatio");
        EXPECT_EQ(dialog.windowTitle(), QString("Image Properties"));
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("checkBoxFromFile")->isChecked());
        // While From File is ticked the aspect list is locked to the image's own ratio. For this
        // reason the DV PAL case further down has to untick the box before it chooses an entry.
        EXPECT_FALSE(aspect->isEnabled());
        EXPECT_EQ(aspect->currentText(), QString("Square Pixels (1.0)"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEditName")->text(), QString("still.png"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEditPath")->text(), Fixture("still.png"));
        EXPECT_EQ(dialog.findChild<QLabel*>("labelValueResolution")->text(), QString("64 x 36"));
        EXPECT_EQ(dialog.findChild<QLabel*>("labelValueColor")->text(), QString("24-bit"));
        // isVisible() is true only when the widget and all its parents are shown, so these checks
        // mean something only because Run has already put the dialog on screen.
        EXPECT_TRUE(dialog.findChild<QGroupBox*>("groupBoxImage")->isVisible());
        EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBoxRelink")->isVisible());
        EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBoxInvalid")->isVisible());
        // No alpha channel: no alpha row.
        EXPECT_FALSE(dialog.findChild<QComboBox*>("comboBoxAlpha")->isVisible());
        EXPECT_FALSE(dialog.findChild<QLabel*>("alphaLabel")->isVisible());
    });
}

TEST_F(ImageSettingsDialogTest, OkCommitsTheRecordOnlyWhenItDiffers)
{
    // One row is a starting state of the asset, an edit and the expected outcome. `startAlpha`
    // pairs "overridden" with the mode. `record` is not read when `emits` is false, so such a row
    // can leave it empty.
    struct Case {
        const char* what;
        const char* file;
        PAR startAspect;
        std::pair<bool, AlphaMode> startAlpha;
        std::function<void(ImageSettingsDialog&)> edit;
        bool emits;
        ImageAssetInfo record; // name, aspect set, alpha overridden, aspect, alpha mode
    };
    // Returns an edit that types `text`. setText() does not emit editingFinished(), which normally
    // follows Enter or leaving the field, so it is raised by hand. Only the pointer is captured;
    // the callers pass string literals, which outlive the lambda.
    const auto name = [](const char* text) {
        return [text](ImageSettingsDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("lineEditName");
            edit->setText(text);
            edit->editingFinished();
        };
    };
    const auto none = [](ImageSettingsDialog&) {};
    const auto info = [](const wchar_t* n, bool set, bool overridden, PAR par, AlphaMode mode) {
        ImageAssetInfo record;
        record.name = n;
        record.pixelAspectSet = set;
        record.alphaOverridden = overridden;
        record.pixelAspectRatio = par;
        record.alphaMode = mode;
        return record;
    };
    // A commit carries the whole record and not just the changed field: choosing DV PAL still
    // expects the name "alpha.png". Square pixels count as "not set", so going from PAR(3) to
    // entry 0 expects pixelAspectSet false with PAR_Square.
    const Case cases[] = {
        {"no change", "alpha.png", PAR_Square, {false, AlphaMode_Straight}, none, false, {}},
        {"a new name alone",
         "alpha.png",
         PAR_Square,
         {false, AlphaMode_Straight},
         name("renamed"),
         true,
         info(L"renamed", false, false, PAR_Square, AlphaMode_Straight)},
        {"DV PAL chosen",
         "alpha.png",
         PAR_Square,
         {false, AlphaMode_Straight},
         [](ImageSettingsDialog& d) {
             // The asset starts with square pixels, so From File is ticked and this click unticks
             // it, which unlocks the list. Entry 3 is expected back as PAR(3): the position in the
             // list equals the enum value, so reordering the entries would break this.
             Click(d, "checkBoxFromFile");
             Choose(d, "comboBoxAspectRatio", 3);
         },
         true,
         info(L"alpha.png", true, false, PAR(3), AlphaMode_Straight)},
        {"square chosen without From File",
         "alpha.png",
         PAR(3),
         {false, AlphaMode_Straight},
         [](ImageSettingsDialog& d) { Choose(d, "comboBoxAspectRatio", 0); },
         true,
         info(L"alpha.png", false, false, PAR_Square, AlphaMode_Straight)},
        // Checking "From File" stands for the image's own square pixels.
        {"From File checked",
         "alpha.png",
         PAR(5),
         {false, AlphaMode_Straight},
         [](ImageSettingsDialog& d) { Click(d, "checkBoxFromFile"); },
         true,
         info(L"alpha.png", false, false, PAR_Square, AlphaMode_Straight)},
        {"premultiplied chosen",
         "alpha.png",
         PAR_Square,
         {false, AlphaMode_Straight},
         [](ImageSettingsDialog& d) {
             // The asset starts without an alpha override, so this click unticks From File for
             // alpha. Entry 1 then gives the premultiplied mode, and only the alpha part of the
             // record is marked as overridden.
             Click(d, "checkBoxAlphaFromFile");
             Choose(d, "comboBoxAlpha", 1);
         },
         true,
         info(L"alpha.png", false, true, PAR_Square, AlphaMode_Premultiplied)},
        // The file's own mode is what the form shows then, and what goes with the record.
        {"alpha From File checked again",
         "alpha.png",
         PAR_Square,
         {true, AlphaMode_Premultiplied},
         [](ImageSettingsDialog& d) { Click(d, "checkBoxAlphaFromFile"); },
         true,
         info(L"alpha.png", false, false, PAR_Square, AlphaMode_Straight)},
        // The alpha row is hidden, and the loaded alpha values go with the record.
        {"no alpha channel, renamed",
         "still.png",
         PAR_Square,
         {true, AlphaMode_Premultiplied},
         name("grey"),
         true,
         info(L"grey", false, true, PAR_Square, AlphaMode_Premultiplied)},
    };
    // Each case gets a new asset, and its starting values are set before Run creates the dialog,
    // so the form loads them as the state against which OK looks for a difference.
    for (const Case& c : cases) {
        const QString path = QByteArray(c.file) == "alpha.png" ? files.Path("alpha.png") : Fixture(c.file);
        const auto asset = ImageAsset::Create(path.toStdWString());
        asset->SetPixelAspectRatio(c.startAspect);
        asset->SetOverriddenAlpha(c.startAlpha);
        const auto committed = Run(asset, c.edit);
        // Fatal on purpose: if a commit were expected but missing, the code below would read an
        // empty optional. When both sides agree that nothing was committed, the case ends here.
        ASSERT_EQ(committed.has_value(), c.emits) << c.what;
        if (!committed)
            continue;
        EXPECT_EQ(committed->name, c.record.name) << c.what;
        EXPECT_EQ(committed->pixelAspectSet, c.record.pixelAspectSet) << c.what;
        EXPECT_EQ(committed->pixelAspectRatio, c.record.pixelAspectRatio) << c.what;
        EXPECT_EQ(committed->alphaOverridden, c.record.alphaOverridden) << c.what;
        EXPECT_EQ(committed->alphaMode, c.record.alphaMode) << c.what;
    }
}

TEST_F(ImageSettingsDialogTest, CancelAndEscapeCommitNothing)
{
    const auto asset = ImageAsset::Create(files.Path("alpha.png").toStdWString());
    // A real edit that OK would commit, so an empty result shows that the way of closing dropped
    // it. The second run opens on the same asset again.
    const auto rename = [](ImageSettingsDialog& dialog) {
        dialog.findChild<QLineEdit*>("lineEditName")->setText("renamed");
        dialog.findChild<QLineEdit*>("lineEditName")->editingFinished();
    };
    EXPECT_FALSE(Run(asset, rename, "toolButtonCancel").has_value());
    EXPECT_FALSE(Run(asset, rename, "escape").has_value());
}

TEST_F(ImageSettingsDialogTest, AMissingFileOffersRelinkAndAReloadRefillsTheForm)
{
    ASSERT_TRUE(QFile::copy(files.Path("alpha.png"), files.Path("moved.png")));
    const auto asset = ImageAsset::Create(files.Path("moved.png").toStdWString());
    // The asset is created while the file is there, and the file is removed before the dialog
    // opens. The first load therefore meets a path that leads nowhere, while alpha.png remains as
    // the target for the relink.
    QFile::remove(files.Path("moved.png"));
    int relinks = 0;
    Run(
        asset,
        [&](ImageSettingsDialog& dialog) {
            // The handler only counts. The test plays the part of the opener, so after the click
            // the asset is still unchanged until the lines below relink it.
            QObject::connect(&dialog, &ImageSettingsDialog::Relink, [&relinks] { ++relinks; });
            EXPECT_TRUE(dialog.findChild<QGroupBox*>("groupBoxRelink")->isVisible());
            EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBoxInvalid")->isVisible());
            dialog.findChild<QToolButton*>("toolButtonRelink")->click();
            EXPECT_EQ(relinks, 1);
            // The opener relinks, then reloads the dialog.
            asset->SetFilename(files.Path("alpha.png").toStdWString());
            // A name that differs from the file name proves that the form was refilled from the
            // asset and not from the new path.
            asset->SetName(L"relinked");
            // The refill has to happen during this call, because the checks follow at once without
            // running the event loop.
            emit dialog.Reload();
            EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBoxRelink")->isVisible());
            EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEditName")->text(), QString("relinked"));
            EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEditPath")->text(), files.Path("alpha.png"));
        },
        "toolButtonCancel");
}

TEST_F(ImageSettingsDialogTest, AFileNoReaderTakesIsShownAsInvalid)
{
    // The content is not an image although the name ends in .png. The file exists, so the relink
    // box must stay hidden and the invalid box appears instead: a missing file and an unreadable
    // one are separate states of the form.
    ASSERT_TRUE(QFile::copy(Fixture("garbage.mp4"), files.Path("broken.png")));
    const auto asset = ImageAsset::Create(files.Path("broken.png").toStdWString());
    Run(
        asset,
        [](ImageSettingsDialog& dialog) {
            EXPECT_TRUE(dialog.findChild<QGroupBox*>("groupBoxInvalid")->isVisible());
            EXPECT_EQ(dialog.findChild<QLabel*>("label_25")->text(), QString("The image could not be imported."));
            EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBoxRelink")->isVisible());
        },
        "toolButtonCancel");
}
