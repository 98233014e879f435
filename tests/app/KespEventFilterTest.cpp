/*
 * Runs an application-wide event filter against live Qt widgets and checks what it changes.
 * FilterTest puts one filter on qApp around each of its tests, on top of a base fixture that
 * supplies the preferences store, and the table-driven suites derive from it. The tests steer the
 * filter through dynamic properties on message boxes, actions, labels and qApp, then read the
 * result from widget state, trigger counts or stored preferences. Modal boxes block in exec(), so
 * a zero-delay timer queued beforehand drives them from inside. The image check needs another
 * screen scale and starts this same program again as a child.
 */
#include "app/KespEventFilter.h"
#include "UserPrefTestFixture.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/SearchLineEdit.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

using kesp::ui::common::KespEventFilter;
using kesp::ui::common::KespUserPref;

namespace {

// Dynamic properties that mark a message box for the filter. The property's value is the key, in
// the "Options" group, under which the answer is stored.
const char kRemember[] = "add-messagebox-remember-choice";
const char kAutoAccept[] = "add-messagebox-auto-accept";

// The filter installed on the application for the length of a test, with a fresh
// preferences store.
class FilterTest : public zdtest::UserPrefTest {
protected:
    // The base class goes first, so its preferences set-up is complete before the filter sees its
    // first event.
    void SetUp() override
    {
        UserPrefTest::SetUp();
        qApp->installEventFilter(&m_filter);
    }
    // Undoes SetUp in reverse: the filter comes off before the base class takes down what it set
    // up, so no event reaches the filter in between.
    void TearDown() override
    {
        qApp->removeEventFilter(&m_filter);
        // An invalid QVariant removes a dynamic property. qApp outlives the test, so a drag flag
        // left behind would carry over into the tests that follow.
        qApp->setProperty("drag-in-progress", QVariant());
        UserPrefTest::TearDown();
    }

    KespEventFilter m_filter;
};

// Makes a shown window Qt's active window without waiting for the X server, whose input focus
// other test programs on the same display may take at any moment.
void ShowActive(QWidget& window)
{
    // The ASSERT_ macros return from the function they stand in, which is why this helper returns
    // void. A failure here ends the helper and marks the test as failed, but the caller's next
    // line still runs.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
}

// Builds the same Yes/No question for both marker properties; only `property` decides how the
// filter treats the box. Yes is the default button, which matters for auto-accept, where the cases
// below expect only that answer to be stored. The box has no parent, so the returned pointer is
// its sole owner.
std::unique_ptr<QMessageBox> MakeBox(const char* property)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Zavora Dazezov"),
                                             QStringLiteral("Replace the file?"), QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    box->setProperty(property, QStringLiteral("ReplaceFileChoice"));
    return box;
}

// A value already in the store and the result exec() must give for it. The stored type may differ
// from int, as it does when a number is kept as text.
struct StoredAnswer {
    const char* name;
    const char* property;
    QVariant stored;
    int answer;
};

class RememberedAnswer : public FilterTest, public ::testing::WithParamInterface<StoredAnswer> { };

TEST_P(RememberedAnswer, AnswersWithoutShowingTheBox)
{
    // The answer has to be in the store before exec(), because the filter is expected to answer
    // from it without any click.
    ASSERT_TRUE(KespUserPref::SetValue("Options", "ReplaceFileChoice", GetParam().stored));
    // An unrelated key in the same group, there to show that answering a box leaves the other
    // settings as they were.
    ASSERT_TRUE(KespUserPref::SetValue("Options", "Neighbour", 7));
    auto box = MakeBox(GetParam().property);
    bool shownOnScreen = false;
    // The timer can only fire inside the event loop that exec() runs. The flag therefore stays
    // false in two cases: the box is marked as not to be shown on screen when the timer fires, or
    // exec() has returned before the timer had its turn.
    QTimer::singleShot(0, box.get(), [&] { shownOnScreen = !box->testAttribute(Qt::WA_DontShowOnScreen); });

    EXPECT_EQ(box->exec(), GetParam().answer);
    EXPECT_FALSE(shownOnScreen);
    EXPECT_FALSE(box->isVisible());
    // Reading the answer changes nothing in the settings.
    EXPECT_EQ(KespUserPref::Value("Options", "ReplaceFileChoice"), GetParam().stored);
    EXPECT_EQ(KespUserPref::Value("Options", "Neighbour").toInt(), 7);
}

// QMessageBox::Yes is 16384, so the text "16384" converts to the same answer as the number. "yes
// please" converts to 0, which is no button at all, and the box is still expected to stay off the
// screen and return 0.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RememberedAnswer,
    ::testing::Values(StoredAnswer{"RememberedNo", kRemember, int(QMessageBox::No), int(QMessageBox::No)},
                      StoredAnswer{"RememberedAsText", kRemember, QStringLiteral("16384"), int(QMessageBox::Yes)},
                      StoredAnswer{"NotANumber", kRemember, QStringLiteral("yes please"), 0},
                      StoredAnswer{"AutoAccepted", kAutoAccept, int(QMessageBox::Yes), int(QMessageBox::Yes)}),
    [](const ::testing::TestParamInfo<StoredAnswer>& info) { return std::string(info.param.name); });

// One run of a box that does get shown: whether its check box is ticked, which button is clicked,
// and what the store must hold afterwards.
struct ClickCase {
    const char* name;
    const char* property;
    const char* checkText;
    bool tick;
    QMessageBox::StandardButton click;
    QVariant stored; // invalid: nothing stored
};

class ChoiceStorage : public FilterTest, public ::testing::WithParamInterface<ClickCase> { };

// Starts with nothing stored, so the filter has to show the box and add its check box. The texts
// are copied out inside the timer, while the box is open, and compared after exec() has returned.
TEST_P(ChoiceStorage, StoresTheClickedButtonWhenTicked)
{
    const ClickCase& c = GetParam();
    auto box = MakeBox(c.property);
    QString checkText;
    QString toolTip;
    // Queued before exec() because exec() blocks until a button is clicked. With the box as
    // context object, the call is dropped if the box goes away first.
    QTimer::singleShot(0, box.get(), [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        ASSERT_NE(box->checkBox(), nullptr);
        checkText = box->checkBox()->text();
        toolTip = box->checkBox()->toolTip();
        box->checkBox()->setChecked(c.tick);
        box->button(c.click)->click();
    });

    EXPECT_EQ(box->exec(), int(c.click));
    EXPECT_EQ(checkText, QString::fromUtf8(c.checkText));
    EXPECT_EQ(toolTip, QStringLiteral("This setting can be reset in the Options dialog"));
    // With nothing stored, Value() is expected to give an invalid QVariant, which equals the
    // QVariant() in the rows that must not store.
    EXPECT_EQ(KespUserPref::Value("Options", "ReplaceFileChoice"), c.stored);
}

const char kRememberText[] = "Remember my choice and do not show this again";
const char kAutoText[] = "Do not show this again";

// Both modes store only when ticked, but auto-accept also requires the default button. Ticking and
// clicking No stores No in the remember row, and nothing in the auto-accept row.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ChoiceStorage,
    ::testing::Values(
        ClickCase{"RememberAnyButton", kRemember, kRememberText, true, QMessageBox::No, int(QMessageBox::No)},
        ClickCase{"NotTicked", kRemember, kRememberText, false, QMessageBox::Yes, QVariant()},
        ClickCase{"AutoAcceptDefault", kAutoAccept, kAutoText, true, QMessageBox::Yes, int(QMessageBox::Yes)},
        ClickCase{"AutoAcceptOtherButton", kAutoAccept, kAutoText, true, QMessageBox::No, QVariant()}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(FilterTest, BoxWithoutAKeyIsLeftAlone)
{
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Plain"), QMessageBox::Ok);
    // The marker property is set but carries no key, so there is nowhere to store an answer and no
    // check box may be added.
    box.setProperty(kRemember, QString());
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(box.checkBox(), nullptr);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(box.exec(), int(QMessageBox::Ok));
}

struct IconCase {
    const char* name;
    QMessageBox::Icon icon;
    const char* image; // null: no icon
};

class MessageBoxIcon : public FilterTest, public ::testing::WithParamInterface<IconCase> { };

// Compares pixels with the image from the program's resources, so a platform style's own icon
// would fail.
TEST_P(MessageBoxIcon, IsTheProgramsOwnImage)
{
    QMessageBox box(GetParam().icon, QString(), QStringLiteral("Saved."), QMessageBox::Ok);
    // Delivers the polish event without showing the box, so the icon can be checked with no window
    // on screen.
    box.ensurePolished();
    if (!GetParam().image) {
        EXPECT_TRUE(box.iconPixmap().isNull());
        return;
    }
    const QImage expected(QString::fromLatin1(GetParam().image));
    // Guards the comparison below: if the resource were not found, a null image would be compared
    // instead of the wanted icon.
    ASSERT_FALSE(expected.isNull());
    // QImage treats images of different formats as unequal, and the trip through a pixmap may
    // change the format, so both sides are converted to one. Premultiplying also clears the colour
    // of fully transparent pixels, which then cannot cause a difference nobody could see.
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    EXPECT_EQ(box.iconPixmap().toImage().convertToFormat(format), expected.convertToFormat(format));
}

INSTANTIATE_TEST_SUITE_P(
    Icons, MessageBoxIcon,
    ::testing::Values(IconCase{"Information", QMessageBox::Information, ":/images/images/dialog-information.png"},
                      IconCase{"Warning", QMessageBox::Warning, ":/images/images/dialog-warning.png"},
                      IconCase{"Critical", QMessageBox::Critical, ":/images/images/dialog-critical.png"},
                      IconCase{"Question", QMessageBox::Question, ":/images/images/dialog-question.png"},
                      IconCase{"None", QMessageBox::NoIcon, nullptr}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// A window with one widget of each kind that can take the focus, and two application
// shortcuts: F7 and Up.
class ShortcutWindow : public QWidget {
public:
    // The member initialisers below have already created the widgets and actions when this body
    // runs. Adding the widgets to the layout makes them children of this window, which then
    // deletes them.
    ShortcutWindow()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(lineEdit), static_cast<QWidget*>(spinBox),
                           static_cast<QWidget*>(search), static_cast<QWidget*>(combo), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        button->setFocusPolicy(Qt::StrongFocus);
        for (auto [action, key] : {std::pair{f7, Qt::Key_F7}, std::pair{up, Qt::Key_Up}}) {
            action->setShortcut(QKeySequence(key));
            // An application-wide shortcut can fire whichever widget has the focus, so the focus
            // widget alone does not rule it out.
            action->setShortcutContext(Qt::ApplicationShortcut);
            addAction(action);
        }
    }

    QLineEdit* lineEdit = new QLineEdit;
    QSpinBox* spinBox = new QSpinBox;
    kesp::ui::kivo::SearchLineEdit* search = new kesp::ui::kivo::SearchLineEdit;
    QComboBox* combo = new QComboBox;
    QPushButton* button = new QPushButton(QStringLiteral("Go"));
    QAction* f7 = new QAction(this);
    QAction* up = new QAction(this);
};

// The name starts with the kind of the focus widget.
struct TypingCase {
    const char* name;
    Qt::Key key;
    bool fires;
};

class TypingShortcuts : public FilterTest, public ::testing::WithParamInterface<TypingCase> { };

// Picks the widget by the start of the case name: "SpinBoxF7" gives the spin box. A name that
// matches none of the prefixes falls through to the button, so a misspelt prefix silently tests
// the button.
QWidget* FocusTarget(ShortcutWindow& window, const char* name)
{
    const std::string n(name);
    if (n.rfind("LineEdit", 0) == 0)
        return window.lineEdit;
    if (n.rfind("SpinBox", 0) == 0)
        return window.spinBox;
    if (n.rfind("Search", 0) == 0)
        return window.search;
    if (n.rfind("ComboBox", 0) == 0)
        return window.combo;
    return window.button;
}

TEST_P(TypingShortcuts, NoApplicationShortcutWhileTyping)
{
    ShortcutWindow window;
    ShowActive(window);
    QWidget* target = FocusTarget(window, GetParam().name);
    target->setFocus();
    // Without the focus on the target, a case that expects no trigger could pass for the wrong
    // reason.
    ASSERT_EQ(QApplication::focusWidget(), target);

    // F7 cases count the F7 action; cases with any other key count the Up action.
    QAction* action = GetParam().key == Qt::Key_F7 ? window.f7 : window.up;
    int fired = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    QTest::keyClick(target, GetParam().key);
    EXPECT_EQ(fired, GetParam().fires ? 1 : 0);
}

// The search field differs from the plain line edit: it lets F7 through and holds back Up. The
// button takes no typing, so both shortcuts fire there, which shows that the filter does not block
// them everywhere.
INSTANTIATE_TEST_SUITE_P(
    Focus, TypingShortcuts,
    ::testing::Values(TypingCase{"LineEditF7", Qt::Key_F7, false}, TypingCase{"LineEditUp", Qt::Key_Up, false},
                      TypingCase{"SpinBoxF7", Qt::Key_F7, false}, TypingCase{"SearchF7", Qt::Key_F7, true},
                      TypingCase{"SearchUp", Qt::Key_Up, false}, TypingCase{"SearchDown", Qt::Key_Down, false},
                      TypingCase{"ComboBoxF7", Qt::Key_F7, false}, TypingCase{"ButtonF7", Qt::Key_F7, true},
                      TypingCase{"ButtonUp", Qt::Key_Up, true}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(FilterTest, NoShortcutDuringADrag)
{
    ShortcutWindow window;
    ShowActive(window);
    window.button->setFocus();
    int fired = 0;
    QObject::connect(window.f7, &QAction::triggered, [&] { ++fired; });

    // The flag lives on the application object, so it holds for every window. The second key
    // press, with the flag false, is the control: the same key on the same widget now fires once.
    qApp->setProperty("drag-in-progress", true);
    QTest::keyClick(window.button, Qt::Key_F7);
    EXPECT_EQ(fired, 0);
    qApp->setProperty("drag-in-progress", false);
    QTest::keyClick(window.button, Qt::Key_F7);
    EXPECT_EQ(fired, 1);
}

TEST_F(FilterTest, OnlyMarkedShortcutsFireWhileAButtonIsHeld)
{
    ShortcutWindow window;
    auto* marked = new QAction(&window);
    // Set before addAction(), so the property is already there when the window is told about its
    // new action.
    marked->setProperty("trigger-on-mouse-down", true);
    marked->setShortcut(QKeySequence(Qt::Key_F8));
    marked->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(marked);
    ShowActive(window);
    window.button->setFocus();
    int plain = 0;
    int onMouseDown = 0;
    QObject::connect(window.f7, &QAction::triggered, [&] { ++plain; });
    QObject::connect(marked, &QAction::triggered, [&] { ++onMouseDown; });

    const QPoint inside = window.button->mapTo(&window, window.button->rect().center());
    // The press goes to the window handle and so takes the route of window system input; hence the
    // position in window coordinates. The assertion after it confirms that the application counts
    // the button as held, without which the two key presses would prove nothing.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_EQ(QApplication::mouseButtons(), Qt::LeftButton);
    QTest::keyClick(window.button, Qt::Key_F7);
    QTest::keyClick(window.button, Qt::Key_F8);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(onMouseDown, 1);

    // With the button released the unmarked shortcut fires again, so the earlier zero came from
    // the held button.
    QTest::keyClick(window.button, Qt::Key_F7);
    EXPECT_EQ(plain, 1);
    // Removed from the window, the action no longer counts as marked.
    window.removeAction(marked);
    window.addAction(marked);
}

TEST_F(FilterTest, ClickOnALinkedLabelTogglesItsCheckBox)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Loop playback"));
    auto* check = new QCheckBox;
    // Sits in the same window without a link, to show that only the linked check box reacts.
    auto* other = new QCheckBox;
    layout->addWidget(label);
    layout->addWidget(check);
    layout->addWidget(other);
    // The QPointer turns null when the check box is deleted, while the property itself stays on
    // the label. The last click of this test relies on that.
    label->setProperty("link-label-to-checkbox", QVariant::fromValue(QPointer<QCheckBox>(check)));
    ShowActive(window);

    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(check->hasFocus());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());

    // A check box that has gone is skipped.
    delete check;
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(other->isChecked());
}

// An item that counts the presses it receives.
class PressedItem : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int presses = 0;
    Qt::MouseButton lastButton = Qt::NoButton;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        ++presses;
        lastButton = e->button();
        // The base class does the selecting, and it selects on a left press only. Without this
        // call the selection check could not succeed.
        QGraphicsRectItem::mousePressEvent(e);
    }
};

// A right press on a selectable item is expected to arrive as a left press, which selects it. Over
// an item that cannot be selected, the press must not arrive at all.
TEST_F(FilterTest, RightPressSelectsASelectableItemAndIsSwallowedOverOthers)
{
    QGraphicsScene scene(0, 0, 200, 100);
    auto* selectable = new PressedItem(0, 0, 50, 50);
    selectable->setFlag(QGraphicsItem::ItemIsSelectable);
    auto* fixed = new PressedItem(100, 0, 50, 50);
    scene.addItem(selectable);
    scene.addItem(fixed);
    QGraphicsView view(&scene);
    // Together with a view larger than the 200 by 100 scene, this keeps both items visible without
    // scrolling. The points (25, 25) and (125, 25) are the centres of the two 50 by 50 items.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(260, 160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, view.mapFromScene(QPointF(25, 25)));
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, view.mapFromScene(QPointF(25, 25)));
    EXPECT_EQ(selectable->presses, 1);
    EXPECT_EQ(selectable->lastButton, Qt::LeftButton);
    EXPECT_TRUE(selectable->isSelected());

    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, view.mapFromScene(QPointF(125, 25)));
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, view.mapFromScene(QPointF(125, 25)));
    EXPECT_EQ(fixed->presses, 0);
}

TEST_F(FilterTest, PolishGivesComboBoxesAnElidingListAndSpinBoxesNoInputMethod)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    auto* spin = new QSpinBox;
    layout->addWidget(combo);
    layout->addWidget(spin);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Delivers the waiting polish requests of all widgets now, instead of depending on when the
    // event loop would reach them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);

    // The cast would also accept a subclass of QListView, so the class name is compared as well.
    auto* list = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(list, nullptr);
    // A plain list, not the combo box's own kind of view.
    EXPECT_STREQ(list->metaObject()->className(), "QListView");
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(list->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(list->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_FALSE(spin->testAttribute(Qt::WA_InputMethodEnabled));
}

// The "@2x" swap needs a screen of another pixel ratio, so it runs in a child started with a
// scale factor; the child reports the label's image as "LABEL: <ratio> <width>".
const char kLabelChildFolder[] = "ZD_LABEL_CHILD_FOLDER";

// Not a check in itself but the child's half of HighResolutionLabel. The DISABLED_ prefix keeps it
// out of normal runs, and without the folder variable it skips itself even when disabled tests are
// run.
TEST(LabelChild, DISABLED_ShowLabel)
{
    const QString folder = qEnvironmentVariable(kLabelChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP();
    KespEventFilter filter;
    qApp->installEventFilter(&filter);
    const QString path = QDir(folder).filePath(QStringLiteral("badge.png"));
    QLabel label;
    label.setPixmap(QPixmap(path));
    // The filter gets the path of the normal image; it has to find the "@2x" file beside it by
    // itself.
    label.setProperty("pixmap-path", path);
    label.show();
    if (!QTest::qWaitForWindowExposed(&label))
        std::cout << "LABEL: not shown" << std::endl;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    std::cout << "LABEL: " << label.pixmap(Qt::ReturnByValue).devicePixelRatio() << " "
              << label.pixmap(Qt::ReturnByValue).width() << std::endl;
    label.hide();
    qApp->removeEventFilter(&filter);
}

struct ScaleCase {
    const char* name;
    const char* scale;
    QByteArray expected;
};

class HighResolutionLabel : public ::testing::TestWithParam<ScaleCase> { };

// The two images differ in width, 16 against 32, so the width the child prints tells which one the
// label ended up with.
TEST_P(HighResolutionLabel, UsesTheDoubleSizeImageOnlyAtRatioTwo)
{
    zdtest::TempFolder folder;
    QImage normal(16, 16, QImage::Format_ARGB32);
    normal.fill(Qt::red);
    QImage doubled(32, 32, QImage::Format_ARGB32);
    doubled.fill(Qt::blue);
    ASSERT_TRUE(normal.save(folder.Path("badge.png")));
    ASSERT_TRUE(doubled.save(folder.Path("badge@2x.png")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLabelChildFolder, folder.Path());
    // Qt reads the scale factor while the application starts, so it cannot be changed for the
    // running process and has to go in through the child's environment.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), GetParam().scale);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LabelChild.DISABLED_ShowLabel")});
    // Waits up to 60 seconds. It also fails when the child could not be started.
    ASSERT_TRUE(child.waitForFinished(60000));
    QByteArray answer;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // "LABEL: " is 7 characters long, so "LABEL: 2 32" leaves "2 32". The other lines, such as
        // the test framework's own output, are passed over. If no line matches, the answer stays
        // empty and the comparison fails, with the child's error output as the message.
        if (line.startsWith("LABEL: "))
            answer = line.mid(7).trimmed();
    }
    EXPECT_EQ(answer, GetParam().expected) << child.readAllStandardError().toStdString();
}

// At a ratio of 1.5 the normal image must stay, so the larger one is not a general choice for
// every ratio above one.
INSTANTIATE_TEST_SUITE_P(Scales, HighResolutionLabel,
                         ::testing::Values(ScaleCase{"RatioOne", "1", "1 16"}, ScaleCase{"RatioTwo", "2", "2 32"},
                                           ScaleCase{"RatioOneAndAHalf", "1.5", "1 16"}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

} // namespace
