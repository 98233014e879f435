/*
 * Sends real and synthetic Qt events through an EventFilter installed on the whole application and
 * checks what it asks of the document's signal hub. Presses inside a panel should request
 * activation, a shown file dialog should set a flag on the document, and files dragged over one
 * particular screen should request the media panel. The fixture owns the document and the filter,
 * and the tests listen on the hub to count requests. The application object outlives the tests, so
 * whatever is registered on it must be taken off again.
 */
#include "app/EventFilter.h"
#include "common/Message.h"
#include "common/ModelObserverAdaptor.h"
#include "common/SignalSlotController.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "shell/PanelTypes.h"
#include "shell/TypedPanel.h"
#include "shell/WindowSystemModel.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kesp::ui::EventFilter;
using kesp::ui::TypedPanel;
using kesp::ui::WindowSystemModel;
using namespace kesp::ui::common;

namespace {

// Null if the running application is not a KespApplication; the tests count on the test program
// having created one.
KespApplication* App() { return qobject_cast<KespApplication*>(QCoreApplication::instance()); }

// A document with its layout hub, and the filter installed on the application.
class DocumentFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = std::make_shared<KespDocument>();
        m_document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        m_filter = std::make_unique<EventFilter>(m_document);
        // Installed on the application, the filter sees events for all widgets of this thread, so
        // the tests need not attach it to their own windows.
        qApp->installEventFilter(m_filter.get());
    }
    void TearDown() override
    {
        qApp->removeEventFilter(m_filter.get());
        // The drag test registers a window that is local to its body, so the registration must not
        // last into the next test.
        App()->SetMainWindow(nullptr);
    }

    // Dereferences the document, so it may not be called once a test has reset m_document.
    SignalSlotController* Hub() const { return m_document->SignalSlotController().get(); }

    std::shared_ptr<KespDocument> m_document;
    std::unique_ptr<EventFilter> m_filter;
};

TEST_F(DocumentFilterTest, PressInsideAPanelAsksOnceForItsActivation)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new TypedPanel(*kesp::ui::FindPanelType(PanelTypeHistory), qvtl::QvID::Null(), &window);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* inner = new QWidget;
    auto* deeper = new QPushButton(QStringLiteral("Undo"));
    // The button sits two levels below the panel, with a plain widget between them, so the panel
    // can only be found by going up through the parents.
    panelLayout->addWidget(inner);
    (new QVBoxLayout(inner))->addWidget(deeper);
    auto* outside = new QPushButton(QStringLiteral("Outside"));
    layout->addWidget(panel);
    layout->addWidget(outside);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The panel belongs to no screen here; activation must work without one.
    EXPECT_EQ(panel->Screen(), nullptr);

    std::vector<kesp::ui::AbstractPanel*> asked;
    // The signal is overloaded, so the panel version has to be picked explicitly.
    QObject::connect(Hub(), qOverload<kesp::ui::AbstractPanel*>(&SignalSlotController::SignalSetPanelActive),
                     [&](kesp::ui::AbstractPanel* p) { asked.push_back(p); });
    // A press outside the panel comes first, to show that the count does not rise for just any
    // click in the window.
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 0u);

    QTest::mouseClick(deeper, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], panel);
    EXPECT_TRUE(panel->IsActivationRequested());

    // Still pending: nothing more.
    QTest::mouseClick(inner, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1u);

    // Delivered and active: nothing either.
    panel->SetActivationRequested(false);
    // The pending flag was cleared the line before, so from here only the active state can hold
    // back a request.
    panel->SetActive(true);
    QTest::mouseClick(deeper, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1u);

    // Another panel became active: the next press asks again.
    panel->SetActive(false);
    // The right button is used on purpose: a request does not depend on which button was pressed.
    QTest::mouseClick(deeper, Qt::RightButton);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DocumentFilterTest, PressInAMenuOverAPanelAsksNothing)
{
    auto* panel = new TypedPanel(*kesp::ui::FindPanelType(PanelTypeText), qvtl::QvID::Null(), nullptr);
    std::unique_ptr<QWidget> owner(panel);
    // The menu is a child of the panel but also a popup window of its own. A search through the
    // parents that did not stop at the window would reach the panel and ask for its activation.
    QMenu menu(panel);
    menu.addAction(QStringLiteral("Bold"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    int asked = 0;
    QObject::connect(Hub(), qOverload<kesp::ui::AbstractPanel*>(&SignalSlotController::SignalSetPanelActive),
                     [&] { ++asked; });
    // The event is delivered to the menu itself, whatever lies under that position on the desktop.
    QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(panel->IsActivationRequested());
    QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    menu.hide();
}

TEST_F(DocumentFilterTest, FileDialogSetsTheDocumentFlagWhileShown)
{
    QFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::tempPath());
    // With Qt's own dialog, showing and hiding go through ordinary widget events that an
    // application filter can see.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_FALSE(m_document->FileDialogOpen());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(m_document->FileDialogOpen());
    dialog.hide();
    EXPECT_FALSE(m_document->FileDialogOpen());
}

// The main window observes the window-system model, as the editor's does.
class ObservingWindow : public QWidget, public ModelObserverAdaptor<WindowSystemModel> {
public:
    // Only the attached model matters here, so its messages are ignored.
    void OnMessage(const Message&) override { }
};

// One drag: the screen that is current, whether the data holds a file URL or plain text, and how
// many panel requests must follow.
struct DragCase {
    const char* name;
    int screen;
    bool urls;
    int requests;
};

class FileDrag : public DocumentFilterTest, public ::testing::WithParamInterface<DragCase> { };

TEST_P(FileDrag, FilesOverTheEffectsScreenBringTheMediaPanelForward)
{
    const auto model = WindowSystemModel::Create(m_document);
    model->SetCurrentScreen(GetParam().screen);
    ObservingWindow window;
    window.SetModel(model);
    App()->SetMainWindow(&window);
    QWidget target;
    target.setAcceptDrops(true);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    std::vector<PanelType> current;
    QObject::connect(Hub(), &SignalSlotController::SignalSetCurrentPanel,
                     [&](PanelType type) { current.push_back(type); });
    QMimeData data;
    if (GetParam().urls)
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mov"))});
    else
        data.setText(QStringLiteral("clip.mov"));
    // The event only points to the mime data, so data has to stay alive until the event has been
    // sent.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent runs the application's filters before it returns, so the requests can be counted
    // straight away.
    QApplication::sendEvent(&target, &enter);

    // A fatal check, because the element is read by index below.
    ASSERT_EQ(int(current.size()), GetParam().requests);
    if (GetParam().requests) {
        EXPECT_EQ(current[0], PanelTypeMedia);
    }
}

// The rows vary one condition at a time: with URLs over the effects screen a request follows,
// while text on that screen or URLs over the home screen give none. The name becomes part of the
// test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Drags, FileDrag,
                         ::testing::Values(DragCase{"UrlsOverEffects", WindowSystemModel::ScreenDazezov, true, 1},
                                           DragCase{"TextOverEffects", WindowSystemModel::ScreenDazezov, false, 0},
                                           DragCase{"UrlsOverHome", WindowSystemModel::ScreenHome, true, 0}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentFilterTest, DocumentGoneIsSkipped)
{
    QWidget window;
    auto* panel = new TypedPanel(*kesp::ui::FindPanelType(PanelTypeLayer), qvtl::QvID::Null(), &window);
    (new QVBoxLayout(&window))->addWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The filter stays installed while the fixture's document is released, and the click must pass
    // without a request.
    m_document.reset();
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_FALSE(panel->IsActivationRequested());
}

} // namespace
