/*
 * Checks how a CommonModel hands a message to its own hooks, to its observers and to the other
 * models of one document, and how commands pushed through it end up on the document's undo stack.
 * The logging model and observer write short tags into one vector owned by the fixture, so
 * comparing it with an expected list proves both who was called and in what order. Delivery
 * happens inside the Notify call, so the log can be read straight afterwards. Callbacks held by
 * the loggers let a test change the observer list or throw in the middle of a delivery.
 */
#include "common/CommonModel.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/CommonModelCmd.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ui::common;

namespace {

using Log = std::vector<std::string>;

// Turns the three notification hooks into log entries of the form name.before, name.after and
// name.broadcast, so hook calls line up with observer calls in one sequence.
class LoggingModel : public CommonModel {
public:
    LoggingModel(const std::shared_ptr<KespDocument>& document, Log& log, std::string name)
        : CommonModel(ModelMediaBin, document)
        , m_log(log)
        , m_name(std::move(name))
    {
    }

    std::function<void(const Message&)> onBefore;
    // Addresses, not copies, so a test can tell whether the very same message object arrived. They
    // are usable only while the sender's message is alive.
    std::vector<const Message*> broadcasts;
    std::vector<CommonModel*> broadcastOrigins;

protected:
    void BeforeNotify(const Message& message) override
    {
        m_log.push_back(m_name + ".before");
        if (onBefore)
            onBefore(message);
    }
    void AfterNotify(const Message&) override { m_log.push_back(m_name + ".after"); }
    void OnBroadcastMessage(const Message& message) override
    {
        m_log.push_back(m_name + ".broadcast");
        broadcasts.push_back(&message);
        broadcastOrigins.push_back(message.origin);
    }

private:
    Log& m_log;
    std::string m_name;
};

class LoggingObserver : public ModelObserverAdaptor<LoggingModel> {
public:
    LoggingObserver(Log& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }

    void OnMessage(const Message&) override
    {
        // The tag goes in before the callback runs, so it is present even when the callback
        // throws.
        m_log.push_back(m_name);
        if (onMessage)
            onMessage();
    }
    void ModelChanged(const std::shared_ptr<LoggingModel>& oldModel,
                      const std::shared_ptr<LoggingModel>& newModel) override
    {
        changes.emplace_back(oldModel.get(), newModel.get());
    }

    std::function<void()> onMessage;
    std::vector<std::pair<LoggingModel*, LoggingModel*>> changes;

private:
    Log& m_log;
    std::string m_name;
};

class CommonModelTest : public ::testing::Test {
protected:
    std::shared_ptr<LoggingModel> MakeModel(const std::string& name)
    {
        return std::make_shared<LoggingModel>(document, log, name);
    }

    // Declared before the document, so it is destroyed after it. Models and observers keep a
    // reference to this vector and must not outlive it.
    Log log;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
};

TEST_F(CommonModelTest, DispatchRunsBeforeHookObserversInRegistrationOrderThenAfterHook)
{
    auto model = MakeModel("m");
    LoggingObserver first(log, "o1"), second(log, "o2"), third(log, "o3");
    // Registration runs o2, o1, o3, unlike the order of declaration, so the expected log shows
    // which of the two orders counts.
    second.SetModel(model);
    first.SetModel(model);
    third.SetModel(model);
    third.SetBlocked(true);

    FieldChangeMsg message;
    model->Notify(message);

    EXPECT_EQ(log, (Log{"m.before", "o2", "o1", "m.after"}));
    EXPECT_EQ(message.origin, model.get());
}

TEST_F(CommonModelTest, ObserversAddedAndRemovedDuringDeliveryNeitherCrashNorSkipOthers)
{
    auto model = MakeModel("m");
    auto first = std::make_unique<LoggingObserver>(log, "o1");
    auto second = std::make_unique<LoggingObserver>(log, "o2");
    auto third = std::make_unique<LoggingObserver>(log, "o3");
    auto fourth = std::make_unique<LoggingObserver>(log, "o4");
    LoggingObserver late(log, "late");
    for (auto* observer : {first.get(), second.get(), third.get(), fourth.get()})
        observer->SetModel(model);

    // o1 leaves, o2 destroys o3 (which has not had the message yet) and registers a newcomer.
    first->onMessage = [&] { first->Detach(); };
    second->onMessage = [&] {
        // o3 is destroyed while its turn is still to come. Destruction has to take it off the
        // model's list, or delivery would go on to a dangling pointer.
        third.reset();
        // An observer that joins during delivery still gets the current message, after those
        // already registered, hence late behind o4.
        late.SetModel(model);
    };
    FieldChangeMsg message;
    model->Notify(message);
    EXPECT_EQ(log, (Log{"m.before", "o1", "o2", "o4", "late", "m.after"}));

    // The list is compact again afterwards and keeps registration order.
    log.clear();
    first->onMessage = nullptr;
    second->onMessage = nullptr;
    FieldChangeMsg again;
    model->Notify(again);
    EXPECT_EQ(log, (Log{"m.before", "o2", "o4", "late", "m.after"}));
}

TEST_F(CommonModelTest, ObserverThatLeavesAndComesBackDuringDeliveryIsCalledOnceMore)
{
    auto model = MakeModel("m");
    LoggingObserver first(log, "o1"), second(log, "o2");
    first.SetModel(model);
    second.SetModel(model);
    bool rejoined = false;
    second.onMessage = [&] {
        if (rejoined)
            return;
        rejoined = true;
        // Coming back gives the observer a new place at the end, behind o2, so the same message
        // reaches it a second time: o1, o2, o1.
        first.Detach();
        first.SetModel(model);
    };
    FieldChangeMsg message;
    model->Notify(message);
    EXPECT_EQ(log, (Log{"m.before", "o1", "o2", "o1", "m.after"}));
}

TEST_F(CommonModelTest, ExceptionFromAnObserverPassesAndLeavesTheListUsable)
{
    auto model = MakeModel("m");
    LoggingObserver first(log, "o1"), second(log, "o2");
    auto leaving = std::make_unique<LoggingObserver>(log, "gone");
    first.SetModel(model);
    leaving->SetModel(model);
    second.SetModel(model);
    first.onMessage = [&] {
        // Removes an observer and then leaves delivery by an exception, so the list has to be put
        // in order on that path as well as on a normal return.
        leaving.reset();
        throw std::runtime_error("observer failed");
    };
    FieldChangeMsg message;
    EXPECT_THROW(model->Notify(message), std::runtime_error);
    // The exception ends delivery at once: neither o2 nor the after hook is reached.
    EXPECT_EQ(log, (Log{"m.before", "o1"}));

    log.clear();
    first.onMessage = nullptr;
    FieldChangeMsg again;
    model->Notify(again);
    EXPECT_EQ(log, (Log{"m.before", "o1", "o2", "m.after"}));
}

TEST_F(CommonModelTest, SilentModeReachesNobodyButSetsOrigin)
{
    auto model = MakeModel("a");
    // Not used again, but its presence on the same document would put b.broadcast in the log if
    // the message went out.
    auto other = MakeModel("b");
    LoggingObserver observer(log, "o");
    observer.SetModel(model);
    model->SetDispatchMode(CommonModel::DispatchSilent);

    FieldChangeMsg message;
    model->Notify(message);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(message.origin, model.get());
}

TEST_F(CommonModelTest, LocalModeReachesOwnObserversOnly)
{
    auto model = MakeModel("a");
    auto other = MakeModel("b");
    LoggingObserver observer(log, "o");
    observer.SetModel(model);
    model->SetDispatchMode(CommonModel::DispatchLocal);

    FieldChangeMsg message;
    model->Notify(message);
    EXPECT_EQ(log, (Log{"a.before", "o", "a.after"}));
}

TEST_F(CommonModelTest, BroadcastReachesOtherModelsOnceAndNeverComesBack)
{
    auto a = MakeModel("a");
    auto b = MakeModel("b");
    auto silent = MakeModel("s");
    silent->SetDispatchMode(CommonModel::DispatchSilent);
    LoggingObserver observerB(log, "oB");
    observerB.SetModel(b);

    FieldChangeMsg message;
    a->Notify(message);
    // The broadcast comes after the sender's after hook. oB is missing because a model that
    // receives a broadcast does not pass it to its observers by itself; the silent model does not
    // even run its broadcast hook.
    EXPECT_EQ(log, (Log{"a.before", "a.after", "b.broadcast"}));
    ASSERT_EQ(b->broadcasts.size(), 1u);
    EXPECT_EQ(b->broadcasts[0], &message); // delivered directly, not copied
    EXPECT_EQ(b->broadcastOrigins[0], a.get());
    EXPECT_TRUE(a->broadcasts.empty());
    EXPECT_TRUE(silent->broadcasts.empty());

    // b dispatches the received message to its own observers: it keeps its origin and is not
    // broadcast a second time.
    log.clear();
    // The message already carries an origin, a, so b neither replaces it nor sends the message out
    // again. Without that rule, two models that forward what they receive could bounce a message
    // between them forever.
    b->Notify(message);
    EXPECT_EQ(log, (Log{"b.before", "oB", "b.after"}));
    EXPECT_EQ(message.origin, a.get());
    EXPECT_TRUE(a->broadcasts.empty());
}

TEST_F(CommonModelTest, ClearedBroadcastFlagKeepsMessageLocal)
{
    auto a = MakeModel("a");
    auto b = MakeModel("b");
    FieldChangeMsg message;
    message.broadcast = false;
    a->Notify(message);
    EXPECT_EQ(log, (Log{"a.before", "a.after"}));
    EXPECT_TRUE(b->broadcasts.empty());
}

TEST_F(CommonModelTest, BroadcastEndsWithTheReceivingModel)
{
    auto a = MakeModel("a");
    {
        auto b = MakeModel("b");
    }
    FieldChangeMsg message;
    a->Notify(message); // the destroyed model's connection is gone
    EXPECT_EQ(log, (Log{"a.before", "a.after"}));
}

TEST_F(CommonModelTest, ExpandMessageReachesHooksOnly)
{
    auto model = MakeModel("m");
    LoggingObserver observer(log, "o");
    observer.SetModel(model);
    ExpandMsg message;
    model->Notify(message);
    EXPECT_EQ(log, (Log{"m.before", "m.after"}));
}

TEST_F(CommonModelTest, SelectionIsReplacedAfterBeforeHookAndBeforeObservers)
{
    auto model = MakeModel("m");
    LoggingObserver observer(log, "o");
    observer.SetModel(model);
    const qvtl::QvID id;
    int sizeInHook = -1, sizeInObserver = -1;
    // Counts kinds in the selection map, while the observer below counts identifiers under kind
    // 1500. The hook sees the old, empty selection (0) and the observer the new one (1).
    model->onBefore = [&](const Message&) { sizeInHook = model->Selection().size(); };
    observer.onMessage = [&] { sizeInObserver = model->Selection().value(1500).size(); };

    SelectionChangedMsg message(1500, id, id);
    model->Notify(message);
    EXPECT_EQ(sizeInHook, 0);
    EXPECT_EQ(sizeInObserver, 1);
    EXPECT_EQ(model->Selection().value(1500), QList<qvtl::QvID>{id});
}

TEST_F(CommonModelTest, SetModelSwitchesDetachesAndIgnoresTheSameModel)
{
    auto a = MakeModel("a");
    auto b = MakeModel("b");
    LoggingObserver observer(log, "o");
    observer.SetModel(a);
    observer.SetModel(a);
    ASSERT_EQ(observer.changes.size(), 1u);
    // The cast gives both pairs the same type; a bare nullptr would make a pair with
    // std::nullptr_t, which does not compare with a pair of model pointers.
    EXPECT_EQ(observer.changes[0], std::make_pair(static_cast<LoggingModel*>(nullptr), a.get()));

    observer.SetModel(b);
    EXPECT_EQ(observer.changes.back(), std::make_pair(a.get(), b.get()));
    FieldChangeMsg message;
    a->Notify(message);
    // Counts the observer's own tag instead of asking for an empty log, since a's hooks and b's
    // broadcast hook do write entries.
    EXPECT_EQ(std::count(log.begin(), log.end(), "o"), 0);

    observer.Detach();
    EXPECT_EQ(observer.changes.back(), std::make_pair(b.get(), static_cast<LoggingModel*>(nullptr)));
    EXPECT_EQ(observer.Model(), nullptr);

    // A model that has gone is left without a hook call.
    observer.SetModel(b);
    const auto calls = observer.changes.size();
    // Destroys the model, because the observer does not own it. Model() then gives null, and
    // Detach has nobody to leave and skips ModelChanged.
    b.reset();
    EXPECT_EQ(observer.Model(), nullptr);
    observer.Detach();
    EXPECT_EQ(observer.changes.size(), calls);
}

TEST_F(CommonModelTest, NestedBlockGuardsKeepObserverBlockedUntilOuterEnds)
{
    LoggingObserver observer(log, "o");
    {
        CommonModel::Observer::BlockGuard outer(&observer);
        {
            CommonModel::Observer::BlockGuard inner(&observer);
            EXPECT_TRUE(observer.IsBlocked());
        }
        EXPECT_TRUE(observer.IsBlocked());
    }
    EXPECT_FALSE(observer.IsBlocked());
}

TEST_F(CommonModelTest, ObjectAsThrowsForUnknownObjects)
{
    auto model = MakeModel("m");
    EXPECT_THROW(model->ObjectAs<int>(qvtl::QvID(), 1500), boost::bad_any_cast);
}

class RecordingCmd : public CommonModelCmd {
public:
    RecordingCmd(const std::shared_ptr<CommonModel>& model, Log& log, std::string name)
        : CommonModelCmd(model, nullptr)
        , m_log(log)
        , m_name(std::move(name))
    {
        setText(QString::fromStdString(m_name));
    }
    void OnRedo() override
    {
        m_log.push_back(m_name + ".redo");
        FieldChangeMsg message;
        model->Notify(message);
    }
    void OnUndo() override { m_log.push_back(m_name + ".undo"); }

private:
    Log& m_log;
    std::string m_name;
};

TEST_F(CommonModelTest, CommandsPushedThroughTheModelInATransactionBecomeOneUndoStep)
{
    auto model = MakeModel("m");
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    {
        CommandTransaction transaction(model, QStringLiteral("Set In/Out Points"));
        CommonModel::Push(model, new RecordingCmd(model, log, "c1"));
        CommonModel::Push(model, new RecordingCmd(model, log, "c2"));
        // Inside the transaction each command runs at once.
        EXPECT_EQ(log, (Log{"c1.redo", "m.before", "m.after", "c2.redo", "m.before", "m.after"}));
        EXPECT_EQ(stack->count(), 0);
    }
    // Leaving the block closes the transaction and puts one parent command on the stack, titled
    // with the transaction's text and holding c1 and c2 as children.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Set In/Out Points"));
    EXPECT_EQ(stack->command(0)->childCount(), 2);

    log.clear();
    stack->undo();
    // QUndoCommand undoes its children in reverse order. OnUndo sends no message, so no hook tags
    // appear.
    EXPECT_EQ(log, (Log{"c2.undo", "c1.undo"}));
}

TEST_F(CommonModelTest, ModelWhoseDocumentHasGoneRefusesCommands)
{
    auto model = MakeModel("m");
    // The fixture holds the last owning pointer, since models refer to their document weakly.
    // Document() reports the loss as null, while work that needs the document throws
    // std::bad_weak_ptr.
    document.reset();
    EXPECT_EQ(model->Document(), nullptr);
    EXPECT_THROW(RecordingCmd(model, log, "c"), std::bad_weak_ptr);
    EXPECT_THROW(CommandTransaction(model, QStringLiteral("x")), std::bad_weak_ptr);
    EXPECT_THROW(model->Project(), std::bad_weak_ptr);
}

} // namespace
