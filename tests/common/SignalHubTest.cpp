/*
 * Pins down two signal hubs, KespSignals and SignalSlotController: which signals they declare, in
 * which order, and how arguments arrive over direct, queued and by-name connections. A test
 * connects receivers, emits, and compares what they recorded with what was sent. Change messages
 * take a path of their own: a model's Notify() goes through the hub of its document to the other
 * receivers, which get the address of the message and not a copy. The receivers with Q_OBJECT are
 * defined among the tests, so the generated moc code has to be included at the end.
 */
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>

#include <memory>
#include <vector>

using namespace kesp::ui::common;
using qvtl::QvID;

namespace {

/// A shared pointer of the declared type whose object the hubs never look at.
template <class T>
std::shared_ptr<T> StandIn(const std::shared_ptr<int>& owner)
{
    // The aliasing constructor shares the count of `owner` and stores its address as a T*. No T is
    // created or deleted, so the pointer serves for comparing and must not be dereferenced.
    // Pointers made from one owner hold the same address, whatever their type.
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

// Starting at methodOffset() skips what the base class contributes. moc lists a signal with a
// default argument twice, once in full and once without that argument, so the result can hold the
// same name several times.
std::vector<QByteArray> OwnMethodNames(const QMetaObject& meta)
{
    std::vector<QByteArray> names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        names.push_back(meta.method(i).name());
    return names;
}

/// Receives change messages by reference, as a model does.
class MessageReceiver : public QObject {
    Q_OBJECT

public:
    // Addresses and not copies, so a test can tell whether the very object sent has arrived. An
    // entry must not be dereferenced once its message is gone.
    std::vector<const Message*> received;

public slots:
    // The type is written out in full because moc keeps the spelling, and the lookups ask for
    // "OnBroadcast(kesp::ui::common::Message)". The const reference drops out when Qt normalises
    // the signature.
    void OnBroadcast(const kesp::ui::common::Message& msg) { received.push_back(&msg); }
};

/// A model that notes the change messages of other models it hears.
class HearingModel : public CommonModel {
public:
    explicit HearingModel(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelMediaBin, document)
    {
    }

    std::vector<const Message*> heard;

protected:
    // Reached without any connect call in the tests: being built on a document is enough for a
    // model to hear the changes of others there.
    void OnBroadcastMessage(const Message& message) override { heard.push_back(&message); }
};

} // namespace

namespace kesp::ui::common {

/// Receives panel pointers through the meta-object, as the effects screen does with the
/// complete panel class; the signatures name the panel type as the controller does.
class PanelRequestReceiver : public QObject {
    Q_OBJECT

public:
    // Both slots append to this one list, so it also records the order in which they ran.
    std::vector<std::pair<int, AbstractPanel*>> received;

public slots:
    // This request carries no index, so -1 fills its place.
    void OnSetPanelActive(AbstractPanel* panel) { received.emplace_back(-1, panel); }
    // The spelling `AbstractPanel*` has to match the signal's, as the lookup compares text. The
    // short name resolves because the class sits inside kesp::ui::common, from where the enclosing
    // kesp::ui is searched too.
    void OnInsertPanel(int index, qvtl::QvID, AbstractPanel* panel) { received.emplace_back(index, panel); }
};

} // namespace kesp::ui::common

namespace {

// Connects by signature text, which has to be in Qt's normalised form, without needless spaces or
// const references. The ASSERT_ macros return from this helper only, so after a failed connection
// the calling test still goes on.
void ConnectByName(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    // An unknown signature gives index -1 and from that an invalid QMetaMethod, which the checks
    // below report together with the signature that was not found.
    const QMetaMethod signalMethod = sender->metaObject()->method(sender->metaObject()->indexOfSignal(signal));
    const QMetaMethod slotMethod = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    ASSERT_TRUE(signalMethod.isValid()) << signal;
    ASSERT_TRUE(slotMethod.isValid()) << slot;
    ASSERT_TRUE(QObject::connect(sender, signalMethod, receiver, slotMethod));
}

} // namespace

TEST(SignalHubTest, ApplicationHubDeclaresItsSignalsInOrder)
{
    const QMetaObject& meta = KespSignals::staticMetaObject;
    // InsertEffectOnTimeline is one signal with an optional target, and moc lists the shorter form
    // right after the full one, hence two entries in a row. A signal added, removed or moved in
    // the hub has to be changed here as well.
    const std::vector<QByteArray> expected = {"RequestRender",
                                              "RenderControls",
                                              "RenderCompleted",
                                              "AudioWaveformStyleChanged",
                                              "RenderQualityChanged",
                                              "DownsampleResolutionChanged",
                                              "InsertTrimmerAsset",
                                              "OverlayTrimmerAsset",
                                              "InsertEffectOnTimeline",
                                              "InsertEffectOnTimeline",
                                              "PresetInserted",
                                              "TrimSequenceObjectStart",
                                              "TrimSequenceObjectEnd",
                                              "CreateNewProject",
                                              "OpenProject",
                                              "ChangeScreen",
                                              "ScreenChanged",
                                              "WillSetNewProject",
                                              "ActiveViewChanged",
                                              "SetTextEditToolMode",
                                              "FontCacheReloaded",
                                              "SetHardwareVideoDecodingEnabled",
                                              "SetHardwareVideoEncodingEnabled",
                                              "WillDeleteMediaFiles",
                                              "RequestRestart",
                                              "ShowOptionsDialog",
                                              "RevealAssets",
                                              "RequestTimelineAutoCache",
                                              "RequestTimelineManualCache",
                                              "AudioRecordingStateChanged",
                                              "OverlayAudioRecording",
                                              "PluginListChanged",
                                              "InsertMediaAsset",
                                              "InsertCompShot",
                                              "RevealInstance",
                                              "BroadcastMessage"};
    EXPECT_EQ(OwnMethodNames(meta), expected);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        SCOPED_TRACE(method.methodSignature().toStdString());
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal);
        // BroadcastMessage is the one private signal, so code outside the hub cannot simply emit
        // it; the tests below reach it through its QMetaMethod or through a model.
        EXPECT_EQ(method.access(), method.name() == "BroadcastMessage" ? QMetaMethod::Private : QMetaMethod::Public);
    }
    // propertyCount() includes inherited properties, so being equal to the offset means that the
    // hub adds none.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
}

TEST(SignalHubTest, LayoutHubDeclaresItsSignalsInOrder)
{
    const QMetaObject& meta = SignalSlotController::staticMetaObject;
    // Repeated names are overloads or shorter forms of a signal with a default argument.
    // SignalOpenComposition is one signal with an optional time, while SignalSetPanelActive takes
    // a panel type in one form and a panel pointer in another.
    const std::vector<QByteArray> expected = {"SignalExternalDragComplete",
                                              "SignalSetPanelActive",
                                              "SignalSetPanelActive",
                                              "SignalSetPanelActive",
                                              "SignalSetCurrentPanel",
                                              "SignalOpenComposition",
                                              "SignalOpenComposition",
                                              "SignalRemovePanel",
                                              "SignalInsertPanel",
                                              "SignalCreateNewContainer",
                                              "SignalMoveContainer",
                                              "SignalOpenPanelFromType",
                                              "SignalClosePanel",
                                              "SignalCloseCompositionPanel",
                                              "SignalUndockPanel",
                                              "SignalUndockContainer",
                                              "SignalWindowDocked",
                                              "SignalWindowClosed",
                                              "SignalSetControlPanelActiveItem",
                                              "SignalTextEditingModeChanged",
                                              "SignalTextEditingBegin",
                                              "SignalTextEditingEnd",
                                              "SignalTextEditingPause",
                                              "SignalTextEditingResume",
                                              "SignalRefreshViewerTools"};
    EXPECT_EQ(OwnMethodNames(meta), expected);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        EXPECT_EQ(meta.method(i).methodType(), QMetaMethod::Signal);
    // moc keeps type names as written, so the lookup says int32_t and not int. The parameter names
    // tell the two QvID arguments apart, which the compiler would let a caller swap.
    const QMetaMethod named = meta.method(meta.indexOfSignal("SignalMoveContainer(qvtl::QvID,int32_t,qvtl::QvID)"));
    EXPECT_EQ(named.parameterNames(), (QList<QByteArray>{"droppedContainerId", "zone", "movingContainerId"}));
}

TEST(SignalHubTest, HubsHaveNoParent)
{
    // The constructors set no parent, so no QObject tree deletes a hub; its lifetime is up to
    // whoever creates it.
    KespSignals hub;
    SignalSlotController controller;
    EXPECT_EQ(hub.parent(), nullptr);
    EXPECT_EQ(controller.parent(), nullptr);
}

TEST(SignalHubTest, DirectReceiversGetTheArgumentsAtOnce)
{
    // A functor connected without a receiver object is called directly in the emitting thread, so
    // each result can be checked right after its emit.
    KespSignals hub;
    auto owner = std::make_shared<int>(0);
    const auto plugin = StandIn<kesp::ledra::AbstractPlugin>(owner);
    const auto clip = StandIn<kesp::ledra::AbstractSequenceObject>(owner);
    const auto asset = StandIn<kesp::ledra::AbstractAsset>(owner);
    const QvID target;

    std::vector<QvID> targets;
    // The connection names the full form. An emit without a target fills in QvID::Null(), so this
    // single connection hears both calls below.
    QObject::connect(&hub, qOverload<kesp::ledra::PluginPtr, QvID>(&KespSignals::InsertEffectOnTimeline),
                     [&](kesp::ledra::PluginPtr received, QvID id) {
                         EXPECT_EQ(received, plugin);
                         targets.push_back(id);
                     });
    emit hub.InsertEffectOnTimeline(plugin);
    emit hub.InsertEffectOnTimeline(plugin, target);
    EXPECT_EQ(targets, (std::vector<QvID>{QvID::Null(), target}));

    // Starts at a frame that is not sent, so a signal that did not arrive would fail the check.
    kesp::ledra::FrameNumber trimmedAt = -1;
    QObject::connect(&hub, &KespSignals::TrimSequenceObjectEnd,
                     [&](kesp::ledra::SequenceObjectPtr object, kesp::ledra::FrameNumber frame) {
                         EXPECT_EQ(object, clip);
                         trimmedAt = frame;
                     });
    emit hub.TrimSequenceObjectEnd(clip, 250);
    EXPECT_EQ(trimmedAt, 250);

    std::vector<kesp::ledra::AssetPtr> revealed;
    QObject::connect(&hub, &KespSignals::RevealAssets,
                     [&](std::vector<kesp::ledra::AssetPtr> assets) { revealed = assets; });
    // The same asset is listed twice and two entries arrive: the hub passes the list on as given
    // and removes no duplicates.
    emit hub.RevealAssets({asset, asset});
    EXPECT_EQ(revealed.size(), 2u);

    // Starts from a value other than the one emitted, so the check below proves that the signal
    // arrived.
    ProfileType profile = ProfileTypePlayback;
    QObject::connect(&hub, &KespSignals::RenderQualityChanged, [&](ProfileType type) { profile = type; });
    emit hub.RenderQualityChanged(ProfileTypePaused);
    EXPECT_EQ(profile, ProfileTypePaused);

    // QSignalSpy keeps the arguments of each emission as a list of QVariants, so they are read by
    // position and converted back.
    QSignalSpy opened(&hub, &KespSignals::OpenProject);
    std::vector<int32_t> screens;
    QObject::connect(&hub, &KespSignals::ChangeScreen, [&](int32_t screen) { screens.push_back(screen); });
    QSignalSpy recording(&hub, &KespSignals::AudioRecordingStateChanged);
    emit hub.OpenProject("/projects/shot.kesp");
    emit hub.ChangeScreen(2);
    emit hub.AudioRecordingStateChanged(true, false);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "/projects/shot.kesp");
    EXPECT_EQ(screens, std::vector<int32_t>{2});
    ASSERT_EQ(recording.count(), 1);
    // The two flags differ, so swapped arguments would show.
    EXPECT_EQ(recording.at(0), (QList<QVariant>{true, false}));

    // Nobody listens to these; emitting them is harmless.
    emit hub.RequestRender();
    emit hub.WillDeleteMediaFiles(nullptr);
}

TEST(SignalHubTest, IdentifierSignalsCanBeQueued)
{
    KespSignals hub;
    // Gives the queued lambda a thread to run in: the call is posted to the event loop of the
    // thread this object lives in.
    QObject receiver;
    const QvID timeline;
    const QvID instance;
    std::vector<std::pair<QvID, QvID>> revealed;
    // A queued call outlasts the emit, so Qt copies both identifiers into an event. That requires
    // QvID to be a copyable type known to the meta-type system.
    QObject::connect(
        &hub, &KespSignals::RevealInstance, &receiver, [&](QvID a, QvID b) { revealed.emplace_back(a, b); },
        Qt::QueuedConnection);
    QSignalSpy completed(&hub, &KespSignals::RenderCompleted);

    emit hub.RevealInstance(timeline, instance);
    EXPECT_TRUE(revealed.empty()) << "a queued receiver runs from the event loop";
    // Delivers the posted call in this thread; without it the list would still be empty at the
    // next check.
    QCoreApplication::processEvents();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].first, timeline);
    EXPECT_EQ(revealed[0].second, instance);

    // A render thread reports a frame; the GUI thread receives it through its event loop.
    const QvID view;
    // `hub` and `view` are captured by reference, so the thread has to finish before this test
    // returns.
    QThread* worker = QThread::create([&] { emit hub.RenderCompleted(view, true); });
    worker->start();
    // Runs an event loop until the signal is recorded, for 20 seconds at most.
    ASSERT_TRUE(completed.wait(20000));
    // The signal may be seen before the thread has ended, and a QThread must not be deleted while
    // it runs, so the join has to come before the delete.
    worker->wait();
    delete worker;
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).value<QvID>(), view);
    EXPECT_TRUE(completed.at(0).at(1).toBool());
}

TEST(SignalHubTest, BroadcastPassesTheMessageByReference)
{
    KespSignals hub;
    MessageReceiver first;
    MessageReceiver second;
    const QMetaObject& meta = KespSignals::staticMetaObject;
    // The signature is looked up in normalised form, so the const reference parameter is written
    // as the plain type.
    const QMetaMethod signal = meta.method(meta.indexOfSignal("BroadcastMessage(kesp::ui::common::Message)"));
    ASSERT_TRUE(signal.isValid());
    const QMetaMethod slot = MessageReceiver::staticMetaObject.method(
        MessageReceiver::staticMetaObject.indexOfSlot("OnBroadcast(kesp::ui::common::Message)"));
    ASSERT_TRUE(QObject::connect(&hub, signal, &first, slot));
    ASSERT_TRUE(QObject::connect(&hub, signal, &second, slot));

    FieldChangeMsg message;
    message.type = 2200;
    message.field = 1301;
    // QGenericArgument takes a type name and a bare address. Over direct connections nothing is
    // copied, so both receivers see the address of `message` itself. The name has to be the
    // parameter type of the signal, although the object is the derived FieldChangeMsg.
    ASSERT_TRUE(signal.invoke(&hub, Qt::DirectConnection, QGenericArgument("kesp::ui::common::Message", &message)));
    EXPECT_EQ(first.received, (std::vector<const Message*>{&message}));
    EXPECT_EQ(second.received, (std::vector<const Message*>{&message}));
}

// A model's change reaches every other receiver of the document's hub, models and others,
// as receivers connect and go: the model's own connection is the only one it may send past.
TEST(SignalHubTest, AModelsChangeReachesEveryOtherReceiverAsReceiversComeAndGo)
{
    const auto document = std::make_shared<KespDocument>();
    // The document is declared first and lives to the end of the test, so the plain pointer to its
    // hub outlasts every receiver below.
    KespSignals* hub = document->Signals().get();
    const QMetaObject& meta = KespSignals::staticMetaObject;
    const QMetaMethod signal = meta.method(meta.indexOfSignal("BroadcastMessage(kesp::ui::common::Message)"));
    const QMetaMethod slot = MessageReceiver::staticMetaObject.method(
        MessageReceiver::staticMetaObject.indexOfSlot("OnBroadcast(kesp::ui::common::Message)"));
    ASSERT_TRUE(signal.isValid());
    ASSERT_TRUE(slot.isValid());
    const auto sender = std::make_shared<HearingModel>(document);

    // Handing the message back keeps it alive while the caller holds it. The receivers note
    // addresses, and the address of a freed message could be given to a later one, which would
    // make two changes look the same.
    const auto sent = [&] {
        auto message = std::make_unique<FieldChangeMsg>();
        sender->Notify(*message);
        return message;
    };
    // Alone on the hub: nothing to reach, and the sender does not hear itself.
    sent();
    EXPECT_TRUE(sender->heard.empty());

    auto receiver = std::make_unique<MessageReceiver>();
    ASSERT_TRUE(QObject::connect(hub, signal, receiver.get(), slot));
    auto first = sent();
    EXPECT_EQ(receiver->received, (std::vector<const Message*>{first.get()}));

    {
        // Joins after one change has been sent and hears the next one only; earlier changes are
        // not replayed.
        const auto other = std::make_shared<HearingModel>(document);
        auto second = sent();
        EXPECT_EQ(other->heard, (std::vector<const Message*>{second.get()}));
        // The first change and the second: a model joining the hub takes nothing away from the
        // plain receiver.
        EXPECT_EQ(receiver->received.size(), 2u);
        // The plain receiver goes: the other model still hears.
        receiver.reset();
        // Destroying a QObject drops its connections. The number of listeners is back to what it
        // was before `other` joined, but a different one is listening, and the change still has to
        // reach it.
        auto third = sent();
        EXPECT_EQ(other->heard, (std::vector<const Message*>{second.get(), third.get()}));
    }
    // The other model has gone too; a receiver disconnected by hand hears nothing more, one
    // connected again hears the next change once.
    sent();
    receiver = std::make_unique<MessageReceiver>();
    ASSERT_TRUE(QObject::connect(hub, signal, receiver.get(), slot));
    // Disconnected before anything is sent to this receiver, so its list has to be empty after the
    // next change.
    ASSERT_TRUE(QObject::disconnect(hub, signal, receiver.get(), slot));
    sent();
    EXPECT_TRUE(receiver->received.empty());
    ASSERT_TRUE(QObject::connect(hub, signal, receiver.get(), slot));
    auto last = sent();
    // A single entry shows that connecting, disconnecting and connecting again left no second
    // connection behind.
    EXPECT_EQ(receiver->received, (std::vector<const Message*>{last.get()}));
    // Checked at the end, so it covers all seven changes sent in this test, with and without other
    // listeners.
    EXPECT_TRUE(sender->heard.empty());
}

TEST(SignalHubTest, OpenCompositionWithoutATimeAsksForNoParticularTime)
{
    SignalSlotController controller;
    const QvID composition;
    std::vector<std::pair<QvID, double>> opened;
    // The one connection takes the full form and hears both emits, since the shorter call fills in
    // the default time.
    QObject::connect(&controller, qOverload<QvID, double>(&SignalSlotController::SignalOpenComposition),
                     [&](QvID id, double cti) { opened.emplace_back(id, cti); });
    emit controller.SignalOpenComposition(composition);
    emit controller.SignalOpenComposition(composition, 48.5);
    ASSERT_EQ(opened.size(), 2u);
    // A receiver has to recognise -100.0 as no time asked for before it uses the value as a
    // position.
    EXPECT_EQ(opened[0], std::make_pair(composition, -100.0));
    EXPECT_EQ(opened[1], std::make_pair(composition, 48.5));
}

TEST(SignalHubTest, LayoutRequestsReachTheReceiverUnchanged)
{
    SignalSlotController controller;
    // An address to compare with and no object behind it, so nothing in this test may dereference
    // it.
    auto* panel = reinterpret_cast<kesp::ui::AbstractPanel*>(std::uintptr_t{0x1000});
    const QvID container;
    const QvID moving;

    std::vector<int> log;
    // This connection takes the form by panel type, and `screen` below takes the form by pointer,
    // so an emit that picked the wrong overload would end up in the wrong record.
    QObject::connect(&controller, qOverload<PanelType>(&SignalSlotController::SignalSetPanelActive),
                     [&](PanelType type) { log.push_back(type); });
    PanelRequestReceiver screen;
    ConnectByName(&controller, "SignalSetPanelActive(AbstractPanel*)", &screen, "OnSetPanelActive(AbstractPanel*)");
    ConnectByName(&controller, "SignalInsertPanel(int,qvtl::QvID,AbstractPanel*)", &screen,
                  "OnInsertPanel(int,qvtl::QvID,AbstractPanel*)");
    QObject::connect(&controller, &SignalSlotController::SignalMoveContainer,
                     [&](QvID dropped, int32_t zone, QvID movingId) {
                         EXPECT_EQ(dropped, container);
                         EXPECT_EQ(movingId, moving);
                         log.push_back(zone);
                     });
    emit controller.SignalSetPanelActive(PanelTypeViewer);
    emit controller.SignalSetPanelActive(panel);
    // The index -1 has to arrive as it is, and not be turned into a position on the way.
    emit controller.SignalInsertPanel(-1, container, panel);
    emit controller.SignalMoveContainer(container, 3, moving);
    // The log holds the panel type as its number 32 and then the zone 3, in the order of the
    // emits.
    EXPECT_EQ(log, (std::vector<int>{32, 3}));
    // The first -1 was filled in by OnSetPanelActive(), while the second is the index that
    // SignalInsertPanel carried.
    EXPECT_EQ(screen.received, (std::vector<std::pair<int, kesp::ui::AbstractPanel*>>{{-1, panel}, {-1, panel}}));

    auto control = std::make_shared<int>(0);
    // The signal passes a weak pointer, and lock() gives the object back only while someone owns
    // it. This shared pointer does so through the emit, so the lambda can compare the two.
    const auto controlInterface = StandIn<kesp::ui::viewer::AbstractIMEControl>(control);
    bool sameControl = false;
    QObject::connect(&controller, &SignalSlotController::SignalTextEditingBegin,
                     [&](kesp::ui::viewer::IMEControlWeakPtr weak) { sameControl = weak.lock() == controlInterface; });
    emit controller.SignalTextEditingBegin(controlInterface);
    EXPECT_TRUE(sameControl);

    // The spy records its signal during the emit, while the lambda on SignalUndockPanel waits for
    // the event loop. The first is therefore checked before processEvents() and the second on both
    // sides of it.
    QSignalSpy closed(&controller, &SignalSlotController::SignalClosePanel);
    QObject receiver;
    std::vector<QvID> undocked;
    QObject::connect(
        &controller, &SignalSlotController::SignalUndockPanel, &receiver, [&](QvID id) { undocked.push_back(id); },
        Qt::QueuedConnection);
    emit controller.SignalClosePanel(container);
    emit controller.SignalUndockPanel(moving);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<QvID>(), container);
    EXPECT_TRUE(undocked.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(undocked, std::vector<QvID>{moving});
}

#include "SignalHubTest.moc"
