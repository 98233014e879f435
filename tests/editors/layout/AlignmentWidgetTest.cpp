// The alignment panel on a real composite-shot model: which controls the selection enables,
// the align-to choice, and its buttons moving the layers.

#include "editors/layout/LayoutShotFixture.h"

#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "editors/layout/AlignmentWidget.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolButton>

using namespace kesp::ledra;
using namespace kesp::ui::common;

namespace {

// Drives an alignment panel on the fixture's timeline and checks it from outside, through its
// child widgets, its settings model and the undo stack. Select sends a selection message through
// the model, after which the tests read which controls are enabled and where the align-to choice
// stands. Row 2 of the settings model and the combo box hold that same choice, 0 for the selection
// and 1 for the timeline. A test that presses a button or picks an entry selects pictures first,
// since the selection decides what is enabled.
class AlignmentWidgetTest : public zdtest::LayoutShotFixture {
protected:
    void SetUp() override
    {
        LayoutShotFixture::SetUp();
        // The lower left corners land at (0, 0), (300, 100) and (600, 200), so the edges differ on
        // both axes and a move along either one shows.
        for (float x : {0.0f, 300.0f, 600.0f})
            pictures.push_back(AddPicture(100, 100, {x, x / 3, 0}));
        panel.SetModel(Timeline());
        panel.show();
    }

    // The IDs are grouped by the data type of their layer, keeping the given order within a type.
    // An empty list sends an empty selection.
    void Select(const std::vector<LayerPtr>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : layers)
            selection[DataUtilities::LayerDataType(each->Type())].append(each->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    // Looks the widget up by object name at any depth. An unknown name gives null, which the
    // callers dereference unchecked, so renaming a widget in the form breaks these tests.
    QWidget* Child(const char* name) { return panel.findChild<QWidget*>(QString::fromLatin1(name)); }
    QComboBox* AlignTo() { return panel.findChild<QComboBox*>(QStringLiteral("comboBoxAlignTo")); }
    bool SelectionEntryEnabled()
    {
        // Single entries of a combo box are enabled through their item flags, which needs the list
        // to be backed by a QStandardItemModel.
        auto* items = qobject_cast<QStandardItemModel*>(AlignTo()->model());
        return items->item(0)->flags() & Qt::ItemIsEnabled;
    }

    std::vector<LayerPtr> pictures;
    // Has no parent, so the fixture owns it. Declared last, it is destroyed before the pictures
    // and before the base fixture's members.
    AlignmentWidget panel{nullptr};
};

} // namespace

TEST_F(AlignmentWidgetTest, TheSelectionEnablesTheControls)
{
    struct Case {
        int count;
        bool align, distribute;
        int alignTo;
    };
    // One picture can be aligned only to the timeline, so the choice goes to 1. From two on it
    // goes to 0, and distributing needs three.
    for (const Case& each : {Case{1, true, false, 1}, Case{2, true, false, 0}, Case{3, true, true, 0}}) {
        SCOPED_TRACE(each.count);
        Select({pictures.begin(), pictures.begin() + each.count});
        EXPECT_EQ(Child("widgetAlignment")->isEnabled(), each.align);
        EXPECT_EQ(AlignTo()->isEnabled(), each.align);
        EXPECT_EQ(Child("widgetDistribute")->isEnabled(), each.distribute);
        EXPECT_EQ(AlignTo()->currentIndex(), each.alignTo);
    }
    // Nothing selected disables everything and keeps the choice.
    Select({});
    EXPECT_FALSE(Child("widgetAlignment")->isEnabled());
    EXPECT_FALSE(Child("widgetDistribute")->isEnabled());
    // The case of three pictures left the choice at 0, and the empty selection must not change it.
    EXPECT_EQ(panel.SettingsModel()->data(panel.SettingsModel()->index(2, 0)).toInt(), 0);
    // A camera is never listed.
    auto camera = CameraLayer::Create(L"Camera", 0, 100);
    AddLayer(camera);
    Select({camera});
    EXPECT_FALSE(Child("widgetAlignment")->isEnabled());
}

TEST_F(AlignmentWidgetTest, TheAlignToChoiceAndItsSelectionEntry)
{
    Select({pictures[0]});
    QAbstractItemModel& settings = *panel.SettingsModel();
    // Row 2 accepts a write under the edit role only, while rows 0 and 1 refuse even that: row 0
    // still reads true below.
    EXPECT_TRUE(settings.setData(settings.index(2, 0), 1, Qt::EditRole));
    EXPECT_FALSE(SelectionEntryEnabled());
    EXPECT_FALSE(settings.setData(settings.index(0, 0), false, Qt::EditRole));
    EXPECT_FALSE(settings.setData(settings.index(1, 0), false, Qt::EditRole));
    EXPECT_FALSE(settings.setData(settings.index(2, 0), 0, Qt::DisplayRole));
    EXPECT_TRUE(settings.data(settings.index(0, 0)).toBool());

    Select({pictures[0], pictures[1]});
    // A pick in the list reaches row 2.
    AlignTo()->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand.
    emit AlignTo()->activated(1);
    EXPECT_EQ(settings.data(settings.index(2, 0)).toInt(), 1);
    EXPECT_TRUE(SelectionEntryEnabled());
    AlignTo()->setCurrentIndex(0);
    emit AlignTo()->activated(0);
    EXPECT_EQ(settings.data(settings.index(2, 0)).toInt(), 0);
}

TEST_F(AlignmentWidgetTest, ALayerTurnedThreeDLeavesAndComesBackAtOnce)
{
    Select({pictures[0], pictures[1], pictures[2]});
    EXPECT_TRUE(Child("widgetDistribute")->isEnabled());
    // The message names the layer and the field but not the new value, so the dimension has to be
    // set before sending.
    auto send = [this] {
        FieldChangeMsg message;
        message.type = DataUtilities::LayerDataType(pictures[2]->Type());
        message.object = pictures[2];
        message.id = pictures[2]->ID();
        message.field = FieldLayerDimensions;
        model->Notify(message);
    };
    pictures[2]->SetDimension(LayerDimensions_3DPlane);
    send();
    // Two of the three pictures still count, one too few to distribute. No new selection is sent,
    // so the field message alone must bring the update, both here and on the way back.
    EXPECT_FALSE(Child("widgetDistribute")->isEnabled());
    pictures[2]->SetDimension(LayerDimensions_2D);
    send();
    EXPECT_TRUE(Child("widgetDistribute")->isEnabled());
}

TEST_F(AlignmentWidgetTest, FormNamesTextsAndIcons)
{
    struct Case {
        const char* name;
        const char* icon;
        const char* tip;
    };
    const Case cases[] = {
        {"toolButtonAlignHorizontalLeft", "align-left", "Align Horizontal Left"},
        {"toolButtonAlignHorizontalCenter", "align-horizontally", "Align Horizontal Center"},
        {"toolButtonAlignHorizontalRight", "align-right", "Align Horizontal Right"},
        {"toolButtonAlignVerticalTop", "align-top", "Align Vertical Top"},
        {"toolButtonAlignVerticalMiddle", "align-vertically", "Align Vertical Middle"},
        {"toolButtonAlignVerticalBottom", "align-bottom", "Align Vertical Bottom"},
        {"toolButtonDistributeTop", "distribute-top", "Distribute Top"},
        {"toolButtonDistributeVertically", "distribute-vertically", "Distribute Vertically"},
        {"toolButtonDistributeBottom", "distribute-bottom", "Distribute Bottom"},
        {"toolButtonDistributeLeft", "distribute-left", "Distribute Left"},
        {"toolButtonDistributeHorizontally", "distribute-horizontally", "Distribute Horizontally"},
        {"toolButtonDistributeRight", "distribute-right", "Distribute  Right"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto* button = panel.findChild<QToolButton*>(QString::fromLatin1(each.name));
        // Ends the test at a missing button, because the lines below dereference it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("icon-image").toString(), QString::fromLatin1(each.icon));
        // Compared character by character, spacing included, so a changed tip in the form has to
        // be changed in the table as well.
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(each.tip));
        EXPECT_TRUE(button->property("no-background").toBool());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(AlignTo()->itemText(0), QStringLiteral("Selection"));
    EXPECT_EQ(AlignTo()->itemText(1), QStringLiteral("Timeline"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("label_3"))->text(), QStringLiteral("Distribute Clips:"));
}

TEST_F(AlignmentWidgetTest, APressIsOneUndoEntry)
{
    Select({pictures[0], pictures[1], pictures[2]});
    const int before = Stack().index();
    // With three pictures selected the choice is 0, so the reference is the highest top, 200 + 100
    // = 300, and each 100 high picture ends at y = 200. Aligned to the frame they would end at
    // 440.
    QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("toolButtonAlignVerticalTop")), Qt::LeftButton);
    EXPECT_EQ(Stack().index(), before + 1);
    // Tops 100, 200, 300 all go to 300.
    for (const auto& each : pictures)
        EXPECT_NEAR(PositionOf(*each).y, 200.0f, zdtest::kPixelTolerance);
    // One undo must take back the whole press; the first picture, which moved up by 200, returns
    // to 0.
    Stack().undo();
    EXPECT_NEAR(PositionOf(*pictures[0]).y, 0.0f, zdtest::kPixelTolerance);
}
