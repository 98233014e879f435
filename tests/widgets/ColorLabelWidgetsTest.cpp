// The colour-label combo box, menu and tool button over a real label service whose labels live
// in the test's private settings.

#include "SampleSelection.h"
#include "ShownWindow.h"
#include "support/QtTestEnvironment.h"

#include "common/ColorLabelManager.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "widgets/ColorLabelComboBox.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ColorLabelMetaTypes.h"
#include "widgets/ColorLabelToolButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// A label service that can tell how many receivers its change signal has.
class CountedService : public ColorLabelManager {
public:
    // QObject::receivers() is protected, so the count has to come from a subclass. It counts
    // connections, so a widget that connected twice to the same service would read as 2 here.
    int DirtyReceivers() const { return receivers(SIGNAL(IsDirty())); }
};

// A null pointer stands for the choice "None". QVariant also yields a null pointer when the
// argument holds some other type.
ColorLabelPtr LabelOf(const QVariant& argument) { return argument.value<ColorLabelPtr>(); }

// Removes label `index` from the service and announces the change.
void DeleteLabel(ColorLabelManager& service, std::size_t index)
{
    // The index must be below the number of labels. Labels behind the removed one move down by
    // one, so row and entry numbers checked afterwards refer to the shifted list.
    service.Labels().erase(service.Labels().begin() + std::ptrdiff_t(index));
    emit service.IsDirty();
}

// Reads one pixel inside the swatch that the row carries as its decoration. The row's data must
// hold a pixmap that is larger than 6 by 6 pixels, otherwise the pixel does not exist and the
// colour comes back invalid.
QColor SwatchColor(const QComboBox& box, int row)
{
    return box.itemData(row, Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(6, 6);
}

} // namespace

TEST(ColorLabelCombo, FollowsTheServiceWithoutAnnouncingIt)
{
    auto service = std::make_shared<CountedService>();
    ColorLabelComboBox box(nullptr);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.DisplayText(), "None");
    // With this policy Qt leaves a right click to the parent widget instead of the box.
    EXPECT_EQ(box.contextMenuPolicy(), Qt::NoContextMenu);

    // The spy is attached before the service is bound, so the single announcement counted further
    // down also proves that filling the rows announced nothing.
    QSignalSpy changed(&box, &ColorLabelComboBox::ColorLabelWasChanged);
    for (int i = 0; i < 3; ++i)
        box.SetColorLabelManager(service);
    EXPECT_EQ(service->DirtyReceivers(), 1);
    // One row for "None" and sixteen for the labels. Label n therefore sits in row n + 1, which is
    // why row 4 is compared with Labels()[3] below.
    ASSERT_EQ(box.count(), 17);
    EXPECT_EQ(box.itemText(0), "None");
    // The "None" row carries no label at all, so its user data stays an invalid variant.
    EXPECT_FALSE(box.itemData(0, Qt::UserRole).isValid());
    EXPECT_EQ(box.itemText(4), service->Labels()[3]->Name());
    EXPECT_EQ(SwatchColor(box, 4), service->Labels()[3]->Color());

    const ColorLabelPtr chosen = service->Labels()[3];
    box.setCurrentIndex(4);
    ASSERT_EQ(changed.count(), 1); // one connection however often the box was bound
    EXPECT_EQ(LabelOf(changed.takeFirst().at(0)), chosen);
    // Setting a label from code is not a choice by the user and must stay silent, here for the
    // label that is already current.
    box.SetCurrentColorLabel(chosen);
    EXPECT_EQ(changed.count(), 0);

    // The label object is changed in place, so its pointer stays the same. The refresh must pick
    // up the new name and colour in row 4 without losing the current row or announcing a change.
    chosen->SetName("Renamed");
    chosen->SetColor(QColor(1, 2, 3));
    emit service->IsDirty();
    EXPECT_EQ(box.currentIndex(), 4);
    EXPECT_EQ(box.currentText(), "Renamed");
    EXPECT_EQ(SwatchColor(box, 4), QColor(1, 2, 3));
    EXPECT_EQ(changed.count(), 0);

    // Picking "None" is a choice like any other: it is announced once, with a null label.
    box.setCurrentIndex(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(LabelOf(changed.takeFirst().at(0)), nullptr);

    // This moves the box from row 0 back to row 4, a real change of row, and still must not be
    // announced. The count of 0 at the end covers this call and the deletion together.
    box.SetCurrentColorLabel(chosen);
    // `chosen` keeps the label object alive here, so the box has to notice that the service no
    // longer lists it, not that the pointer has expired. It then has no current row, reports a
    // null label and does not slip to a neighbouring one.
    DeleteLabel(*service, 3);
    EXPECT_EQ(box.count(), 16);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.DisplayText(), "<INVALID>");
    EXPECT_EQ(box.CurrentColorLabel(), nullptr);
    EXPECT_EQ(changed.count(), 0);
}

TEST(ColorLabelCombo, RebindingDropsTheFirstService)
{
    auto first = std::make_shared<CountedService>();
    auto second = std::make_shared<CountedService>();
    ColorLabelComboBox box(nullptr);
    box.SetColorLabelManager(first);
    box.SetColorLabelManager(second);
    // Rebinding must disconnect the old service. A connection left behind would let its signal
    // refresh a box that now shows other labels.
    EXPECT_EQ(first->DirtyReceivers(), 0);
    EXPECT_EQ(second->DirtyReceivers(), 1);
    // The name is changed in the first service alone, so row 1 would differ from the second
    // service's label if the box still listened to the first.
    first->Labels()[0]->SetName("Only in the first");
    emit first->IsDirty();
    EXPECT_EQ(box.itemText(1), second->Labels()[0]->Name());

    // Labels stored by one service and read by another reach the box. The settings store needs
    // an organisation; the stored labels go again at the end.
    const QString organisation = QCoreApplication::organizationName();
    // A default constructed QSettings finds its store through the application's organisation name,
    // so this must be set before saving, loading and removing.
    QCoreApplication::setOrganizationName(QStringLiteral("ColorLabelComboTest"));
    second->Labels()[1]->SetName("Stored");
    ASSERT_TRUE(second->Save());
    auto reader = std::make_shared<ColorLabelManager>();
    // The box is bound before the labels are loaded, so row 2 can show "Stored" only if loading
    // itself makes the box refresh. Label 1 sits in row 2 because "None" takes row 0.
    box.SetColorLabelManager(reader);
    EXPECT_TRUE(reader->Load());
    EXPECT_EQ(box.itemText(2), "Stored");
    // The removal must come before the old organisation name is put back, or it would act on a
    // different store.
    QSettings().remove("Options/Labels");
    QCoreApplication::setOrganizationName(organisation);

    // Without a service the box is empty again and paints "None".
    reader.reset();
    // The second call unbinds a box that has no service any more, which must change nothing.
    box.SetColorLabelManager({});
    box.SetColorLabelManager({});
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.DisplayText(), "None");

    // Bound again, it still announces a choice once.
    box.SetColorLabelManager(second);
    // The spy starts after the bind, so it counts the choice alone. A connection doubled by
    // unbinding and binding again would show up as 2.
    QSignalSpy changed(&box, &ColorLabelComboBox::ColorLabelWasChanged);
    box.setCurrentIndex(3);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorLabelCombo, PaintsItsDisplayText)
{
    // The box paints "None" as a plain box with the single row "None" does.
    auto* box = new ColorLabelComboBox(nullptr);
    // The plain box needs a real row to show "None", while the colour-label box has no rows and
    // paints the same word from its display text.
    auto* plain = new QComboBox(nullptr);
    plain->addItem("None");
    zdtest::ShownWindow boxWindow(box, QSize(160, 24));
    // Both windows get the same size, because the images are compared pixel by pixel, and the
    // second gets its own position.
    zdtest::ShownWindow plainWindow(plain, QSize(160, 24), QPoint(200, 300));
    ASSERT_TRUE(boxWindow.Exposed() && plainWindow.Exposed());
    EXPECT_EQ(box->grab().toImage(), plain->grab().toImage());
}

namespace {

// Shows a small widget that owns the menu's actions, so that key presses sent to it run through
// Qt's shortcut handling. The menu starts without a service; each test binds one itself when it
// needs it, which lets the state before binding be checked too.
class LabelMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<CountedService>();
        owner = new QWidget;
        owner->setFocusPolicy(Qt::StrongFocus);
        menu = new ColorLabelMenu(owner);
        // The menu itself stays closed, so its shortcuts need another widget to live on. Those
        // with the context WidgetWithChildrenShortcut fire only while a widget that has the
        // action, or a child of it, has the focus.
        owner->addActions(menu->actions());
        window = std::make_unique<zdtest::ShownWindow>(owner, QSize(100, 60));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // members without checking them again.
        ASSERT_TRUE(window->Exposed());
        MakeActive();
    }

    // Qt's active window, set without waiting for the X server (other test programs on the same
    // display may take its input focus at any moment); the keys need it and the focus.
    void MakeActive()
    {
        QApplication::setActiveWindow(window->Window());
        owner->setFocus();
        ASSERT_TRUE(owner->hasFocus());
    }

    std::shared_ptr<CountedService> service;
    QWidget* owner = nullptr;
    ColorLabelMenu* menu = nullptr;
    // Members are destroyed in reverse order, so the window goes while `service` still holds its
    // reference.
    std::unique_ptr<zdtest::ShownWindow> window;
    zdtest::SampleSelection sample;
};

} // namespace

TEST_F(LabelMenu, EntriesAndShortcuts)
{
    EXPECT_EQ(menu->title(), "Label");
    EXPECT_EQ(menu->property("special-style").toString(), "color-label");
    const QList<QAction*> labels = menu->LabelActions();
    const QList<QAction*> selection = menu->SelectionActions();
    // "<MIXED>", "None" and sixteen labels. Label n is therefore entry n + 2, an offset used in
    // all the tests of this fixture.
    ASSERT_EQ(labels.size(), 18);
    ASSERT_EQ(selection.size(), 10);
    EXPECT_EQ(labels[0]->text(), "<MIXED>");
    // The "<MIXED>" entry holds the check mark when no single label applies. It is hidden and
    // disabled, so the user sees no entry checked and cannot pick it.
    EXPECT_TRUE(labels[0]->isChecked() && !labels[0]->isVisible() && !labels[0]->isEnabled());
    EXPECT_EQ(labels[1]->text(), "None");
    EXPECT_EQ(labels[1]->shortcut(), QKeySequence("0"));
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(labels[1 + i]->text(), QString("<Label %1>").arg(i));
        // Single digits reach only the first nine labels, since "0" is taken by "None". Labels 10
        // to 16 have an empty shortcut.
        EXPECT_EQ(labels[1 + i]->shortcut(), i <= 9 ? QKeySequence(QString::number(i)) : QKeySequence()) << i;
    }
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(selection[i]->shortcut(), QKeySequence(QString("Alt+%1").arg(i))) << i;
        EXPECT_EQ(selection[i]->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    }
    EXPECT_EQ(menu->SelectMatchingAction()->shortcut(), QKeySequence("Alt+M"));
    EXPECT_FALSE(menu->SelectMatchingAction()->isEnabled());

    // Binding the same service again must not add a second connection, or each change would be
    // handled twice.
    menu->SetModel(service);
    menu->SetModel(service);
    EXPECT_EQ(service->DirtyReceivers(), 1);
    // `labels` was fetched before the bind, so this also shows that the entries are updated in
    // place. The owner widget holds these same actions, and replaced ones would leave it with
    // outdated shortcuts.
    EXPECT_EQ(labels[4]->text(), service->Labels()[2]->Name());
    const QImage icon = labels[4]->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), service->Labels()[2]->Color());
    // The swatch does not fill the icon: its centre has the label's colour while the corner is
    // fully transparent.
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);

    // A name wider than 250 pixels is elided in the middle.
    service->Labels()[0]->SetName(QString(200, QChar('w')) + "end");
    emit service->IsDirty();
    // U+2026 is the ellipsis character. Finding it together with the original ending shows that
    // the cut was made before the end of the name.
    EXPECT_TRUE(labels[2]->text().contains(QChar(0x2026)));
    EXPECT_TRUE(labels[2]->text().endsWith("end"));
}

TEST_F(LabelMenu, KeysSetAndSelectByLabel)
{
    menu->SetModel(service);
    QSignalSpy changed(menu, &ColorLabelMenu::ColorLabelWasChanged);
    QSignalSpy selected(menu, &ColorLabelMenu::SelectMatchingLabels);

    MakeActive();
    // Key 3 is the third label, index 2 in the service, because the digits count from 1 and 0
    // means "None".
    QTest::keyClick(owner, Qt::Key_3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(LabelOf(changed.takeFirst().at(0)), service->Labels()[2]);
    QTest::keyClick(owner, Qt::Key_0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(LabelOf(changed.takeFirst().at(0)), nullptr);

    QTest::keyClick(owner, Qt::Key_9, Qt::AltModifier);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(LabelOf(selected.takeFirst().at(0)), service->Labels()[8]);
    // Alt+0 asks for whatever has no label, which the signal expresses as a null pointer.
    QTest::keyClick(owner, Qt::Key_0, Qt::AltModifier);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(LabelOf(selected.takeFirst().at(0)), nullptr);

    // Alt+M selects the common label only once there is one.
    QTest::keyClick(owner, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(selected.count(), 0);

    // The menu hides the selection entries while it is open.
    emit menu->aboutToShow();
    for (const QAction* action : menu->SelectionActions())
        EXPECT_FALSE(action->isVisible());
    // A hidden QAction is disabled as well, so entries left hidden after closing would end the
    // Alt+digit shortcuts.
    emit menu->aboutToHide();
    for (const QAction* action : menu->SelectionActions())
        EXPECT_TRUE(action->isVisible());
}

// Update() looks at the labels of the selected objects. One shared label checks its entry, enables
// "select matching" and gives the menu an icon; differing labels check "<MIXED>" and take both
// away. A label number counts from 0, so number 5 is Labels()[5] and entry 5 + 2 = 7.
TEST_F(LabelMenu, ChecksTheLabelTheSelectionShares)
{
    menu->SetModel(service);
    const auto& assets = sample.project->Assets();
    const auto text = sample.Layer("text");
    const auto grade = sample.Layer("grade");
    const auto camera = sample.Layer("camera");

    struct Row {
        int text, grade, camera;
        int checkedEntry; // index into LabelActions; 0 is "<MIXED>"
    };
    const Row rows[] = {
        {5, 5, 5, 7}, // three layers with label 5
        {5, 6, 5, 0}, // two labels
    };
    for (const Row& row : rows) {
        text->SetLabel(ledra::LabelNumber(row.text));
        grade->SetLabel(ledra::LabelNumber(row.grade));
        camera->SetLabel(ledra::LabelNumber(row.camera));
        // The return value tells whether there was a selection to look at, not whether its labels
        // agree, so it is true for the mixed row too.
        EXPECT_TRUE(menu->Update({text, grade, camera}, assets));
        EXPECT_TRUE(menu->LabelActions()[row.checkedEntry]->isChecked()) << row.checkedEntry;
        const bool common = row.checkedEntry != 0;
        EXPECT_EQ(menu->SelectMatchingAction()->isEnabled(), common);
        EXPECT_EQ(menu->menuAction()->icon().isNull(), !common);
    }

    // The last row left the selection mixed, with "select matching" disabled. The labels are made
    // equal again so that Alt+M has something to send.
    text->SetLabel(ledra::LabelNumber(5));
    grade->SetLabel(ledra::LabelNumber(5));
    camera->SetLabel(ledra::LabelNumber(5));
    menu->Update({text, grade, camera}, assets);
    QSignalSpy selected(menu, &ColorLabelMenu::SelectMatchingLabels);
    MakeActive();
    QTest::keyClick(owner, Qt::Key_M, Qt::AltModifier);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(LabelOf(selected.takeFirst().at(0)), service->Labels()[5]);

    // An empty selection keeps the checked entry.
    EXPECT_FALSE(menu->Update(std::set<ledra::LayerPtr>{}, assets));
    // Entry 7 is still checked from the update with label 5, since the empty selection did not
    // reset it to "<MIXED>".
    EXPECT_TRUE(menu->LabelActions()[7]->isChecked());

    // Clips use the clip lookup.
    auto clip = ledra::TextVisualObject::Create();
    clip->SetLabel(ledra::LabelNumber(1));
    EXPECT_TRUE(menu->Update(std::set<ledra::SequenceObjectPtr>{clip}));
    // Label number 1 is entry 3, after "<MIXED>" and "None" and label 0.
    EXPECT_TRUE(menu->LabelActions()[3]->isChecked());
}

TEST_F(LabelMenu, EditLabelsAsksOnlyALivingService)
{
    QAction* edit = menu->EditLabelsAction();
    edit->trigger(); // no service: nothing happens
    menu->SetModel(service);
    // The request is a signal of the service, not of the menu, so the spy listens there.
    QSignalSpy asked(service.get(), &ColorLabelManager::EditColorLabels);
    edit->trigger();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(menu->Update(std::set<ledra::LayerPtr>{}, sample.project->Assets()));
}

namespace {

// grab() runs the widget's painting on every call, so the colour always reflects the present state
// without waiting for a repaint.
QColor CentreOf(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ColorLabelButton, PaintsItsLabelOrTheFallback)
{
    auto service = std::make_shared<ColorLabelManager>();
    auto* button = new ColorLabelToolButton(nullptr);
    // This button never gets a service or a label and serves as the reference for the fallback
    // look. The fallback colour is half transparent, so the painted result depends on the
    // background and is compared with a neighbour instead of a fixed value.
    auto* bare = new ColorLabelToolButton(nullptr);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->addWidget(button);
    layout->addWidget(bare);
    zdtest::ShownWindow window(holder, QSize(120, 60));
    ASSERT_TRUE(window.Exposed());
    button->setFixedSize(40, 40);
    bare->setFixedSize(40, 40);

    EXPECT_EQ(button->toolTip(), "Label: None");
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button->Menu(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Without a service there is no menu, and a click must not open an empty popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    button->SetModel(service);
    ColorLabelMenu* menu = button->Menu();
    ASSERT_NE(menu, nullptr);
    button->SetModel(service);
    // Binding the same service again keeps the menu object, so pointers and connections to it stay
    // valid.
    EXPECT_EQ(button->Menu(), menu);
    EXPECT_EQ(button->menu(), nullptr); // attached only while shown

    ColorLabelPtr label = service->Labels()[4];
    button->SetColorLabel(label);
    EXPECT_EQ(button->toolTip(), QString("Label: %1").arg(label->Name()));
    EXPECT_TRUE(menu->LabelActions()[6]->isChecked());
    EXPECT_EQ(CentreOf(button), label->Color());

    // Deleting the label falls back at the next paint, without any call.
    label.reset();
    // The local pointer was released first, so this erase drops the last reference held by the
    // service or the test. The button can fall back only if it does not keep the label alive
    // itself.
    DeleteLabel(*service, 4);
    EXPECT_EQ(CentreOf(button), CentreOf(bare));
    // Makes the comparison above meaningful: the two equal centres are not simply the colour of
    // the first label.
    EXPECT_NE(CentreOf(bare), service->Labels()[0]->Color());

    button->SetColorLabel(nullptr);
    EXPECT_EQ(button->toolTip(), "Label: None");
    EXPECT_EQ(CentreOf(button), CentreOf(bare));
    EXPECT_EQ(ColorLabelToolButton::FallbackColor(), QColor(51, 62, 78, 128));
}

TEST(ColorLabelCombo, DamagedStoredLabelsKeepTheCurrentOnes)
{
    const QString organisation = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("ColorLabelDamageTest"));
    // The length is passed explicitly because the data begins with zero bytes. Without it
    // QByteArray would stop at the first one and store an empty value.
    QSettings().setValue("Options/Labels", QByteArray("\x00\x00\x00\x00\xff\xff", 6));

    auto service = std::make_shared<ColorLabelManager>();
    service->Labels()[2]->SetName("Kept");
    ColorLabelComboBox box(nullptr);
    box.SetColorLabelManager(service);
    // Row 3 is label 2, the one named "Kept". It is chosen before the spy is created, so this
    // choice is not counted.
    box.setCurrentIndex(3);
    QSignalSpy changed(&box, &ColorLabelComboBox::ColorLabelWasChanged);
    {
        // The inner braces limit the expected message to the call of Load().
        zdtest::ExpectQtMessage damaged("could not be read");
        EXPECT_FALSE(service->Load());
    }
    // A failed load must leave the labels in memory, the current row and its text alone, and must
    // not announce a change.
    EXPECT_EQ(box.count(), 17);
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(box.currentText(), "Kept");
    EXPECT_EQ(changed.count(), 0);

    QSettings().remove("Options/Labels");
    QCoreApplication::setOrganizationName(organisation);
}

TEST_F(LabelMenu, AToolButtonsMenuHasItsKeysOnlyWhileOpen)
{
    // The button is a child of `owner` but lives on the stack. It is destroyed when the test body
    // ends, before the fixture's window, so its parent never deletes it.
    ColorLabelToolButton button(owner);
    button.SetModel(service);
    ColorLabelMenu* own = button.Menu();
    ASSERT_TRUE(own);
    // Reads the shortcuts anew at each call, 18 + 10 + 1 of them, so the same check works before
    // opening and after closing.
    const auto keysOf = [own] {
        QList<QKeySequence> keys;
        for (QAction* action : own->LabelActions() + own->SelectionActions())
            keys.append(action->shortcut());
        keys.append(own->SelectMatchingAction()->shortcut());
        return keys;
    };
    // Qt triggers none of several actions that share an active shortcut in the same place. The
    // fixture's menu already has these keys on `owner`, so a closed button menu must not claim
    // them as well.
    for (const QKeySequence& keys : keysOf())
        EXPECT_TRUE(keys.isEmpty()) << "a closed row menu registers no keys";

    QSignalSpy changed(own, &ColorLabelMenu::ColorLabelWasChanged);
    // popup() returns at once, unlike exec(), so the test has to wait for the window before
    // reading the keys.
    own->popup(owner->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(own));
    EXPECT_EQ(own->LabelActions()[1]->shortcut(), QKeySequence("0"));
    EXPECT_EQ(own->LabelActions()[3]->shortcut(), QKeySequence("2"));
    EXPECT_EQ(own->SelectionActions()[1]->shortcut(), QKeySequence("Alt+1"));
    EXPECT_EQ(own->SelectMatchingAction()->shortcut(), QKeySequence("Alt+M"));
    own->hide();
    for (const QKeySequence& keys : keysOf())
        EXPECT_TRUE(keys.isEmpty()) << "closing takes the keys away again";
}
