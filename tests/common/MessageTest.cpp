/*
 * Checks the message classes: what their constructors fill in, what a copy shares with its
 * original, and the exact text ToString gives. AllKinds builds messages for the type codes 0 to
 * 11, so the rules common to them are checked in one loop; the other tests build single messages
 * and set their public fields directly. The object of a message travels in a boost::any, and the
 * kind decides whether a constructor looks inside it. That is why a plain shared_ptr<int> can
 * stand for an object under kInterfaceKind but not under a layer kind such as 1500.
 */
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace kesp::ui::common;
using qvtl::QvID;

namespace {

// Kinds without an identifier of their own: the identifier of their messages is the null one.
constexpr int kInterfaceKind = 2200;

QString Text(const QvID& id) { return QString::fromStdString(id.ToStdString()); }

// The result may be stored and compared but never dereferenced, because an int lies at that
// address and not a model.
CommonModel* FakeModel(int& storage)
{
    // Messages never look at their origin; any distinct address will do.
    return reinterpret_cast<CommonModel*>(&storage);
}

// A message is made by a function rather than stored, so each use gets a new one, held through the
// base class.
struct Row {
    const char* name;
    int code;
    std::function<std::unique_ptr<Message>()> make;
};

// The held type is exactly std::shared_ptr<int>. The casts and the type name in the expected texts
// depend on that.
const boost::any kObject = std::make_shared<int>(7);

std::vector<Row> AllKinds()
{
    // The lambdas run after this function has returned, so they capture the identifier by value; a
    // reference would dangle.
    const QvID parent;
    // The number in a row is the code Type() must return. Two ways of building the same class
    // share a code: both removals have 2 and both selections have 10.
    return {
        {"base", 0, [] { return std::make_unique<Message>(); }},
        {"insert", 1, [=] { return std::make_unique<InsertMsg>(kInterfaceKind, kObject, parent, 3); }},
        {"remove", 2, [=] { return std::make_unique<RemoveMsg>(kInterfaceKind, kObject, parent, 3, 1); }},
        {"removeById", 2, [=] { return std::make_unique<RemoveMsg>(kInterfaceKind, parent, kObject); }},
        {"move", 3, [] { return std::make_unique<MoveMsg>(); }},
        {"field", 4, [] { return std::make_unique<FieldChangeMsg>(); }},
        {"property", 5, [] { return std::make_unique<PropertyChangeMsg>(); }},
        {"insertKey", 6, [] { return std::make_unique<InsertKeyFrameMsg>(); }},
        {"removeKey", 7, [] { return std::make_unique<RemoveKeyFrameMsg>(); }},
        {"moveKey", 8, [] { return std::make_unique<MoveKeyFrameMsg>(); }},
        {"keyField", 9, [] { return std::make_unique<KeyFrameFieldChangeMsg>(); }},
        {"selection", 10,
         [=] { return std::make_unique<SelectionChangedMsg>(QHash<int, QList<QvID>>(), 1000, parent, 0, 2); }},
        {"selectionOne", 10, [=] { return std::make_unique<SelectionChangedMsg>(1500, parent, QvID::Null()); }},
        {"expand", 11, [] { return std::make_unique<ExpandMsg>(); }},
    };
}

} // namespace

TEST(MessageTest, EveryConstructorLeavesNoOriginAndTheBroadcastFlagSet)
{
    for (const Row& row : AllKinds()) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Message> message = row.make();
        EXPECT_EQ(message->Type(), row.code);
        // None of the constructor calls above passes an origin or a broadcast flag. Code that
        // needs other values sets them afterwards, as the copy tests below do.
        EXPECT_EQ(message->origin, nullptr);
        EXPECT_TRUE(message->broadcast);
    }
}

TEST(MessageTest, InsertAndRemoveTakeTheIdentifierFromTheObject)
{
    const QvID parent;
    InsertMsg insert(kInterfaceKind, kObject, parent, 5);
    // An object is given, but this kind has no identifier to read from it, so the message carries
    // the null one.
    EXPECT_TRUE(insert.id.IsNull());
    EXPECT_EQ(insert.type, kInterfaceKind);
    EXPECT_EQ(insert.parentId, parent);
    EXPECT_EQ(insert.index, 5u);
    // Compares the pointers and not the numbers behind them: the message must refer to the same
    // object, not to an equal one.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<int>>(insert.object), boost::any_cast<std::shared_ptr<int>>(kObject));

    // A layer kind must hold the layer's declared class: any other holder is refused.
    EXPECT_THROW(InsertMsg(1500, kObject, parent, 0), boost::bad_any_cast);
    // This form reads the identifier out of the object, so the holder must have the type that goes
    // with kind 1500. A shared_ptr<int> fails the cast inside the constructor, and so does the
    // empty holder below.
    EXPECT_THROW(RemoveMsg(1500, kObject, parent, 0, 0), boost::bad_any_cast);
    EXPECT_THROW(RemoveMsg(1500, boost::any(), parent, 0, 0), boost::bad_any_cast);
}

TEST(MessageTest, RemoveByIdentifierHasNoParentIndexOrFlags)
{
    const QvID id;
    // Here the identifier is passed in and the object isn't asked for it, so the layer kind 1503
    // accepts a holder that the other form would refuse.
    RemoveMsg message(1503, id, kObject);
    EXPECT_EQ(message.type, 1503);
    EXPECT_EQ(message.id, id);
    EXPECT_TRUE(message.parentId.IsNull());
    EXPECT_EQ(message.index, 0u);
    EXPECT_EQ(message.flags, 0);

    RemoveMsg withFlags(kInterfaceKind, kObject, QvID(), 2, 1);
    EXPECT_EQ(withFlags.flags, 1);
}

TEST(MessageTest, OneObjectSelectionHoldsExactlyThatObject)
{
    const QvID id;
    SelectionChangedMsg message(1500, id, QvID::Null());
    ASSERT_EQ(message.selection.size(), 1);
    // value() returns an empty list for a missing key, so a selection filed under another kind
    // fails the comparison instead of crashing.
    EXPECT_EQ(message.selection.value(1500), QList<QvID>{id});
    // The primary type is 1000 and not the 1500 of the selected object, so the object's kind has
    // to be taken from the key in the selection.
    EXPECT_EQ(message.primaryType, 1000);
    EXPECT_TRUE(message.primaryID.IsNull());
    EXPECT_EQ(message.modifiers, 0);
    EXPECT_EQ(message.command, 0);
}

TEST(MessageTest, FieldByFieldMessagesStartWithMarkerOneAndNullIdentifiers)
{
    EXPECT_EQ(FieldChangeMsg().marker, 1);
    EXPECT_EQ(PropertyChangeMsg().marker, 1);
    EXPECT_EQ(MoveKeyFrameMsg().marker, 1);
    EXPECT_EQ(KeyFrameFieldChangeMsg().marker, 1);
    EXPECT_TRUE(MoveMsg().id.IsNull());
    EXPECT_TRUE(MoveMsg().oldParentID.IsNull());
    EXPECT_TRUE(KeyFrameFieldChangeMsg().keyframeId.IsNull());
    // The key frame starts as null, so a reader must allow for a message in which it was never
    // set.
    EXPECT_EQ(InsertKeyFrameMsg().keyFrame, nullptr);
}

TEST(MessageTest, CopyKeepsOriginAndFlagAndSharesTheObject)
{
    int storage = 0;
    auto object = std::make_shared<int>(1);
    PropertyChangeMsg original;
    original.type = 1500;
    // A new identifier, so that the comparison after the copy doesn't merely find two null ones
    // equal.
    original.id = QvID();
    original.object = object;
    original.property = "position";
    original.marker = 1;
    original.origin = FakeModel(storage);
    original.broadcast = false;
    // One owner is the local variable and the other is the message's holder.
    EXPECT_EQ(object.use_count(), 2);

    PropertyChangeMsg copy(original);
    EXPECT_EQ(copy.origin, original.origin);
    EXPECT_FALSE(copy.broadcast);
    EXPECT_EQ(copy.id, original.id);
    EXPECT_EQ(copy.property, "position");
    // Copying a boost::any copies the shared_ptr in it and not the int, so the copy adds a third
    // owner.
    EXPECT_EQ(object.use_count(), 3);

    // The copy's holder is a separate holder of the same object.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<int>>(copy.object), object);
    // Emptying the original's holder gives up one owner, from 3 to 2, and the copy still reaches
    // the object.
    original.object = boost::any();
    EXPECT_EQ(object.use_count(), 2);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<int>>(copy.object), object);
}

TEST(MessageTest, CopiesOfSelectionAndExpandCarryTheirHashes)
{
    int storage = 0;
    QHash<int, QList<QvID>> selection{{1500, {QvID(), QvID()}}, {1600, {QvID()}}};
    SelectionChangedMsg original(selection, 1500, selection.value(1500).first(), 0x04000000, 2);
    original.origin = FakeModel(storage);
    SelectionChangedMsg copy(original);
    EXPECT_EQ(copy.selection, selection);
    EXPECT_EQ(copy.primaryID, original.primaryID);
    EXPECT_EQ(copy.modifiers, 0x04000000);
    EXPECT_EQ(copy.command, 2);
    EXPECT_EQ(copy.origin, original.origin);

    ExpandMsg expand;
    expand.items = selection;
    expand.broadcast = false;
    ExpandMsg expandCopy(expand);
    EXPECT_EQ(expandCopy.items, selection);
    EXPECT_FALSE(expandCopy.broadcast);
}

TEST(MessageTest, ToStringWritesTheFieldsOfEachKind)
{
    const QvID id;
    const QvID other;
    // The text of typeid names differs between compilers, so the expected name is computed rather
    // than written out.
    const QString held = QString::fromLatin1(typeid(std::shared_ptr<int>).name());
    const QString head = " type: 1500 id: " + Text(id) + " object: " + held;

    // The fields are set through each message's own class, so the lambda is generic. It covers the
    // messages that are built without arguments.
    auto fill = [&](auto& message) {
        message.type = 1500;
        message.id = id;
        message.object = kObject;
    };

    // Built under kInterfaceKind and given its layer kind afterwards, because constructing it with
    // 1500 and a shared_ptr<int> would throw boost::bad_any_cast.
    InsertMsg insert(kInterfaceKind, kObject, other, 4);
    insert.type = 1500;
    insert.id = id;
    RemoveMsg remove(1500, id, kObject);
    remove.parentId = other;
    remove.index = 9;
    // Set to a value other than the default although the expected text has no flags: ToString
    // leaves them out for a removal.
    remove.flags = 1;
    MoveMsg move;
    fill(move);
    move.field = 3010;
    move.oldParentID = other;
    move.oldIndex = 1;
    move.newParentID = id;
    move.newIndex = 2;
    FieldChangeMsg field;
    fill(field);
    field.field = 42;
    PropertyChangeMsg property;
    fill(property);
    property.property = "opacity";
    InsertKeyFrameMsg insertKey;
    fill(insertKey);
    insertKey.property = "scale";
    RemoveKeyFrameMsg removeKey;
    fill(removeKey);
    removeKey.property = "scale";
    MoveKeyFrameMsg moveKey;
    fill(moveKey);
    moveKey.property = "scale";
    // Copied once the other fields are filled, so the two messages differ only in their key frame.
    // Without one, the text shows the null identifier.
    MoveKeyFrameMsg moveKeyWithKeyFrame = moveKey;
    moveKeyWithKeyFrame.keyFrame = kesp::ledra::KeyFrame::Create(400, 1.5f, 1);
    KeyFrameFieldChangeMsg keyField;
    fill(keyField);
    keyField.property = "scale";
    keyField.keyframeId = other;
    keyField.field = 4001;
    SelectionChangedMsg selection(QHash<int, QList<QvID>>{{1500, {id}}}, 1500, id, 0, 2);

    // The rows point at the local messages above and each text is reached through the base class.
    // For a selection only the primary type and identifier are written; the hash, the modifiers
    // and the command 2 don't appear.
    const std::vector<std::pair<const Message*, QString>> rows = {
        {&insert, "InsertMsg" + head + " parentId: " + Text(other) + " index: 4"},
        {&remove, "RemoveMsg" + head + " parentId: " + Text(other) + " index: 9"},
        {&move,
         "MoveMsg" + head + " field: 3010 oldParentID: " + Text(other) + " oldIndex: 1 newParentID: " + Text(id)
             + " newIndex: 2"},
        {&field, "FieldChangeMsg" + head + " field: 42"},
        {&property, "PropertyChangeMsg" + head + " property: opacity"},
        {&insertKey, "InsertKeyFrameMsg" + head + " property: scale"},
        {&removeKey, "RemoveKeyFrameMsg" + head + " property: scale"},
        {&moveKey, "MoveKeyFrameMsg" + head + " property: scale keyFrame: " + Text(QvID::Null())},
        {&moveKeyWithKeyFrame,
         "MoveKeyFrameMsg" + head + " property: scale keyFrame: " + Text(moveKeyWithKeyFrame.keyFrame->ID())},
        {&keyField, "KeyFrameFieldChangeMsg" + head + " property: scale keyframeId: " + Text(other) + " field: 4001"},
        {&selection, "SelectionChangedMsg primaryType: 1500 primaryID: " + Text(id)},
    };
    for (const auto& [message, expected] : rows) {
        EXPECT_EQ(message->ToString(), expected);
    }
    // The base message and the expand message have no text at all, so a log line made from them
    // would be empty.
    EXPECT_TRUE(Message().ToString().isEmpty());
    EXPECT_TRUE(ExpandMsg().ToString().isEmpty());
}

TEST(MessageTest, ToStringNamesVoidForAnEmptyHolder)
{
    FieldChangeMsg message;
    message.type = 1150;
    message.field = 11000;
    // An empty boost::any reports void as its type, so the text names void where a held object's
    // type would stand, and no exception is thrown.
    const QString expected = "FieldChangeMsg type: 1150 id: " + Text(QvID::Null())
        + " object: " + QString::fromLatin1(typeid(void).name()) + " field: 11000";
    EXPECT_EQ(message.ToString(), expected);
}
