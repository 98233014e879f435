// The view responder of a real panel: bursts of model messages become one render request, the
// filters that skip renders, the key the text panel leaves for the viewer, and bad payloads.

#include "ViewFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/ViewResponder.h"

#include <QKeyEvent>

#include <boost/any.hpp>

using namespace kesp::ui::viewer;
using kesp::ledra::PropertyManager;

namespace {

// Drives the responder of a shown panel with property and field messages posted on the model, or
// with the document's hub signal, and counts the RequestRender signals that come out. A test
// creates its QSignalSpy before posting and reads it through Requests(), because requests are
// emitted from the event loop and not during the post. A spy keeps its total, so a second reading
// includes the first. SetUp waits for the panel's own renders, which would otherwise be counted
// with those of the test.
class ViewResponderTest : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ShowPanel();
        responder = panel->Responder();
        ASSERT_TRUE(responder);
        // Let the renders of the showing settle first.
        QTest::qWait(20);
        // The event loop has run by now, so requests from showing the panel have been handed on,
        // and this waits for the work they started.
        renderManager->Thread()->Wait();
    }

    void PostProperty(const char* name)
    {
        kesp::ui::common::PropertyChangeMsg message;
        message.type = 1500;
        message.id = layer->ID();
        message.object = std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer);
        message.property = name;
        model->Notify(message);
    }

    void PostField(int field, const qvtl::QvID& id, const boost::any& value = boost::any(), int type = 1404)
    {
        kesp::ui::common::FieldChangeMsg message;
        message.type = type;
        message.id = id;
        message.object = value;
        message.field = field;
        model->Notify(message);
    }

    /// The render requests after the event loop has run once.
    int Requests(QSignalSpy& spy)
    {
        QTest::qWait(10);
        return spy.count();
    }

    std::shared_ptr<ViewResponder> responder;
};

} // namespace

TEST_F(ViewResponderTest, PropertyFlagsDecideBetweenRepaintAndRender)
{
    struct Case {
        int flags;
        int messages;
        int requests;
        bool dirty;
    };
    const Case cases[] = {
        {PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender, 10, 1, true},
        {PropertyManager::Flag_AffectsOutput, 10, 0, true}, // controls only
        {PropertyManager::Flag_RequestRender, 3, 1, false}, // render only
        {0, 5, 0, false},
    };
    for (const Case& c : cases) {
        layer->Properties()->SetFlags("opacity", c.flags | PropertyManager::Flag_CanAnimate);
        // Reactions to the flag change run here, before the dirty mark is cleared and the spy
        // exists, so the case measures its messages alone.
        QTest::qWait(10);
        proxy->SetDirty(false);
        QSignalSpy requests(responder.get(), &ViewResponder::RequestRender);
        for (int i = 0; i < c.messages; ++i)
            PostProperty("opacity");
        EXPECT_EQ(Requests(requests), c.requests) << c.flags;
        if (!c.dirty) {
            EXPECT_FALSE(proxy->IsDirty()) << c.flags;
        }
    }
}

TEST_F(ViewResponderTest, ARepeatedPlayheadFieldOnTheSameFrameDoesNothing)
{
    QSignalSpy requests(responder.get(), &ViewResponder::RequestRender);
    PostField(1203, shot->ID());
    EXPECT_EQ(Requests(requests), 1);
    PostField(1203, shot->ID());
    // The total is still 1, so the second post added nothing: the playhead has not moved since the
    // first.
    EXPECT_EQ(Requests(requests), 1) << "the frame already shown";
    std::static_pointer_cast<kesp::ui::common::TimelineModel>(model)->SetPlayheadFrame(5, false);
    QTest::qWait(10);
    // Moving the playhead may cause requests of its own; they are counted first, so the next post
    // is measured as an increase of one.
    const int before = requests.count();
    PostField(1203, shot->ID());
    EXPECT_EQ(Requests(requests), before + 1) << "another frame renders";
}

TEST_F(ViewResponderTest, AnActiveViewChangeRepaintsWithoutRendering)
{
    QSignalSpy requests(responder.get(), &ViewResponder::RequestRender);
    // boost::any keeps the exact static type, so the proxy is cast to its base pointer first; a
    // derived pointer would not any_cast to it.
    PostField(1710, project->ID(), boost::any(std::static_pointer_cast<TimelineProxy>(proxy)), 2204);
    EXPECT_EQ(Requests(requests), 0);
    // One request here shows that the spy works and that the zero above was a real result.
    PostField(1709, shot->ID());
    EXPECT_EQ(Requests(requests), 1);
}

TEST_F(ViewResponderTest, HubRequestsAreCoalescedIntoOneRender)
{
    QSignalSpy requests(responder.get(), &ViewResponder::RequestRender);
    for (int i = 0; i < 5; ++i)
        emit document->Signals()->RequestRender();
    // Signals and a field change that renders on its own arrive by two routes before the event
    // loop runs, and still merge into one request.
    PostField(1709, shot->ID());
    EXPECT_EQ(Requests(requests), 1);
}

TEST_F(ViewResponderTest, RequestsReachTheRenderThreadAndItsFrameRepaintsTheView)
{
    QSignalSpy completed(renderManager.get(), &RenderManager::RenderCompleted);
    emit document->Signals()->RequestRender();
    ASSERT_TRUE(completed.wait(20000));
    const int frames = view->FrameCount();
    QTRY_VERIFY(view->FrameCount() > frames);
    view->update();
    const QImage frame = Frame();
    EXPECT_TRUE(Near(Pixel(frame, WidgetPointOf(960, 540)), Qt::red));
}

TEST_F(ViewResponderTest, AKeyStoredByTheTextPanelReachesTheActiveView)
{
    auto timeline = std::static_pointer_cast<kesp::ui::common::TimelineModel>(model);
    timeline->KeyEvent() = QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // The message carries an empty value, so the key must already be in the timeline model when it
    // is posted.
    PostField(1800, shot->ID(), boost::any(), 2206);
    EXPECT_EQ(view->TypedText(), "b");
}

TEST_F(ViewResponderTest, EditingViewerFieldsOfTheWrongTypeRaise)
{
    PostField(9100, shot->ID(), boost::any(1001));
    EXPECT_EQ(proxy->EditingViewerMode(), 1001);
    PostField(9100, shot->ID(), boost::any(1000));
    EXPECT_EQ(proxy->EditingViewerMode(), 1000);
    kesp::ui::common::FieldChangeMsg wrong;
    wrong.type = 1404;
    wrong.id = shot->ID();
    wrong.field = 9100;
    // any_cast compares types and converts nothing, so the text "1001" raises where the int 1001
    // was accepted.
    wrong.object = QString("1001");
    EXPECT_THROW(responder->OnFieldChange(wrong), boost::bad_any_cast);
    wrong.field = 9101;
    EXPECT_THROW(responder->OnFieldChange(wrong), boost::bad_any_cast);
}
