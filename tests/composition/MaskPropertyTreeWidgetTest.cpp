// The mask row of a composite shot's property tree: its controls, and edits that reach every
// selected mask as one undo step, colours previewed while the dialog is open.

#include "composition/tools/ToolsShotFixture.h"

#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Drives one mask's row widget against a shot with at least two masks and checks both the stored
// mask properties and the undo stack. The row is built for masks[0], so masks[1] shows whether an
// edit spread through the selection. Tests either operate the row's child controls or call its
// edit methods directly, then compare mask state with the number and text of the recorded steps.
// The stack is emptied during set-up, so those counts start from zero.
class MaskPropertyTreeWidgetTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        ToolsShotFixture::SetUp();
        row =
            std::make_unique<MaskPropertyTreeWidget>(model, model->Rows().FindByID(masks[0]->ID()), masks[0], nullptr);
        // Filling the controls comes before the clear, so anything recorded up to here is dropped
        // and a count of 1 in a test means that test's own edit.
        row->UpdateAll();
        Stack().clear();
    }

    void SelectMasks() { Select({{TypeMask, {masks[0]->ID(), masks[1]->ID()}}}); }

    // Reads the stored property rather than the button's check state, so a button that toggles
    // without writing to the mask is caught. boost::get throws if the property holds something
    // other than a bool.
    static bool Inverted(const std::shared_ptr<ledra::Mask>& mask)
    {
        return boost::get<bool>(mask->Properties()->StaticValue("inverted"));
    }

    std::unique_ptr<MaskPropertyTreeWidget> row;
};

TEST_F(MaskPropertyTreeWidgetTest, ShowsItsControlsInOneLine)
{
    QHBoxLayout* layout = row->Layout();
    ASSERT_EQ(layout->count(), 6);
    EXPECT_EQ(layout->itemAt(0)->widget(), row->VisibleBox());
    EXPECT_EQ(layout->itemAt(1)->widget(), row->NameEdit());
    EXPECT_EQ(layout->itemAt(2)->widget(), row->ColorSwatch());
    // An ASSERT, because spacerItem() is null for a layout item that holds a widget and the next
    // line dereferences it.
    ASSERT_TRUE(layout->itemAt(3)->spacerItem());
    EXPECT_EQ(layout->itemAt(3)->spacerItem()->sizeHint().width(), 5);
    EXPECT_EQ(layout->itemAt(4)->widget(), row->InvertButton());
    EXPECT_EQ(layout->itemAt(5)->widget(), row->BlendCombo());
    EXPECT_EQ(row->ColorSwatch()->minimumSize(), QSize(16, 16));
    EXPECT_EQ(row->ColorSwatch()->maximumSize(), QSize(16, 16));
    EXPECT_EQ(row->ColorSwatch()->DialogOptions(), 2);
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it. The name field is left out because it has to take keyboard focus for typing.
    for (QWidget* widget : {static_cast<QWidget*>(row->VisibleBox()), static_cast<QWidget*>(row->ColorSwatch()),
                            static_cast<QWidget*>(row->InvertButton()), static_cast<QWidget*>(row->BlendCombo())})
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(row->InvertButton()->property("special-style").toString(), QStringLiteral("mask-invert"));
    EXPECT_EQ(row->InvertButton()->arrowType(), Qt::LeftArrow);
    EXPECT_EQ(row->InvertButton()->toolTip(), QStringLiteral("Invert Mask"));
    EXPECT_TRUE(row->InvertButton()->isCheckable());
    EXPECT_EQ(row->BlendCombo()->property("special-style").toString(), QStringLiteral("property-combo"));
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Mask 1"));
    EXPECT_TRUE(row->VisibleBox()->isChecked());
}

TEST_F(MaskPropertyTreeWidgetTest, BlendEntriesStoreTheirModes)
{
    struct Case {
        const char* text;
        int stored;
    };
    // A combo box reports a change only when its index differs, so each case picks another entry
    // than the one before: with 6 stored by Darken, None passes only if 0 is really written.
    for (const Case& each : {Case{"Replace", 1}, Case{"Darken", 6}, Case{"None", 0}}) {
        SCOPED_TRACE(each.text);
        const int index = row->BlendCombo()->findText(QString::fromLatin1(each.text));
        ASSERT_GE(index, 0);
        row->BlendCombo()->setCurrentIndex(index);
        EXPECT_EQ(boost::get<int>(masks[0]->Properties()->StaticValue("blendMode")), each.stored);
    }
    // The opposite direction: 4 is written past the combo box, which has to pick it up through
    // UpdateProperty and show Intersect.
    masks[0]->Properties()->SetStaticValue("blendMode", ledra::PropertyValue(4));
    row->UpdateProperty("blendMode");
    EXPECT_EQ(row->BlendCombo()->currentText(), QStringLiteral("Intersect"));
}

TEST_F(MaskPropertyTreeWidgetTest, VisibilityReachesTheOtherSelectedMasksOnlyFromASelectedRow)
{
    // Not selected: only the row's mask.
    row->VisibleBox()->click();
    EXPECT_FALSE(masks[0]->IsVisible());
    EXPECT_TRUE(masks[1]->IsVisible());
    Stack().undo();
    EXPECT_TRUE(masks[0]->IsVisible());
    Stack().clear();
    row->UpdateAll(); // as the tree's delegate does when the row's data changes

    SelectMasks();
    row->VisibleBox()->click();
    EXPECT_FALSE(masks[0]->IsVisible());
    EXPECT_FALSE(masks[1]->IsVisible());
    // Both masks share this single step, so the one undo below has to bring both back.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Mask(s) Visible"));
    Stack().undo();
    EXPECT_TRUE(masks[0]->IsVisible());
    EXPECT_TRUE(masks[1]->IsVisible());

    // The value the row's mask already has changes nothing, even where others differ.
    Stack().clear();
    // Hidden directly on the mask, which records no step. masks[0] is still visible, so asking for
    // true matches the row's own mask and masks[1] stays hidden although it is selected. The clear
    // above matters because count() still includes a step that was undone.
    masks[1]->SetVisible(false);
    row->SetMasksVisible(true);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_FALSE(masks[1]->IsVisible());
}

TEST_F(MaskPropertyTreeWidgetTest, InversionIsOneStepForEverySelectedMask)
{
    SelectMasks();
    // click() toggles the button without mouse events, so the row need not be shown here.
    row->InvertButton()->click();
    EXPECT_TRUE(Inverted(masks[0]));
    EXPECT_TRUE(Inverted(masks[1]));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Mask(s) Inverted"));
}

TEST_F(MaskPropertyTreeWidgetTest, TriedColoursArePreviewedAndTheChosenOneStoredOpaque)
{
    SelectMasks();
    row->PreviewMasksColor(QColor::fromRgbF(0.0, 0.5, 1.0, 0.3));
    EXPECT_TRUE(masks[0]->IsPreviewingColor());
    EXPECT_TRUE(masks[1]->IsPreviewingColor());
    // QColor keeps channels as 16-bit integers, so 1.0 comes back exactly while 0.5 would return
    // as about 0.500008 and fail this comparison.
    EXPECT_FLOAT_EQ(masks[0]->OutlineColor().B(false), 1.0f);
    EXPECT_EQ(Stack().count(), 0);

    row->SetMasksColor(QColor::fromRgbF(0.0, 0.5, 1.0, 0.3));
    EXPECT_FALSE(masks[0]->IsPreviewingColor());
    EXPECT_FALSE(masks[1]->IsPreviewingColor());
    for (const auto& mask : masks) {
        EXPECT_FLOAT_EQ(mask->Color().B(false), 1.0f);
        // The colour went in with an alpha of 0.3 and is stored with 1.0: only the colour channels
        // of the choice are kept.
        EXPECT_FLOAT_EQ(mask->Color().A(), 1.0f);
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Mask(s) Color"));
}

TEST_F(MaskPropertyTreeWidgetTest, ACancelledColourDialogEndsThePreviewWithoutAStep)
{
    row->resize(300, 20);
    row->show();
    const ledra::KespColor before = masks[0]->Color();
    // Cancelling has to come first: it expects an empty stack and the initial colour, and the
    // accepted pass leaves one step and a blue mask behind.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool previewed = false;
        QTimer poll;
        // The click below returns only after the dialog has closed, so the dialog is driven from
        // this timer, which fires inside the dialog's event loop and tries again every 20 ms until
        // the window is exposed.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QColorDialog*>(widget);
                    dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
                    dialog->setCurrentColor(QColor(0, 0, 255));
                    // Read before the dialog is closed, since either way of closing it ends the
                    // preview.
                    previewed = masks[0]->IsPreviewingColor();
                    accept ? dialog->accept() : dialog->reject();
                }
        });
        poll.start(20);
        QTest::mouseClick(row->ColorSwatch(), Qt::LeftButton, {}, QPoint(8, 8));
        poll.stop();
        EXPECT_TRUE(previewed);
        EXPECT_FALSE(masks[0]->IsPreviewingColor());
        if (accept) {
            EXPECT_EQ(Stack().count(), 1);
            EXPECT_FLOAT_EQ(masks[0]->Color().B(false), 1.0f);
        } else {
            EXPECT_EQ(Stack().count(), 0);
            EXPECT_TRUE(masks[0]->Color() == before);
        }
    }
}

TEST_F(MaskPropertyTreeWidgetTest, RenamingToTheSameNamePushesNothing)
{
    row->NameEdit()->setText(QStringLiteral("Mask 1"));
    // setText() only changes the field, so the commit is called by hand; the mask's name is
    // compared there and an equal one is dropped.
    row->RenameMask();
    EXPECT_EQ(Stack().count(), 0);
    row->NameEdit()->setText(QStringLiteral("Outline"));
    row->RenameMask();
    EXPECT_EQ(masks[0]->Name(), L"Outline");
    EXPECT_EQ(masks[1]->Name(), L"Mask 2");
    EXPECT_EQ(Stack().count(), 1);
}

} // namespace
