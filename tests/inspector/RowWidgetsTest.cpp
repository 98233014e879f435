// The widgets of a row's name cell: the base row widget's parts and hooks, and the title widget's
// keyframe toggle, empty key mark and published mark, also at a doubled display scale.

#include "common/rows/TreeItem.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/InLineEdit.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/PropertyTreeWidget.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;

namespace {

// Builds the item each test hangs a widget on. Name and key stay the same and the id is freshly
// generated, so rows differ only in flags. The caller gets the owning pointer: a test that passes
// the result straight to a widget gives up its own reference when that statement ends.
std::shared_ptr<TreeItem> PropertyRow(int flags)
{
    return TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QStringLiteral("Opacity"), "opacity", {}, flags);
}

class RowWidgets : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the images under ":/images" are registered before a
    // title widget loads its icons and marks, and repeated calls in one process have to work.
    void SetUp() override { kesp::ui::InitResources(); }
};

} // namespace

TEST_F(RowWidgets, PartsChooseTheLeftWidget)
{
    // Parts act as bits: 1 asks for the label and 2 for the name edit. When both are set the edit
    // wins, so 3 gives the same row as 2 and the label is not created beside it.
    struct Case {
        int parts;
        bool nameEdit;
        bool label;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{3, true, false}}) {
        SCOPED_TRACE(c.parts);
        auto item = PropertyRow(3);
        PropertyTreeWidget row(item, c.parts);
        EXPECT_EQ(row.Item(), item);
        // Equal minimum and maximum pin the row height, so a layout can't stretch or squeeze it.
        EXPECT_EQ(row.minimumHeight(), 23);
        EXPECT_EQ(row.maximumHeight(), 23);
        EXPECT_EQ(row.Layout()->contentsMargins(), QMargins(3, 0, 0, 0));
        EXPECT_EQ(row.Layout()->spacing(), 0);
        EXPECT_EQ(row.NameEdit() != nullptr, c.nameEdit);
        EXPECT_EQ(row.Label() != nullptr, c.label);
        // A part that was not asked for leaves no layout item behind; with parts 0 the layout is
        // empty.
        EXPECT_EQ(row.Layout()->count(), c.nameEdit || c.label ? 1 : 0);
        if (c.nameEdit) {
            // The base row does not copy the item's name into the edit. It shows this placeholder
            // although the item is called "Opacity", while the label variant shows the name.
            EXPECT_EQ(row.NameEdit()->text(), QStringLiteral("<No Data>"));
            EXPECT_EQ(row.NameEdit()->objectName(), QStringLiteral("LineEditName"));
            EXPECT_EQ(row.NameEdit()->property("special-style").toString(), QStringLiteral("property-object-edit"));
            EXPECT_TRUE(row.NameEdit()->isReadOnly());
        }
        if (c.label) {
            EXPECT_EQ(row.Label()->text(), QStringLiteral("Opacity"));
            EXPECT_EQ(row.Label()->objectName(), QStringLiteral("LabelTitle"));
            EXPECT_EQ(row.Label()->property("special-style").toString(), QStringLiteral("property-tree-label"));
        }
    }
}

// The row must not own its item: the tree may drop an item while its widget still exists, and the
// widget then has to report null and survive further updates.
TEST_F(RowWidgets, BaseHooksChangeNothingAndTheRowIsNotKeptAlive)
{
    auto item = PropertyRow(3);
    std::weak_ptr<TreeItem> weak = item;
    PropertyTreeWidget row(item, PropertyTreeWidget::PartLabel);
    // The base versions of the three update hooks are callable without effect, so a derived row
    // overrides just the ones it needs.
    row.UpdateAll();
    row.UpdateField(3001);
    row.UpdateProperty("opacity");
    EXPECT_EQ(row.Label()->text(), QStringLiteral("Opacity"));
    // This was the test's only strong reference. If the row held another, the weak pointer would
    // not expire; since it does not, Item() has to turn into null rather than dangle.
    item.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(row.Item(), nullptr);
    // An update that arrives after the item is gone must do nothing.
    row.UpdateAll();
}

// The steps share one edit and build on each other: the text accepted in one step is the starting
// text of the next, so they can't be reordered freely.
TEST(InLineEdit, EditsInPlaceOnlyWhenAsked)
{
    kesp::ui::kivo::InLineEdit edit(QStringLiteral("Layer 1"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Layer 1")) << "read-only until editing starts";

    // Both spies start after the ignored key press and stay connected, so their counts add up over
    // the later edits.
    QSignalSpy accepted(&edit, &kesp::ui::kivo::InLineEdit::TextAccepted);
    QSignalSpy finished(&edit, &QLineEdit::editingFinished);
    // Entering the editing state must make typing replace the old text: the next round accepts
    // "Fog", not "Layer 1Fog".
    edit.SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    QTest::keyClicks(&edit, QStringLiteral("Fog"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), QStringLiteral("Layer 1"));
    EXPECT_EQ(accepted.count(), 0);

    edit.SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    QTest::keyClicks(&edit, QStringLiteral("Fog"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(edit.IsEditing());
    EXPECT_EQ(edit.text(), QStringLiteral("Fog"));
    // Stops the test if nothing was accepted, since the next line reads the first recorded signal.
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted[0][0].toString(), QStringLiteral("Fog"));
    // The spy also covered the cancelled edit, so a total of one means that Escape did not report
    // a finished edit.
    EXPECT_EQ(finished.count(), 1) << "Return finishes the editing as in a plain line edit";

    // While editing, a refreshed name is what Escape brings back; outside, it is shown.
    edit.SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    QTest::keyClicks(&edit, QStringLiteral("Mist"));
    edit.SetEditableText(QStringLiteral("Haze"));
    EXPECT_EQ(edit.text(), QStringLiteral("Mist")) << "the typed text stays";
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), QStringLiteral("Haze"));
    // The suffix is stored apart from the text. text() stays "Fog" without it, so code that reads
    // the name does not pick up the suffix.
    edit.SetSuffix(QStringLiteral("[Deprecated]"));
    edit.SetEditableText(QStringLiteral("Fog"));
    EXPECT_EQ(edit.text(), QStringLiteral("Fog"));
    EXPECT_EQ(edit.Suffix(), QStringLiteral("[Deprecated]"));
    edit.Revert();
    EXPECT_EQ(edit.text(), QStringLiteral("Fog")) << "nothing to revert outside editing";
}

namespace {

// The widgets of the layout in order: "button", "void", "spacing N", "label", "published",
// "stretch".
std::vector<std::string> LayoutOf(const PropertyTreeTitleWidget& title)
{
    std::vector<std::string> parts;
    QHBoxLayout* layout = title.Layout();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Widgets are recognised by address. The pointer is not null here, so an accessor that
        // returns null for a part the row lacks can't match by accident.
        if (QWidget* widget = item->widget()) {
            if (widget == title.KeyFrameButton())
                parts.push_back("button");
            else if (widget == title.KeyFrameVoidLabel())
                parts.push_back("void");
            else if (widget == title.Label())
                parts.push_back("label");
            else if (widget == title.PublishedLabel())
                parts.push_back("published");
            else
                parts.push_back("other");
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            // A fixed spacing and a stretch are both spacer items; they differ in the width hint.
            // A spacing of 6 reports 6, while a stretch reports 0.
            parts.push_back(spacer->sizeHint().width() > 0 ? "spacing " + std::to_string(spacer->sizeHint().width())
                                                           : "stretch");
        }
    }
    return parts;
}

} // namespace

TEST_F(RowWidgets, TitleLayoutFollowsTheItemFlags)
{
    // Bit 0x004 chooses the toggle button; without it the empty key mark and a spacing of 6 take
    // its place. Bit 0x800 adds the published mark after the label. The stretch comes last in each
    // case and keeps the parts to the left.
    struct Case {
        int flags;
        std::vector<std::string> layout;
    };
    const std::vector<Case> cases{
        {0x004 | 0x800, {"button", "label", "published", "stretch"}},
        {0x800, {"void", "spacing 6", "label", "published", "stretch"}},
        {0x004, {"button", "label", "stretch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        PropertyTreeTitleWidget title(PropertyRow(c.flags | 3));
        EXPECT_EQ(LayoutOf(title), c.layout);
        EXPECT_EQ(title.Layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        // Absent parts are null, hence the checks. They can't hide a missing part, because the
        // layout comparison above already fails in that case.
        if (QLabel* mark = title.KeyFrameVoidLabel()) {
            EXPECT_TRUE(mark->property("icon-only").toBool());
            // The by-value overload returns a pixmap object, which is null when the label has
            // none.
            EXPECT_FALSE(mark->pixmap(Qt::ReturnByValue).isNull());
            EXPECT_EQ(mark->contentsMargins(), QMargins(3, 0, 0, 0));
        }
        if (QLabel* published = title.PublishedLabel()) {
            EXPECT_EQ(published->toolTip(), QStringLiteral("Property is published"));
            EXPECT_FALSE(published->pixmap(Qt::ReturnByValue).isNull());
        }
        if (QToolButton* button = title.KeyFrameButton()) {
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        }
    }
}

TEST_F(RowWidgets, KeyFrameStateSetsCheckIconAndPublishedMark)
{
    // These are held by reference because the cache keys compared below identify the shared icons
    // themselves, not just equal drawings.
    const QIcon& empty = PropertyTreeTitleWidget::EmptyKeyIcon();
    const QIcon& full = PropertyTreeTitleWidget::FullKeyIcon();
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(full.isNull());
    const QSize size(14, 14);
    // Image equality also depends on the pixel format, so the file's image is converted to the
    // format the icon produced before comparing. The On state selects the checked drawing.
    EXPECT_EQ(empty.pixmap(size, QIcon::Normal, QIcon::On).toImage(),
              QImage(QStringLiteral(":/images/images/key-frame-empty-checked.png"))
                  .convertToFormat(empty.pixmap(size, QIcon::Normal, QIcon::On).toImage().format()));
    EXPECT_EQ(full.pixmap(size, QIcon::Normal, QIcon::On).toImage(),
              QImage(QStringLiteral(":/images/images/key-frame-full-checked.png"))
                  .convertToFormat(full.pixmap(size, QIcon::Normal, QIcon::On).toImage().format()));

    PropertyTreeTitleWidget title(PropertyRow(0x004 | 0x800 | 3));
    QWidget* published = title.PublishedLabel();
    QToolButton* button = title.KeyFrameButton();
    // isVisible() is true only while the whole parent chain is shown, so the title must be on
    // screen before the published mark is tested.
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    EXPECT_TRUE(published->isVisible()) << "shown until a state without bit 4";

    // Bit 1 checks the button, bit 2 asks for the full icon and bit 4 shows the published mark.
    // The full icon needs bit 1 as well: 3 gives checked and full, while 2 alone stays unchecked
    // and empty. The published mark is independent, so 4 shows it on an unchecked button, and the
    // following 0 proves that it is hidden again.
    struct Case {
        unsigned state;
        bool checked;
        bool fullIcon;
        bool published;
    };
    for (const Case& c : {Case{1, true, false, false}, Case{3, true, true, false}, Case{2, false, false, false},
                          Case{7, true, true, true}, Case{4, false, false, true}, Case{0, false, false, false}}) {
        SCOPED_TRACE(c.state);
        title.SetKeyFrameState(c.state);
        EXPECT_EQ(button->isChecked(), c.checked);
        // QIcon has no equality operator; the cache key tells whether the button uses the very
        // same icon.
        EXPECT_EQ(button->icon().cacheKey(), (c.fullIcon ? full : empty).cacheKey());
        EXPECT_EQ(published->isVisible(), c.published);
    }

    // A row without 0x004 has no toggle, so setting a state must cope with the missing button and
    // still update the mark. This title is never shown, so the mark's own hidden flag is tested
    // instead of its visibility.
    PropertyTreeTitleWidget unanimated(PropertyRow(0x800 | 3));
    unanimated.SetKeyFrameState(7);
    EXPECT_FALSE(unanimated.PublishedLabel()->isHidden());
    unanimated.SetKeyFrameState(1);
    EXPECT_TRUE(unanimated.PublishedLabel()->isHidden());
}

TEST_F(RowWidgets, ClickingTheToggleSelectsTheRowFirst)
{
    PropertyTreeTitleWidget title(PropertyRow(0x004 | 3));
    // Starts checked, so the first click reports false and the second true. The slots are
    // connected later and record clicks only.
    title.SetKeyFrameState(1);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    std::vector<std::string> order;
    std::vector<bool> animated;
    // Both slots write to one list, which preserves the relative order of the two signals. A
    // receiver of the animation change can thus rely on the row being selected already.
    QObject::connect(&title, &PropertyTreeWidget::SelectItem, [&] { order.push_back("select"); });
    QObject::connect(&title, &PropertyTreeTitleWidget::SetPropertyIsAnimated, [&](bool on) {
        order.push_back("animated");
        animated.push_back(on);
    });
    QTest::mouseClick(title.KeyFrameButton(), Qt::LeftButton);
    QTest::mouseClick(title.KeyFrameButton(), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::string>{"select", "animated", "select", "animated"}));
    EXPECT_EQ(animated, (std::vector<bool>{false, true}));
}

// Not a check of its own but the child half of the scale test below, which starts this binary
// again and reads the printed line. The DISABLED_ prefix keeps it out of ordinary runs.
TEST(RowWidgetsChild, DISABLED_PrintTitlePixmaps)
{
    // Someone may run the disabled tests by hand; without the parent's variable there is nobody to
    // read the output.
    if (qEnvironmentVariable("ZD_TITLE_CHILD").isEmpty())
        GTEST_SKIP();
    // A plain TEST has no fixture to do this.
    kesp::ui::InitResources();
    PropertyTreeTitleWidget title(PropertyRow(0x800 | 3));
    const QPixmap mark = title.KeyFrameVoidLabel()->pixmap(Qt::ReturnByValue);
    const QPixmap published = title.PublishedLabel()->pixmap(Qt::ReturnByValue);
    // Widths are in device pixels: at ratio 2 a width of 28 still covers 14 logical pixels.
    std::cout << "TITLE: " << mark.devicePixelRatio() << " " << mark.width() << " " << published.devicePixelRatio()
              << " " << published.width() << std::endl;
}

// Qt reads the scale factor when the application starts, so it can't be changed inside the running
// test; each scale needs a new process.
TEST(RowWidgetsScale, DoubleScaleUsesTheDoubleSizeDrawings)
{
    struct Case {
        const char* scale;
        QByteArray expected;
    };
    for (const Case& c : {Case{"1", "1 14 1 14"}, Case{"2", "2 28 2 28"}}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZD_TITLE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=RowWidgetsChild.DISABLED_PrintTitlePixmaps")});
        // Allows the child a minute, in milliseconds.
        ASSERT_TRUE(child.waitForFinished(60000));
        QByteArray answer;
        // The test framework prints its own lines around the answer. The prefix picks out the
        // right one, and mid(7) cuts off its seven characters. If the child skipped or crashed
        // earlier, the answer stays empty and the comparison fails.
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("TITLE: "))
                answer = line.mid(7).trimmed();
        }
        EXPECT_EQ(answer, c.expected) << "scale " << c.scale;
    }
}
