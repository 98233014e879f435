// The option panels of the polygon, rounded rectangle and star tools: their forms, their keys
// taken application-wide, the reset menu, the focus order, and the messages that close them.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KespSignals.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/masks/MaskShapeWidget.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace common = kesp::ui::common;
namespace kivo = kesp::ui::kivo;

namespace {

// Fixture for one open panel at a time: a mask on the single layer, a window with a plain line
// edit, and the panel as that window's child. Panel edits write to the process-wide shape
// defaults, so these are copied before each test and put back after it.
class MaskShapePanelsTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first; BuildLayers must then run before layers[0] is touched.
        ControlFixture::SetUp();
        BuildLayers(1);
        mask = ledra::Mask::Create(layers[0]->ID(), L"Shape");
        layers[0]->Masks().PushBack(mask);
        // The mask went straight into the layer without a command, so the model is reset after it.
        model->Reset();
        // A copy by value, taken before a panel can change the shared object; TearDown assigns it
        // back.
        defaults = MaskShapeDefaults::Shared();
        window.setGeometry(100, 100, 600, 400);
        // A focus target that is neither a spin box nor inside the panel, used to show that the
        // keys work from elsewhere in the application. The window owns it.
        outside = new QLineEdit(&window);
        outside->setGeometry(10, 10, 100, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The panel may already have deleted itself on a closing message, in which case the
        // QPointer is null. It is deleted before the defaults are restored, so it cannot write to
        // them afterwards.
        if (panel)
            delete panel.data();
        MaskShapeDefaults::Shared() = defaults;
    }
    /// A panel of the class with a generator whose drag fits a 200 x 100 box.
    template <typename W, typename G>
    std::shared_ptr<G> Open()
    {
        // The generator gets its mask and drag and makes a path before the panel exists, so the
        // panel loads its editors from a generator that is already set up. The drag runs 50 units
        // from (0, 0) to (0, 50); corners[0] keeps its initial value.
        auto generator = std::make_shared<G>(proxy);
        generator->SetMask(mask);
        MaskShapeDrag drag;
        drag.inObjectSpace = 1;
        drag.pressPoint = {0, 0};
        drag.currentPoint = {0, 50};
        drag.corners[1] = {200, 0};
        drag.corners[2] = {200, 100};
        drag.corners[3] = {0, 100};
        generator->Drag() = drag;
        generator->Generate();
        // A panel that is already open is not deleted here, and the pointer to it is overwritten.
        // A test that opens several must delete the old one first, or it lives on as a child of
        // the window.
        panel = new W(&window);
        panel->SetGenerator(generator);
        panel->SetModel(model);
        panel->show();
        return generator;
    }
    // Finds an editor of the current panel by name; Open must have run, as the panel pointer is
    // used unchecked.
    kivo::IntegerEditorWidget* Editor(const char* name) { return panel->Editor(QString::fromLatin1(name)); }
    void Key(QWidget* target, int key)
    {
        // Qt's own notion of the active window: other programs on the same display cannot take it.
        QApplication::setActiveWindow(target->window());
        // Focus can arrive later than the call, hence the wait. If it fails, ASSERT_TRUE leaves
        // this helper before the click, but the calling test carries on with the failure recorded.
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 20000));
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }

    // Declared first and so destroyed last of these members; it deletes whatever children it still
    // has.
    QWidget window;
    QLineEdit* outside = nullptr;
    // Turns null by itself when the panel is deleted, whether by a test or by the panel.
    QPointer<MaskShapeWidget> panel;
    std::shared_ptr<ledra::Mask> mask;
    MaskShapeDefaults defaults;
};

// Joins the platform's own names of the keys with commas, for example "Up, Down" for Key_Up and
// Key_Down in English on Linux. Tooltips are compared with this text, not with literals that would
// hold on one platform alone.
QString Native(std::initializer_list<int> keys)
{
    QStringList texts;
    for (const int key : keys)
        texts << QKeySequence(key).toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(", "));
}

// Walks a table of editors, opening a panel whenever the row's panel number changes, and checks
// the panel's window settings once per opening and the label and editor for every row.
TEST_F(MaskShapePanelsTest, FormsAsTheyAreBuilt)
{
    // A null style means the property must be absent, not merely empty. The %1 in the tooltip is
    // filled from the keys table, and reset is the value expected right after opening.
    struct Row {
        int panel; // 0 polygon, 1 rounded rectangle, 2 star
        const char* label;
        const char* text;
        const char* editor;
        const char* style;
        int minimum, maximum, third, fourth;
        const char* suffix;
        QString tooltip;
        int reset;
    };
    // Rows of one panel stand together so that it is built once; the order of the panels
    // themselves does not matter.
    const Row rows[] = {
        {0, "labelPoints", "Points:", "widgetPoints", "property-spinbox", 3, 40, 3, 40, "", "Points (%1 Keys)", 5},
        {0, "labelRoundness", "Roundness:", "widgetRoundness", "property-spinbox", -99999, 99999, -1000, 1000, "%",
         "Roundness (%1 Keys)", 0},
        {2, "labelPoints", "Points:", "widgetPoints", nullptr, 3, 40, 3, 40, "", "Points (%1 Keys)", 5},
        {2, "labelRatio", "Ratio:", "widgetRatio", nullptr, 0, 100, 0, 100, "%", "Ratio (%1 Keys)", 50},
        {2, "labelInnerRoundness", "Inner Roundness:", "widgetInnerRoundness", "property-spinbox", -99999, 99999, -1000,
         1000, "%", "Inner Roundness (%1 Keys)", 0},
        {2, "labelOuterRoundness", "Outer Roundness:", "widgetOuterRoundness", "property-spinbox", -99999, 99999, -1000,
         1000, "%", "Outer Roundness (%1 Keys)", 0},
        {1, "labelRadius", "Corner Radius:", "widgetRadius", nullptr, 0, 100, 0, 100, " pixels", "Radius (%1 Keys)",
         25},
    };
    // Runs parallel to rows by index: rows[3], the star's ratio, takes keys[3], Home and End. A
    // row added above needs its keys added at the same place here.
    const QString keys[] = {Native({Qt::Key_Up, Qt::Key_Down}),
                            Native({Qt::Key_Left, Qt::Key_Right}),
                            Native({Qt::Key_Up, Qt::Key_Down}),
                            Native({Qt::Key_Home, Qt::Key_End}),
                            Native({Qt::Key_PageUp, Qt::Key_PageDown}),
                            Native({Qt::Key_Left, Qt::Key_Right}),
                            Native({Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})};
    const char* names[] = {"MaskPolygonShapeWidget", "MaskRoundedRectShapeWidget", "MaskStarShapeWidget"};
    // Matches no panel number, so the first row opens one.
    int open = -1;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        if (row.panel != open) {
            if (panel)
                delete panel.data();
            if (row.panel == 0)
                Open<MaskPolygonShapeWidget, MaskPolygonShapeGenerator>();
            else if (row.panel == 1)
                Open<MaskRoundedRectShapeWidget, MaskRoundedRectShapeGenerator>();
            else
                Open<MaskStarShapeWidget, MaskStarShapeGenerator>();
            open = row.panel;
            EXPECT_EQ(panel->objectName(), names[open]);
            EXPECT_EQ(panel->ContentWidget()->objectName(), names[open]);
            EXPECT_EQ(panel->ContentWidget()->property("fill-background").toString(), "panel");
            // The window system needs a compositing manager for these to show; they are set.
            EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
            EXPECT_TRUE(panel->windowFlags() & Qt::NoDropShadowWindowHint);
            EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
            // Qt keeps a window's opacity in 255 steps, and 0.9 * 255 = 229.5 falls between two of
            // them, so one step of difference is allowed.
            EXPECT_NEAR(panel->windowOpacity(), 0.9, 1.0 / 255);
            EXPECT_EQ(panel->windowModality(), Qt::NonModal);
        }
        // Looked up by object name; the assertion stops the test before a missing label would be
        // dereferenced.
        auto* label = panel->ContentWidget()->findChild<QLabel*>(row.label);
        ASSERT_TRUE(label) << row.label;
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(label->toolTip(), row.tooltip.arg(keys[i])) << row.label;
        auto* editor = Editor(row.editor);
        ASSERT_TRUE(editor) << row.editor;
        if (row.style)
            EXPECT_EQ(editor->property("special-style").toString(), row.style) << row.editor;
        else
            EXPECT_FALSE(editor->property("special-style").isValid()) << row.editor;
        int minimum = 0, maximum = 0, third = 0, fourth = 0;
        editor->GetRange(minimum, maximum, third, fourth);
        EXPECT_EQ(minimum, row.minimum) << row.editor;
        EXPECT_EQ(maximum, row.maximum) << row.editor;
        EXPECT_EQ(third, row.third) << row.editor;
        EXPECT_EQ(fourth, row.fourth) << row.editor;
        EXPECT_EQ(editor->SpinBox()->suffix(), row.suffix) << row.editor;
        // Equal minimum and maximum fix the height at 23.
        EXPECT_EQ(editor->minimumHeight(), 23);
        EXPECT_EQ(editor->maximumHeight(), 23);
        // With this policy Qt emits customContextMenuRequested, the signal the reset test sends by
        // hand.
        EXPECT_EQ(editor->contextMenuPolicy(), Qt::CustomContextMenu);
        // Holds as long as the shared defaults have their start values, one reason TearDown puts
        // them back.
        EXPECT_EQ(editor->Value(), row.reset) << row.editor << ": loaded from the generator at its start values";
    }
}

// Starts from 5 points and roundness 0. Up and Down step the points by 1, Right and Left the
// roundness by 10; each later expectation builds on the keys before it.
TEST_F(MaskShapePanelsTest, KeysStepTheEditorsOutsideSpinBoxesOnly)
{
    auto polygon = Open<MaskPolygonShapeWidget, MaskPolygonShapeGenerator>();
    Key(outside, Qt::Key_Up);
    EXPECT_EQ(polygon->Params().points, 6);
    // A polygon has one path point per corner, so the count shows that the mask itself was rebuilt
    // and not just the parameter changed.
    EXPECT_EQ(mask->Path()->Points().Count(), 6u) << "regenerated";
    Key(outside, Qt::Key_Right);
    EXPECT_EQ(polygon->Params().roundness, 10);
    Key(outside, Qt::Key_Left);
    // Two steps left from 10 pass through 0 to -10, so negative roundness is reached by key as
    // well.
    Key(outside, Qt::Key_Left);
    EXPECT_EQ(polygon->Params().roundness, -10);
    Key(outside, Qt::Key_Down);
    EXPECT_EQ(polygon->Params().points, 5);
    EXPECT_EQ(MaskShapeDefaults::Shared().polygonPoints, 5);
    EXPECT_EQ(MaskShapeDefaults::Shared().polygonRoundness, -10) << "the last-used value follows";

    // Inside a spin box Left moves the caret; the roundness stays.
    auto* spin = Editor("widgetPoints")->SpinBox();
    // The same key took the roundness down a moment ago with the focus in the line edit; now just
    // the focus differs.
    Key(spin, Qt::Key_Left);
    EXPECT_EQ(polygon->Params().roundness, -10);

    // Under a modal dialog nothing is taken.
    QDialog modal(&window);
    // Set before show(), since modality takes effect when the window is shown.
    modal.setModal(true);
    auto* inside = new QLineEdit(&modal);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    // Makes sure Qt really counts the dialog as modal; without that the next check would prove
    // nothing.
    ASSERT_TRUE(QApplication::activeModalWidget());
    // Sent directly to the field in the dialog. The points stand at 5 after the earlier Down, so a
    // taken key would make them 6.
    QTest::keyClick(inside, Qt::Key_Up);
    EXPECT_EQ(polygon->Params().points, 5);
    // Closed before the override checks, because the panel takes no keys while a modal dialog is
    // up.
    modal.close();

    // A shortcut override of a panel key is consumed.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Up, Qt::NoModifier);
    // Qt creates events as accepted. Clearing the flag first means that isAccepted() below can be
    // true only if someone accepted the event on the way.
    override.ignore();
    EXPECT_TRUE(QApplication::sendEvent(outside, &override));
    EXPECT_TRUE(override.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
    other.ignore();
    // Sent to the plain window, not to the line edit: a QLineEdit accepts the override of
    // printable keys itself, which would hide what the panel does.
    QApplication::sendEvent(&window, &other);
    EXPECT_FALSE(other.isAccepted()) << "other keys are left alone";
}

// Up and Down step the radius by 10 within the third and fourth range values; Left and Right jump
// to those two values.
TEST_F(MaskShapePanelsTest, TheRadiusKeysKeepToTheRange)
{
    auto rounded = Open<MaskRoundedRectShapeWidget, MaskRoundedRectShapeGenerator>();
    auto* radius = Editor("widgetRadius");
    // The outer range of 0 to 10000 would allow 35, so the stop at 30 can come only from the
    // fourth value.
    radius->SetRange(0, 10000, 5, 30);
    ASSERT_EQ(radius->Value(), 25);
    // 25 + 10 = 35 is cut to 30.
    Key(outside, Qt::Key_Up);
    EXPECT_EQ(rounded->Params().radius, 30) << "not 35";
    Key(outside, Qt::Key_Left);
    EXPECT_EQ(rounded->Params().radius, 5) << "the third value";
    Key(outside, Qt::Key_Right);
    EXPECT_EQ(rounded->Params().radius, 30) << "the fourth value";
    // 30 - 10 = 20 lies inside 5 to 30 and is kept as it is.
    Key(outside, Qt::Key_Down);
    EXPECT_EQ(rounded->Params().radius, 20);
}

// Moves the ratio off its default, picks Reset from the editor's context menu, and follows the
// value through the editor and the generator to the mask's points.
TEST_F(MaskShapePanelsTest, ResetSetsTheDefaultAndRegenerates)
{
    auto star = Open<MaskStarShapeWidget, MaskStarShapeGenerator>();
    auto* ratio = Editor("widgetRatio");
    ratio->SpinBox()->setValue(80);
    ASSERT_EQ(star->Params().ratio, 80);
    bool chosen = false;
    QTimer timer;
    // The menu opens while the signal below is being handled, so it has to be operated from a
    // timer. Early ticks may find no popup yet, or one without actions, and simply try again.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        // Stopped before anything else, so that a further tick cannot trigger the action twice.
        timer.stop();
        EXPECT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Reset");
        chosen = true;
        menu->actions()[0]->trigger();
        // Triggering an action from code does not close its menu; closing it lets the emit below
        // return.
        menu->close();
    });
    timer.start(20);
    // The timer must already be running here, as the next line expects the choice to have been
    // made by the time the emit returns.
    emit ratio->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(ratio->Value(), 50);
    EXPECT_EQ(star->Params().ratio, 50);
    // Inner points at half the radius of 50 again.
    const auto inner =
        boost::get<qvtl::matl::QvPoint2_32f>(mask->Path()->Points()[1]->Properties()->StaticValue("position"));
    // Point 1 is an inner corner. The outer radius of 50 times 50 % gives 25, measured from the
    // origin, where the drag was pressed; a ratio left at 80 would give 40.
    EXPECT_NEAR(std::hypot(inner.x, inner.y), 25.0f, 1e-3f);
}

// Tab from the lowest spin box goes round to the top one, and Shift+Tab goes back.
TEST_F(MaskShapePanelsTest, TabWrapsInScreenOrder)
{
    Open<MaskStarShapeWidget, MaskStarShapeGenerator>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.data()));
    auto* first = Editor("widgetPoints")->SpinBox();
    auto* last = Editor("widgetOuterRoundness")->SpinBox();
    // The panel is a window of its own, so it has to be active before one of its spin boxes can
    // hold the application's focus.
    QApplication::setActiveWindow(panel.data());
    last->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == last; }, 20000));
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == first; }, 20000))
        << "after the lowest, the first";
    // Qt reports Shift+Tab as Key_Backtab with Shift held, so both are given.
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == last; }, 20000));
}

// Sends four messages, each to a fresh panel: the two that concern this mask's existence or its
// path close it, the two near misses leave it open.
TEST_F(MaskShapePanelsTest, TheMasksRemovalOrPathKeyClosesThePanel)
{
    struct Row {
        const char* what;
        // Called after Open; the lambdas reach the panel through the fixture, so each uses the one
        // opened for its row.
        std::function<void(const ledra::Mask&)> send;
        bool closes;
    };
    // Not added to the layer: its ID is all the message needs.
    const auto other = ledra::Mask::Create(layers[0]->ID(), L"Other");
    const Row rows[] = {
        {"the mask removed",
         [&](const ledra::Mask& m) { panel->OnMessage(common::RemoveMsg(common::TypeMask, m.ID(), boost::any())); },
         true},
        {"another mask removed",
         [&](const ledra::Mask&) { panel->OnMessage(common::RemoveMsg(common::TypeMask, other->ID(), boost::any())); },
         false},
        {"a key on its path",
         [&](const ledra::Mask& m) {
             common::InsertKeyFrameMsg message;
             message.type = common::TypeMask;
             message.id = m.ID();
             message.property = "motionPath";
             panel->OnMessage(message);
         },
         true},
        {"a key on its position",
         [&](const ledra::Mask& m) {
             // Same type and ID as the row above. Only the property differs, so this row shows
             // that the panel looks at the property too.
             common::InsertKeyFrameMsg message;
             message.type = common::TypeMask;
             message.id = m.ID();
             message.property = "position";
             panel->OnMessage(message);
         },
         false},
    };
    for (const Row& row : rows) {
        auto generator = Open<MaskPolygonShapeWidget, MaskPolygonShapeGenerator>();
        row.send(*mask);
        // deleteLater() posts an event that otherwise waits for an event loop; sending it by type
        // here completes such a deletion before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closed may mean deleted or just hidden; both count.
        EXPECT_EQ(panel.isNull() || !panel->isVisible(), row.closes) << row.what;
        if (panel)
            delete panel.data();
    }
}

// One edit of the points must give exactly one render request, select the mask and leave the undo
// stack alone.
TEST_F(MaskShapePanelsTest, ARegenerationSelectsTheMaskAndAsksForARender)
{
    auto polygon = Open<MaskPolygonShapeWidget, MaskPolygonShapeGenerator>();
    // Created after Open, so that requests made while opening are not counted.
    QSignalSpy render(document->Signals().get(), &common::KespSignals::RequestRender);
    // Emptied first, so that a count of 0 later means the edit pushed nothing.
    document->CommandProcessor().UndoStack()->clear();
    Editor("widgetPoints")->SpinBox()->setValue(7);
    EXPECT_EQ(mask->Path()->Points().Count(), 7u);
    EXPECT_EQ(render.count(), 1);
    EXPECT_EQ(model->Selection().value(common::TypeMask), QList<qvtl::QvID>{mask->ID()});
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), 0) << "no undo step";
    // With the mask gone the value is kept but nothing is regenerated.
    polygon->SetMask(nullptr);
    // The fixture still holds the mask, but the generator has none: the new 9 reaches the shared
    // defaults while the render count stays at the 1 from before.
    Editor("widgetPoints")->SpinBox()->setValue(9);
    EXPECT_EQ(MaskShapeDefaults::Shared().polygonPoints, 9);
    EXPECT_EQ(render.count(), 1);
}

} // namespace
