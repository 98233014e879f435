/*
 * Exercises a PropertyManager, which holds named, typed properties in creation order, each with a
 * static value, a default, flags, an optional range and a keyframe list. The fixture's tests start
 * from a small manager of four properties, and the rest build managers of chosen sizes or read
 * them from XML text. A typical path makes a manager, changes, copies or writes it, and then looks
 * its properties up by key to check values, order and the identity of the keyframe lists. Two
 * process-wide counters, PropertySetRevision and PropertyEditRevision, are shared by all managers,
 * so tests compare a reading before a change with one after it, not with a fixed number.
 */
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ledra;
using qvtl::matl::QvPoint;

namespace {

// Gives each test a manager whose properties differ in type and flags: an animated float with a
// range, a spatial point without keyframes, a string with no flags, and a double that a reset
// should leave alone. Many expectations below, such as name order and keyframe counts, are written
// against exactly this set, so a change here reaches most of the fixture's tests.
class PropertyManagerFixture : public ::testing::Test {
protected:
    // Besides the call gtest makes before each test, ExpectRevisionMoves and the identifier test
    // call this again between their cases. It must therefore build everything from nothing and not
    // depend on what `manager` held before.
    void SetUp() override
    {
        manager = PropertyManager::Create();
        // Both ends are floats because a range must have the type of its property's value; a range
        // of ints for this property is refused, as RefusesUnknownKeysAndOtherTypes shows.
        const PropertyValueRange opacityRange(0.0f, 100.0f);
        manager->CreateProperty("opacity", 100.0f,
                                PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput
                                    | PropertyManager::Flag_RequestRender,
                                &opacityRange);
        manager->CreateProperty("position", QvPoint<3, float>{0.0f, 0.0f, 0.0f},
                                PropertyManager::Flag_CanAnimate | PropertyManager::Flag_Spatial, nullptr);
        manager->CreateProperty("name", std::wstring(L"Layer"), 0, nullptr);
        manager->CreateProperty("speed", 1.0, PropertyManager::Flag_ResetDisabled, nullptr);
        // The two linear keyframes make a ramp from 0 at time 0 to 100 at time 1000, so a value
        // between them is easy to work out: a tenth of the time gives the value. The static value
        // stays 100 beside them.
        KeyFrameList& opacity = manager->KeyFrames("opacity");
        opacity.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalLinear));
        opacity.Add(KeyFrame::Create(1000, 100.0f, KeyFrame::TemporalLinear));
    }
    // Each SetUp puts a new manager here, so a keyframe list pointer taken before a repeated SetUp
    // does not belong to the manager used after it.
    PropertyManagerPtr manager;

    /// One change to a fresh manager, and whether a revision counter moves with it.
    struct RevisionCase {
        // Shown as the trace text when an expectation fails, since all cases share the same two
        // check lines.
        const char* what;
        // Takes the manager as an argument because the one it must act on is made only after the
        // table of cases has been built.
        std::function<void(PropertyManager&)> change;
        // False is a check as well: the counter must then be exactly equal before and after.
        bool moves;
    };

    /// Runs each case on a manager set up anew and checks that `revision` moves as the case says.
    void ExpectRevisionMoves(const std::vector<RevisionCase>& cases, std::uint64_t (*revision)())
    {
        for (const RevisionCase& c : cases) {
            // The trace lives until the end of this loop pass, so it names only the case that is
            // running.
            SCOPED_TRACE(c.what);
            SetUp();
            // Read after SetUp, not before it: SetUp itself creates properties and moves the
            // process-wide counters, which would make every case look as if it moved them.
            const std::uint64_t before = revision();
            c.change(*manager);
            // Only a difference is asked for, not a step of one, so a change may move the counter
            // several times.
            if (c.moves)
                EXPECT_NE(revision(), before);
            else
                EXPECT_EQ(revision(), before);
        }
    }
};

} // namespace

// Walks through the plain queries on the fixture's manager, first as set up and then after one
// static value and one range have been changed. The order of the steps matters for "position",
// which is still at its default until SetStaticValue is called.
TEST_F(PropertyManagerFixture, OrderValuesAndFlags)
{
    // Names come back in the order of creation, not sorted; sorted, "name" would come first.
    EXPECT_EQ(manager->PropertyNames(), (std::vector<std::string>{"opacity", "position", "name", "speed"}));
    EXPECT_TRUE(manager->HasProperty("position"));
    EXPECT_FALSE(manager->HasProperty("scale"));
    // A property counts as static when it has no keyframes. "position" has the flag that lets it
    // be animated and is still static, because its list is empty.
    EXPECT_FALSE(manager->IsStatic("opacity"));
    EXPECT_TRUE(manager->IsStatic("position"));
    // Time 250 lies a quarter of the way from 0 to 1000, so the linear ramp from 0 to 100 gives
    // 25.
    EXPECT_EQ(boost::get<float>(manager->ValueAtTime("opacity", false, 250)), 25.0f);
    // Past the last keyframe the value holds at that keyframe's 100 and is not carried on along
    // the ramp, which would give 500 at time 5000.
    EXPECT_EQ(boost::get<float>(manager->ValueAtTime("opacity", 5000)), 100.0f);
    EXPECT_EQ(boost::get<float>(manager->StaticValue("opacity")), 100.0f) << "the static value stays apart";

    manager->SetStaticValue("position", QvPoint<3, float>{1.0f, 2.0f, 3.0f});
    using Point3 = QvPoint<3, float>;
    // With no keyframes the static value answers for any time, so 123 has no meaning of its own
    // here.
    EXPECT_EQ(boost::get<Point3>(manager->ValueAtTime("position", false, 123)).y, 2.0f);
    EXPECT_FALSE(manager->IsDefault("position"));
    EXPECT_TRUE(manager->IsDefault("name"));
    // The static value of "opacity" still equals its default of 100, so a comparison of those two
    // alone would call it default. The keyframes have to be looked at too.
    EXPECT_FALSE(manager->IsDefault("opacity")) << "keyframes make a property non-default";
    // A changed property is one that exists and is not at its default.
    for (const char* key : {"position", "name", "opacity", "no such property"})
        EXPECT_EQ(manager->IsChanged(key), manager->HasProperty(key) && !manager->IsDefault(key)) << key;
    // An unknown key gives false here, while StaticValue and ValueAtTime throw for one. In the
    // loop above, the && keeps IsDefault from being called for the missing key.
    EXPECT_FALSE(manager->IsChanged("no such property"));

    // Only Flag_AffectsOutput and Flag_RequestRender come through. "opacity" also has
    // Flag_CanAnimate, which is left out of the 3, and "position" has only Flag_CanAnimate and
    // Flag_Spatial, which leaves 0.
    EXPECT_EQ(manager->RenderOptionsFlags("opacity"), 3);
    EXPECT_EQ(manager->RenderOptionsFlags("position"), 0);
    EXPECT_TRUE(manager->CanAnimate("opacity"));
    EXPECT_FALSE(manager->CanAnimate("name"));
    EXPECT_TRUE(manager->IsSpatial("position"));
    // The kind of spatial data follows from the property having a three-component point as its
    // value together with the spatial flag.
    EXPECT_EQ(manager->KeyFrames("position").SpatialDataType(), KeyFrameList::SpatialData_3D);

    EXPECT_EQ(boost::get<float>(manager->Range("opacity").Maximum()), 100.0f);
    EXPECT_TRUE(manager->HasRange("opacity"));
    // A property made without a range still answers Range, with the limits of its value type. For
    // a double the lower limit is lowest(), a large negative number; min() would be the smallest
    // positive normal one.
    EXPECT_EQ(boost::get<double>(manager->Range("speed").Minimum()), std::numeric_limits<double>::lowest());
    // Both ends are written as doubles to match the type of "speed"; the literals 0 and 10 would
    // be ints and a different type.
    manager->SetRange("speed", 0.0, 10.0);
    EXPECT_EQ(boost::get<double>(manager->Range("speed").Maximum()), 10.0);
}

// Misuse by the caller is reported as std::invalid_argument with the key in the text, whereas
// faults in XML content are reported as std::runtime_error in the tests further down.
TEST_F(PropertyManagerFixture, RefusesUnknownKeysAndOtherTypes)
{
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // The last two rows use values that would convert without loss in plain C++: 5.0 is a double
    // and 0 and 1 are ints, while "opacity" holds floats. The manager does not convert between
    // number types, so both are refused.
    const Row rows[] = {
        {"static", [&] { manager->StaticValue("missing"); }, "Unknown property: missing"},
        {"value", [&] { manager->ValueAtTime("missing", false, 0); }, "Unknown property: missing"},
        {"keyframes", [&] { manager->KeyFrames("missing"); }, "Unknown property: missing"},
        {"set", [&] { manager->SetStaticValue("opacity", 5.0); }, "Property value type mismatch: opacity"},
        {"range", [&] { manager->SetRange("opacity", 0, 1); }, "Property value type mismatch: opacity"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            // Reached only when the call returned normally. An exception of another type is not
            // caught below and leaves the test body, which gtest also counts as a failure.
            ADD_FAILURE() << row.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), row.message) << row.name;
        }
    }
    // The refused 5.0 must not have been stored on the way to the exception.
    EXPECT_EQ(boost::get<float>(manager->StaticValue("opacity")), 100.0f);
}

// Code may hold on to the reference that KeyFrames returns, so creating, resetting, copying and
// reading must refill the list object in place and not put a new one there. The address taken at
// the start is compared after each of these.
TEST_F(PropertyManagerFixture, KeyFramesIsTheSameListOnEveryCall)
{
    KeyFrameList* list = &manager->KeyFrames("opacity");
    // Making another property is the step that would move the lists if they were stored directly
    // in a container that reallocates as it grows.
    manager->CreateProperty("extra", 1, PropertyManager::Flag_CanAnimate, nullptr);
    manager->SetStaticValue("opacity", 50.0f);
    manager->Reset();
    EXPECT_EQ(&manager->KeyFrames("opacity"), list);
    EXPECT_TRUE(list->IsEmpty()) << "a reset removes the keyframes in place";
    EXPECT_EQ(boost::get<double>(manager->StaticValue("speed")), 1.0);

    auto other = PropertyManager::Create();
    other->CreateProperty("opacity", 3.0f, PropertyManager::Flag_CanAnimate, nullptr);
    other->KeyFrames("opacity").Add(KeyFrame::Create(10, 1.0f, KeyFrame::TemporalLinear));
    // The copy replaces the content of the existing list: the reset left it empty, and the count
    // of 1 afterwards is the keyframe at time 10 from `other`.
    manager->TakeCopyOf(other, 0);
    EXPECT_EQ(&manager->KeyFrames("opacity"), list);
    EXPECT_EQ(list->Count(), 1);

    QDomDocument document;
    // Reading finds "opacity" by its key and fills the property already there, which is what keeps
    // the list's address. The properties that `other` lacks are dropped by the same call.
    manager->Deserialize(other->Serialize(document));
    EXPECT_EQ(&manager->KeyFrames("opacity"), list);
}

// Compares the two kinds of copy. With option 0 the keyframes are new objects with new identifiers
// but the same data; with CopyKeepIdentifier the identifiers are carried over. In both cases the
// source has to stay as it was.
TEST_F(PropertyManagerFixture, CopiesAreIndependentWithFreshKeyFrames)
{
    const PropertyManagerPtr copy = PropertyManager::Copy(manager, 0);
    EXPECT_EQ(copy->PropertyNames(), manager->PropertyNames());
    const KeyFrameList& source = manager->KeyFrames("opacity");
    KeyFrameList& copied = copy->KeyFrames("opacity");
    // Stops the test on a mismatch, since the loop below uses the source's count to index the
    // copy.
    ASSERT_EQ(copied.Count(), source.Count());
    for (int i = 0; i < source.Count(); ++i) {
        // Three separate things are checked: the keyframe is another object, it has another
        // identifier, and its data is equal. HasSameData therefore does not take the identifier
        // into account.
        EXPECT_NE(copied.AtIndex(i), source.AtIndex(i));
        EXPECT_NE(copied.AtIndex(i)->ID(), source.AtIndex(i)->ID());
        EXPECT_TRUE(copied.AtIndex(i)->HasSameData(*source.AtIndex(i)));
    }
    // From here the copy is changed in three ways: a keyframe's value goes from 0 to 50, the last
    // keyframe moves from 1000 to 2000, and a static string changes. The source must still show 0,
    // 1000 and "Layer", which fails if any of them were shared.
    copied.FirstByTime()->SetValue(50.0f);
    copied.Move(copied.LastByTime()->ID(), 2000);
    copy->SetStaticValue("name", std::wstring(L"Other"));
    EXPECT_EQ(boost::get<float>(source.FirstByTime()->Value()), 0.0f);
    EXPECT_EQ(source.LastByTime()->Time(), 1000);
    EXPECT_EQ(boost::get<std::wstring>(manager->StaticValue("name")), L"Layer");

    const PropertyManagerPtr same = PropertyManager::Copy(manager, KeyFrame::CopyKeepIdentifier);
    EXPECT_EQ(same->KeyFrames("opacity").Identifiers(), source.Identifiers());
    // A null pointer is refused with an exception and does not give back an empty manager.
    EXPECT_THROW(PropertyManager::Copy(PropertyManagerPtr(), 0), std::invalid_argument);
}

// Writes the manager, turns it into text, parses that text and compares each property field by
// field. Identifiers are part of the written form, so a keyframe read back has the same identifier
// as before, unlike one copied with option 0.
TEST_F(PropertyManagerFixture, SerialisesAndReadsBack)
{
    // Gives a keyframe fields that differ from a plain linear one, so that a field forgotten in
    // writing or reading shows up in HasSameData. The fractions used, such as 1.5 and 0.25, are
    // exact in binary, so a float holds them without rounding.
    KeyFramePtr bent = KeyFrame::Create(500, QvPoint<3, float>{5.0f, 6.0f, 7.0f}, KeyFrame::TemporalManualBezier);
    bent->SetTemporalIncomingControlPoint({-30.0f, 1.5f});
    bent->SetSpatialType(KeyFrame::SpatialManualBezier);
    bent->SetSpatialOutgoingControlPoint({1.0f, -2.0f, 0.25f});
    bent->SetSpatialControlPointsLocked(true);
    manager->KeyFrames("position").Add(bent);
    // Set on a list of its own so that the default type is seen to be stored for each list; the
    // other properties keep theirs.
    manager->KeyFrames("position").SetDefaultTemporalType(KeyFrame::TemporalSmooth);

    QDomDocument document;
    document.appendChild(manager->Serialize(document));
    QDomDocument reread;
    // Going through a string matters: handing over the DOM tree itself would skip the formatting
    // of numbers, the escaping and the parsing.
    ASSERT_TRUE(reread.setContent(document.toString()));
    const PropertyManagerPtr back = PropertyManager::CreateFromXml(reread.documentElement());

    // The loops below look keys up in both managers, and an unknown key throws, so the names must
    // agree before going on.
    ASSERT_EQ(back->PropertyNames(), manager->PropertyNames());
    for (const std::string& key : manager->PropertyNames()) {
        EXPECT_TRUE(PropertyValuesEqual(back->StaticValue(key), manager->StaticValue(key))) << key;
        EXPECT_TRUE(PropertyValuesEqual(back->DefaultValue(key), manager->DefaultValue(key))) << key;
        EXPECT_EQ(back->Flags(key), manager->Flags(key)) << key;
        EXPECT_EQ(back->HasRange(key), manager->HasRange(key)) << key;
        const KeyFrameList& a = manager->KeyFrames(key);
        const KeyFrameList& b = back->KeyFrames(key);
        EXPECT_EQ(b.DefaultTemporalType(), a.DefaultTemporalType()) << key;
        // AtIndex is about to be called on both lists with the same index, so a differing count
        // has to end the test here.
        ASSERT_EQ(b.Count(), a.Count()) << key;
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(b.AtIndex(i)->ID(), a.AtIndex(i)->ID());
            EXPECT_TRUE(b.AtIndex(i)->HasSameData(*a.AtIndex(i))) << key << " " << i;
        }
    }
    EXPECT_EQ(boost::get<float>(back->Range("opacity").Minimum()), 0.0f);
}

// Covers both ways such a number can get in: as an argument to KeyFrame::Create and through the
// setter on a keyframe that had a valid type. In both the number is turned into TemporalLinear as
// it is stored, so it cannot reach the written form.
TEST_F(PropertyManagerFixture, AKeyFrameOfANumberThatNamesNoTemporalTypeIsLinearAndReadsBack)
{
    // Such keyframes used to be written with the number and refused when the project was read.
    KeyFrameList& position = manager->KeyFrames("position");
    position.Add(KeyFrame::Create(0, QvPoint<3, float>{0.0f, 0.0f, 0.0f}, 0));
    KeyFramePtr later = KeyFrame::Create(800, QvPoint<3, float>{8.0f, 0.0f, 0.0f}, KeyFrame::TemporalSmooth);
    // The keyframe was smooth before, so the linear type expected below shows that an unknown
    // number replaces the old type; it is not ignored.
    later->SetTemporalType(7);
    position.Add(later);
    EXPECT_EQ(position.AtIndex(0)->TemporalType(), KeyFrame::TemporalLinear);
    EXPECT_EQ(position.AtIndex(1)->TemporalType(), KeyFrame::TemporalLinear);

    QDomDocument document;
    document.appendChild(manager->Serialize(document));
    QDomDocument reread;
    ASSERT_TRUE(reread.setContent(document.toString()));
    // The reader refuses an unknown temporal type, as a row of BadXmlIsRefusedAndChangesNothing
    // shows, so this call would throw if 0 or 7 had been written out.
    const PropertyManagerPtr back = PropertyManager::CreateFromXml(reread.documentElement());
    ASSERT_EQ(back->KeyFrames("position").Count(), 2);
    EXPECT_EQ(back->KeyFrames("position").AtIndex(0)->TemporalType(), KeyFrame::TemporalLinear);
}

// Each piece of XML is read twice: into the filled manager, which must come out unchanged, and
// into an empty one, which must come out empty and usable. The two are checked apart because an
// empty manager is filled directly while it reads.
TEST_F(PropertyManagerFixture, BadXmlIsRefusedAndChangesNothing)
{
    struct Row {
        const char* name;
        const char* xml;
    };
    // All rows are well-formed XML and each breaks one rule of the content. The rows with a
    // repeated key cover three situations: a key new to the manager, one it already has, and one
    // whose repeat comes after another property, so that matching against the existing order
    // cannot hide it. The handle row gives one number where a control point needs two.
    const Row rows[] = {
        {"wrong root", "<Other/>"},
        {"no key",
         "<PropertyManager><Property><Default Type='2'>1</Default><Static "
         "Type='2'>1</Static></Property></PropertyManager>"},
        {"no default", "<PropertyManager><Property Key='a'><Static Type='2'>1</Static></Property></PropertyManager>"},
        {"static of another type",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static "
         "Type='3'>1</Static></Property></PropertyManager>"},
        {"bad number",
         "<PropertyManager><Property Key='a'><Default Type='2'>one</Default><Static "
         "Type='2'>1</Static></Property></PropertyManager>"},
        {"twice",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static></Property>"
         "<Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static></Property></PropertyManager>"},
        {"keyframe without time",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static>"
         "<KeyFrames><KeyFrame><Value Type='2'>1</Value></KeyFrame></KeyFrames></Property></PropertyManager>"},
        {"keyframe of another type",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static>"
         "<KeyFrames><KeyFrame Time='0'><Value Type='0'>1</Value></KeyFrame></KeyFrames></Property></PropertyManager>"},
        {"unknown temporal type",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static>"
         "<KeyFrames><KeyFrame Time='0' TemporalType='9'><Value "
         "Type='2'>1</Value></KeyFrame></KeyFrames></Property></PropertyManager>"},
        {"two at one time",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static><KeyFrames>"
         "<KeyFrame Time='0'><Value Type='2'>1</Value></KeyFrame><KeyFrame Time='0'><Value "
         "Type='2'>2</Value></KeyFrame>"
         "</KeyFrames></Property></PropertyManager>"},
        {"twice, a key the manager has",
         "<PropertyManager><Property Key='opacity'><Default Type='2'>1</Default><Static Type='2'>1</Static></Property>"
         "<Property Key='opacity'><Default Type='2'>1</Default><Static Type='2'>1</Static></Property>"
         "</PropertyManager>"},
        {"twice, out of the manager's order",
         "<PropertyManager><Property Key='speed'><Default Type='3'>1</Default><Static Type='3'>1</Static></Property>"
         "<Property Key='opacity'><Default Type='2'>1</Default><Static Type='2'>1</Static></Property>"
         "<Property Key='speed'><Default Type='3'>1</Default><Static Type='3'>1</Static></Property>"
         "</PropertyManager>"},
        {"bad handle",
         "<PropertyManager><Property Key='a'><Default Type='2'>1</Default><Static Type='2'>1</Static><KeyFrames>"
         "<KeyFrame Time='0' TemporalIn='1'><Value "
         "Type='2'>1</Value></KeyFrame></KeyFrames></Property></PropertyManager>"},
    };
    // Taken once, since the same manager goes through all the rows. A property left behind by one
    // row would also show in the checks of the later ones.
    const std::vector<std::string> names = manager->PropertyNames();
    for (const Row& row : rows) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(row.xml))) << row.name;
        EXPECT_THROW(manager->Deserialize(document.documentElement()), std::runtime_error) << row.name;
        EXPECT_EQ(manager->PropertyNames(), names) << row.name;
        // The two rows that repeat "opacity" bring it without keyframes, so a partly applied read
        // would show up as a count of 0 here.
        EXPECT_EQ(manager->KeyFrames("opacity").Count(), 2) << row.name;
        // A manager without properties reads straight into itself: a fault leaves it empty and
        // able to take properties again.
        auto empty = PropertyManager::Create();
        // Several rows fail only inside or after a property that has already been started, so the
        // empty manager has to drop what it had taken so far.
        EXPECT_THROW(empty->Deserialize(document.documentElement()), std::runtime_error) << row.name;
        EXPECT_EQ(empty->Count(), 0) << row.name;
        EXPECT_FALSE(empty->HasProperty("a")) << row.name;
        EXPECT_FALSE(empty->HasProperty("opacity")) << row.name;
        // Uses the key that many of the rows use, and another value type. An entry for "a" left
        // over from the failed read would give a wrong name list or a wrong value in the next two
        // checks.
        empty->CreateProperty("a", 5, 0, nullptr);
        EXPECT_EQ(empty->PropertyNames(), std::vector<std::string>{"a"}) << row.name;
        EXPECT_EQ(boost::get<int>(empty->StaticValue("a")), 5) << row.name;
    }
}

// Reading makes the manager equal to what was written, but the properties that match by key keep
// their place and their list object. Everything else about them, including type, default, flags
// and range, is taken from the XML.
TEST_F(PropertyManagerFixture, ReadingIntoAManagerMatchesPropertiesByKeyWhateverTheirOrder)
{
    // Written in another order than the manager's, with a key the manager lacks and without one
    // it has: those it keeps stay in place with their lists, the new one comes last, the missing
    // one goes.
    auto other = PropertyManager::Create();
    // The written order is speed, extra, opacity, position, while the manager has opacity,
    // position, name, speed. Dropping "name" and adding "extra" at the end gives opacity,
    // position, speed, extra.
    other->CreateProperty("speed", 2.5, 0, nullptr);
    other->CreateProperty("extra", 7, PropertyManager::Flag_CanAnimate, nullptr);
    other->CreateProperty("opacity", 3.0f, PropertyManager::Flag_AffectsOutput, nullptr);
    other->KeyFrames("opacity").Add(KeyFrame::Create(10, 40.0f, KeyFrame::TemporalLinear));
    other->CreateProperty("position", QvPoint<3, float>{1.0f, 2.0f, 3.0f}, 0, nullptr);
    KeyFrameList* opacity = &manager->KeyFrames("opacity");
    KeyFrameList* position = &manager->KeyFrames("position");

    // The second pass reads into a manager that already holds exactly these four keys, so nothing
    // is added or removed, and the result must be the same as after the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in another order" : "in the manager's order");
        QDomDocument document;
        manager->Deserialize(other->Serialize(document));
        EXPECT_EQ(manager->PropertyNames(), (std::vector<std::string>{"opacity", "position", "speed", "extra"}));
        EXPECT_FALSE(manager->HasProperty("name"));
        EXPECT_THROW(manager->StaticValue("name"), std::invalid_argument);
        EXPECT_EQ(&manager->KeyFrames("opacity"), opacity);
        EXPECT_EQ(&manager->KeyFrames("position"), position);
        ASSERT_EQ(opacity->Count(), 1);
        EXPECT_EQ(opacity->AtIndex(0)->Time(), 10);
        // The identifier is read from the XML, so the keyframe keeps it even though the list
        // object belongs to this manager.
        EXPECT_EQ(opacity->AtIndex(0)->ID(), other->KeyFrames("opacity").AtIndex(0)->ID());
        EXPECT_EQ(boost::get<float>(manager->DefaultValue("opacity")), 3.0f);
        // The fixture gives "opacity" a range, but the written property has none, and a missing
        // range clears the old one. Its three flags are likewise replaced by the single one
        // written, not joined with it.
        EXPECT_FALSE(manager->HasRange("opacity"));
        EXPECT_EQ(manager->Flags("opacity"), PropertyManager::Flag_AffectsOutput);
        EXPECT_EQ(boost::get<double>(manager->StaticValue("speed")), 2.5);
        EXPECT_EQ(boost::get<int>(manager->StaticValue("extra")), 7);
        EXPECT_EQ(manager->Flags("extra"), PropertyManager::Flag_CanAnimate);
        EXPECT_EQ(manager->StaticValue("position").which(), PropertyValueType_Point3);
    }
    // Every key still finds its own property after the reads.
    manager->RemoveProperty("speed");
    // "name" was dropped by the read, so this makes a new property at the end and does not bring
    // back the old place between "position" and "speed".
    manager->CreateProperty("name", std::wstring(L"Back"), 0, nullptr);
    EXPECT_EQ(manager->PropertyNames(), (std::vector<std::string>{"opacity", "position", "extra", "name"}));
    EXPECT_EQ(boost::get<std::wstring>(manager->StaticValue("name")), L"Back");
    EXPECT_EQ(boost::get<int>(manager->StaticValue("extra")), 7);
}

// The expected result is worked out with QString::toFloat for each text and not listed in a table,
// so the test asks for agreement with Qt, whatever Qt decides about overflow, tiny numbers or
// "nan".
TEST(PropertyManagerXml, HandlesAndInfluencesReadAsTheGeneralNumberReadingTakesThem)
{
    // The program writes plain decimals; anything else (hand edits, numbers a float cannot hold)
    // reads, or is refused, as QString::toFloat takes each number.
    const char* texts[] = {"1.5", " -2.25 ", "0",    "-0",    "1e3",   "2.5E-3", "+4",
                           "3.",  ".5",      "1e39", "-1e39", "1e-50", "1e-40",  "inf",
                           "nan", "1,5",     "0x10", "",      "abc",   "1e+38",  "3.4028235e38"};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("'") + text + "'");
        bool ok = false;
        const float expected = QString::fromLatin1(text).toFloat(&ok);
        // False tests a single number in InfluenceIn, true tests the same text twice in
        // TemporalIn, which holds the two coordinates of a control point.
        for (const bool pair : {false, true}) {
            const QByteArray attribute =
                pair ? QByteArray("TemporalIn='") + text + " " + text + "'" : QByteArray("InfluenceIn='") + text + "'";
            // For the text with spaces around it the pair becomes ' -2.25   -2.25 ', so runs of
            // spaces between the numbers and at the ends must not be taken for further, empty
            // numbers.
            const QByteArray xml =
                "<PropertyManager><Property Key='k'><Default Type='2'>1</Default><Static Type='2'>1</Static>"
                "<KeyFrames><KeyFrame Time='0' "
                + attribute + "><Value Type='2'>1</Value></KeyFrame></KeyFrames></Property></PropertyManager>";
            XmlDocument document;
            ASSERT_TRUE(document.Read(xml));
            // An empty text is no number, but two empty ones leave no numbers at all.
            if (!ok || (pair && *text == '\0')) {
                // One bad number makes the whole read fail; it is not replaced by a default.
                EXPECT_THROW(PropertyManager::CreateFromXml(document.RootElementNode()), std::runtime_error) << pair;
                continue;
            }
            const PropertyManagerPtr read = PropertyManager::CreateFromXml(document.RootElementNode());
            const KeyFramePtr keyFrame = read->KeyFrames("k").AtIndex(0);
            // The value is compared by its bytes below because == treats 0 and -0 as equal, and a
            // reader that lost the sign of "-0" would pass. NaN is handled apart: it does not
            // equal itself, and its bit pattern may vary.
            const float got = pair ? keyFrame->TemporalIncomingControlPoint().x : keyFrame->TemporalIncomingInfluence();
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << pair;
            else
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected << " " << pair;
            // Both coordinates come from the same text, so y must have the same bytes as x. This
            // finds a reader that takes only the first number or treats the second one
            // differently.
            if (pair) {
                EXPECT_EQ(std::memcmp(&keyFrame->TemporalIncomingControlPoint().y, &got, sizeof got), 0) << pair;
            }
        }
    }
}

// Reading goes by element name, not by position: stray texts, comments, processing instructions
// and unknown elements are passed over at each level, and the fields of a property may come in any
// order.
TEST(PropertyManagerXml, ElementsAreFoundAmongCommentsTextsAndOtherElements)
{
    // A hand-edited file: notes, stray elements and texts between the elements that count, the
    // fields of a property out of their usual order, a value split by a note, a non-ASCII key.
    const QByteArray xml = "<PropertyManager>stray<!--note--><?tool Property?><Other Key='x'/>"
                           "<Property Key='\xc3\xa9t\xc3\xa9' Flags='2'><Static Type=' 0'>3</Static><!--c-->"
                           "<Default Type='0'>1<!--c-->2</Default><Range><Maximum Type='0'>9</Maximum>"
                           "<Minimum Type='0'>-1</Minimum></Range><KeyFrames><!--k--><Other Time='5'/>"
                           "<KeyFrame Time='10'>t<!--v--><Other Type='1'/><Value Type='0'>7</Value></KeyFrame>"
                           "</KeyFrames></Property>x<Property Key='b'><Default Type='0'>4</Default>"
                           "<Static Type='0'>5</Static></Property><!--end--></PropertyManager>";
    XmlDocument document;
    ASSERT_TRUE(document.Read(xml)) << document.ErrorText().toStdString();
    const PropertyManagerPtr read = PropertyManager::CreateFromXml(document.RootElementNode());
    // The key is given as UTF-8 bytes in the XML and is turned into a std::string through QString
    // here, so that it is compared in the form in which the manager holds its keys.
    const std::string key = QString::fromUtf8("\xc3\xa9t\xc3\xa9").toStdString();
    ASSERT_EQ(read->PropertyNames(), (std::vector<std::string>{key, "b"}));
    // This value's type attribute is written with a leading space, ' 0', and is still read as the
    // same type as the plain '0' of the default.
    EXPECT_EQ(boost::get<int>(read->StaticValue(key)), 3);
    // The text is "1", a comment, then "2". The pieces on either side of the comment are joined
    // before the number is read, which gives 12; reading only the first text node would give 1.
    EXPECT_EQ(boost::get<int>(read->DefaultValue(key)), 12);
    EXPECT_EQ(read->Flags(key), 2);
    ASSERT_TRUE(read->HasRange(key));
    // The maximum is written before the minimum, so reading the two by position would swap them
    // and give 9 here.
    EXPECT_EQ(boost::get<int>(read->Range(key).Minimum()), -1);
    EXPECT_EQ(boost::get<int>(read->Range(key).Maximum()), 9);
    const KeyFrameList& keyFrames = read->KeyFrames(key);
    // The unknown element with a Time of 5 must not become a keyframe; the only one is at time 10.
    // The unknown element inside it, which has a Type of its own, must not be taken for its value
    // either.
    ASSERT_EQ(keyFrames.Count(), 1);
    EXPECT_EQ(keyFrames.AtIndex(0)->Time(), 10);
    EXPECT_EQ(boost::get<int>(keyFrames.AtIndex(0)->Value()), 7);
    EXPECT_EQ(boost::get<int>(read->StaticValue("b")), 5);
    EXPECT_EQ(boost::get<int>(read->DefaultValue("b")), 4);
}

// Each text is put in both the default and the static value of one property, in a type that the
// rows show to hold an int ('0') or a truth value ('4').
TEST(PropertyManagerXml, WholeNumbersAndTruthValuesReadAsWrittenOrByHand)
{
    // Files the program writes hold plain digits; hand-edited ones may hold spaces, signs, character
    // data or too many digits, and read as the general number reading reads them.
    struct Row {
        const char* type;
        const char* text;
        bool ok;
        // Looked at only when `ok` is true; the refused rows fill it with a placeholder.
        PropertyValue expected;
    };
    // The bounds of int are both accepted, while 2147483648, one more than the largest, is refused
    // and does not wrap round to a negative number. Truth values are stricter than numbers: "-0"
    // and "01" would be fine as whole numbers but are refused here, and so is "2".
    const Row rows[] = {
        {"0", "42", true, 42},
        {"0", "-7", true, -7},
        {"0", "007", true, 7},
        {"0", " 12 ", true, 12},
        {"0", "+5", true, 5},
        {"0", "<![CDATA[9]]>", true, 9},
        {"0", "2147483647", true, 2147483647},
        {"0", "-2147483648", true, std::numeric_limits<int>::min()},
        {"0", "2147483648", false, 0},
        {"0", "1 2", false, 0},
        {"0", "12a", false, 0},
        {"0", "", false, 0},
        {"0", "-", false, 0},
        {"4", "1", true, true},
        {"4", "0", true, false},
        {"4", " 1 ", true, true},
        {"4", "true", true, true},
        {"4", "2", false, false},
        {"4", "-0", false, false},
        {"4", "01", false, false},
        {" 0", "3", true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " '" + row.text + "'");
        // The text goes into the XML without escaping, which is what lets the character data row
        // arrive as a real CDATA section.
        const QByteArray xml = QByteArray("<PropertyManager><Property Key='k' Flags='3'><Default Type='") + row.type
            + "'>" + row.text + "</Default><Static Type='" + row.type + "'>" + row.text
            + "</Static></Property></PropertyManager>";
        XmlDocument document;
        ASSERT_TRUE(document.Read(xml));
        if (!row.ok) {
            EXPECT_THROW(PropertyManager::CreateFromXml(document.RootElementNode()), std::runtime_error);
            continue;
        }
        const PropertyManagerPtr read = PropertyManager::CreateFromXml(document.RootElementNode());
        EXPECT_TRUE(PropertyValuesEqual(read->StaticValue("k"), row.expected));
        EXPECT_TRUE(PropertyValuesEqual(read->DefaultValue("k"), row.expected));
        // Checks the held type by itself, so that an int of 1 could not stand in for the truth
        // value true.
        EXPECT_EQ(read->StaticValue("k").which(), row.expected.which());
        // The attribute is read by the same property pass as the values, and must be right
        // whatever type they have.
        EXPECT_EQ(read->Flags("k"), 3);
    }
}

// The process-wide property-set revision moves with every property made, redefined or removed
// and every copy or read that may replace properties; value and keyframe edits leave it, and so
// do reads.
TEST_F(PropertyManagerFixture, ThePropertySetRevisionMovesOnlyWhenPropertiesComeOrGo)
{
    using Point3 = QvPoint<3, float>;
    // Made once, outside the cases, because making it moves the counter. Cases that need a source
    // or XML use these, so that only the change itself falls between the two readings.
    const PropertyManagerPtr source = PropertyManager::Copy(manager, 0);
    QDomDocument document;
    document.appendChild(source->Serialize(document));
    // What counts is whether properties may have been replaced, not whether the set ended up
    // different. The copy and the XML come from a manager with the same keys, yet both are
    // expected to move the counter. The last case ignores its argument and changes another
    // manager, because the counter belongs to the process.
    const std::vector<RevisionCase> cases = {
        {"reading values, flags and keyframes",
         [](PropertyManager& m) {
             (void)m.ValueAtTime("opacity", 100);
             (void)m.StaticValue("position");
             (void)m.Flags("name");
             (void)m.Range("opacity");
             (void)m.KeyFrames("opacity").Count();
             (void)m.PropertyNames();
         },
         false},
        {"a static value",
         [](PropertyManager& m) {
             m.SetStaticValue("position", Point3{1, 2, 3});
         },
         false},
        {"a default value", [](PropertyManager& m) { m.SetDefaultValue("speed", 2.0); }, false},
        {"a range", [](PropertyManager& m) { m.SetRange("opacity", 0.0f, 50.0f); }, false},
        {"flags", [](PropertyManager& m) { m.SetFlags("name", PropertyManager::Flag_ResetDisabled); }, false},
        {"a keyframe through the list", [](PropertyManager& m) { m.KeyFrames("position").Set(10, Point3{}); }, false},
        {"a reset", [](PropertyManager& m) { m.Reset(); }, false},
        {"one value taken", [&](PropertyManager& m) { m.TakeValueOf("opacity", *source, "opacity"); }, false},
        {"a new property", [](PropertyManager& m) { m.CreateProperty("scale", 1.0); }, true},
        {"a property redefined", [](PropertyManager& m) { m.CreateProperty("speed", 3.0); }, true},
        {"a property removed", [](PropertyManager& m) { m.RemoveProperty("name"); }, true},
        {"a copy taken", [&](PropertyManager& m) { m.TakeCopyOf(*source, 0); }, true},
        {"read from XML", [&](PropertyManager& m) { m.Deserialize(document.documentElement()); }, true},
        {"a new manager's properties", [](PropertyManager&) { PropertyManager::Create()->CreateProperty("a", 1.0); },
         true},
    };
    // The counter is passed as a plain function, so the same helper serves both revisions.
    ExpectRevisionMoves(cases, &PropertySetRevision);
    // A read that fails changes nothing, the revision included.
    const std::uint64_t before = PropertySetRevision();
    // The property in this document has neither key nor values. The manager used is the one left
    // from the last case, and the counter was read just before, so the failed read is all that
    // lies between the two readings.
    QDomDocument bad;
    ASSERT_TRUE(bad.setContent(QStringLiteral("<PropertyManager><Property/></PropertyManager>")));
    EXPECT_THROW(manager->Deserialize(bad.documentElement()), std::runtime_error);
    EXPECT_EQ(PropertySetRevision(), before);
}

// The process-wide edit revision moves with every change a written form of the properties would
// show: values, ranges, flags, key frame lists and each key frame's own setters; reads and
// writing out leave it.
TEST_F(PropertyManagerFixture, TheEditRevisionMovesWithEveryValueOrKeyFrameEdit)
{
    using Point3 = QvPoint<3, float>;
    // As in the test above, the copy and the written form are prepared before any case runs,
    // because creating them moves the counter being tested.
    const PropertyManagerPtr source = PropertyManager::Copy(manager, 0);
    QDomDocument written;
    written.appendChild(source->Serialize(written));
    // Differs from the fixture in what adopting takes over: "name" has no flags there, and here it
    // affects the output. Without such a difference the last case would have nothing to change.
    PropertyManager defined;
    defined.CreateProperty("name", std::wstring(), PropertyManager::Flag_AffectsOutput);
    // Gives the "opacity" keyframe at time 0 of the manager passed in. It has to be looked up
    // inside each case, because every case runs on a new manager with new keyframes.
    const auto first = [](PropertyManager& m) { return m.KeyFrames("opacity").AtIndex(0); };
    // Several cases that leave the set revision alone move this one, among them a static value, a
    // reset and a keyframe edit. The keyframe cases call setters on the keyframe itself, without
    // going through the manager or the list, so the counter must be reached from there too.
    const std::vector<RevisionCase> cases = {
        {"reading values, flags and keyframes",
         [](PropertyManager& m) {
             (void)m.ValueAtTime("opacity", 100);
             (void)m.StaticValue("position");
             (void)m.Flags("name");
             (void)m.Range("opacity");
             (void)m.KeyFrames("opacity").Count();
             (void)m.IsChanged("opacity");
             (void)m.PropertyNames();
         },
         false},
        {"writing out",
         [](PropertyManager& m) {
             // Writing goes into a document of its own and only reads the manager, so saving must
             // not make the properties look edited.
             XmlDocument document;
             XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
             m.Serialize(root);
         },
         false},
        {"a static value",
         [](PropertyManager& m) {
             m.SetStaticValue("position", Point3{1, 2, 3});
         },
         true},
        {"a default value", [](PropertyManager& m) { m.SetDefaultValue("speed", 2.0); }, true},
        {"a range", [](PropertyManager& m) { m.SetRange("opacity", 0.0f, 50.0f); }, true},
        {"flags", [](PropertyManager& m) { m.SetFlags("name", PropertyManager::Flag_ResetDisabled); }, true},
        {"a reset", [](PropertyManager& m) { m.Reset(); }, true},
        {"one property reset", [](PropertyManager& m) { m.Reset("opacity"); }, true},
        {"one value taken", [&](PropertyManager& m) { m.TakeValueOf("opacity", *source, "opacity"); }, true},
        {"a keyframe set through the list", [](PropertyManager& m) { m.KeyFrames("position").Set(10, Point3{}); },
         true},
        {"a keyframe added",
         [](PropertyManager& m) { m.KeyFrames("opacity").Add(KeyFrame::Create(500, 5.0f, KeyFrame::TemporalLinear)); },
         true},
        {"a keyframe moved", [&](PropertyManager& m) { m.KeyFrames("opacity").Move(first(m)->ID(), 250); }, true},
        {"a keyframe removed", [&](PropertyManager& m) { m.KeyFrames("opacity").Remove(first(m)->ID()); }, true},
        {"keyframes cleared", [](PropertyManager& m) { m.KeyFrames("opacity").Clear(); }, true},
        {"the list's default type",
         [](PropertyManager& m) { m.KeyFrames("opacity").SetDefaultTemporalType(KeyFrame::TemporalSmooth); }, true},
        {"a keyframe's value", [&](PropertyManager& m) { first(m)->SetValue(42.0f); }, true},
        {"a keyframe's temporal type", [&](PropertyManager& m) { first(m)->SetTemporalType(KeyFrame::TemporalSmooth); },
         true},
        {"a keyframe's handle",
         [&](PropertyManager& m) {
             // The setter takes the whole control point, and the change must be noticed although
             // the keyframe keeps its time and value.
             first(m)->SetTemporalOutgoingControlPoint(KeyFrame::TemporalControlPoint{5, 1});
         },
         true},
        {"a keyframe's influence", [&](PropertyManager& m) { first(m)->SetTemporalIncomingInfluence(20.0f); }, true},
        {"a keyframe's spatial type", [&](PropertyManager& m) { first(m)->SetSpatialType(KeyFrame::SpatialNone); },
         true},
        {"a keyframe's lock", [&](PropertyManager& m) { first(m)->SetSpatialControlPointsLocked(true); }, true},
        {"a new property", [](PropertyManager& m) { m.CreateProperty("scale", 1.0); }, true},
        {"read from XML", [&](PropertyManager& m) { m.Deserialize(written.documentElement()); }, true},
        {"a new manager read from XML",
         [&](PropertyManager&) { (void)PropertyManager::CreateFromXml(written.documentElement()); }, true},
        {"definitions that change the render options", [&](PropertyManager& m) { m.AdoptDefinitions(defined); }, true},
    };
    ExpectRevisionMoves(cases, &PropertyEditRevision);
}

// A definition brings the properties a manager lacks, with their defaults, flags and ranges, and
// the render options of those it has, which keep their values, other flags and keyframes.
TEST_F(PropertyManagerFixture, AdoptedDefinitionsAddWhatIsMissingAndSetTheRenderOptions)
{
    // Moves the value away from the definition's 100, so that the check for 40 below can tell a
    // kept value from an adopted one.
    manager->SetStaticValue("opacity", 40.0f);
    PropertyManager defined;
    const PropertyValueRange scaleRange(0.5, 4.0);
    defined.CreateProperty("scale", 1.0, PropertyManager::Flag_CanAnimate, &scaleRange);
    // Differs from the manager's "opacity" on purpose: it has no range, lacks Flag_CanAnimate and
    // has only one of the two render options. Each difference tests whether adopting keeps or
    // replaces that part.
    defined.CreateProperty("opacity", 100.0f, PropertyManager::Flag_AffectsOutput, nullptr);
    defined.CreateProperty("position", QvPoint<3, float>{}, PropertyManager::Flag_RequestRender, nullptr);
    defined.CreateProperty("blend", 0, 0, nullptr);
    const std::uint64_t before = PropertySetRevision();
    manager->AdoptDefinitions(defined);
    EXPECT_NE(PropertySetRevision(), before);

    EXPECT_EQ(manager->PropertyNames(),
              (std::vector<std::string>{"opacity", "position", "name", "speed", "scale", "blend"}));
    // Kept: value, keyframes, the flags other than the render options.
    EXPECT_EQ(boost::get<float>(manager->StaticValue("opacity")), 40.0f);
    // The definition has no keyframes for "opacity", and that must not empty the manager's list.
    EXPECT_EQ(manager->KeyFrames("opacity").Count(), 2);
    // The render options are replaced, not added to: Flag_RequestRender is gone because the
    // definition lacks it. Flag_CanAnimate stays although the definition lacks that too, since it
    // is not a render option.
    EXPECT_EQ(manager->Flags("opacity"), PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput);
    // A definition without a range does not take away the range the property has, unlike reading
    // from XML, where a missing range clears it.
    EXPECT_EQ(boost::get<float>(manager->Range("opacity").maximum), 100.0f);
    EXPECT_EQ(manager->Flags("position"),
              PropertyManager::Flag_CanAnimate | PropertyManager::Flag_Spatial | PropertyManager::Flag_RequestRender);
    // The definition says nothing about "name", so the property stays and its flags are untouched.
    EXPECT_EQ(manager->Flags("name"), 0);
    // Added as defined.
    EXPECT_EQ(boost::get<double>(manager->StaticValue("scale")), 1.0);
    EXPECT_EQ(manager->Flags("scale"), PropertyManager::Flag_CanAnimate);
    ASSERT_TRUE(manager->HasRange("scale"));
    EXPECT_EQ(boost::get<double>(manager->Range("scale").maximum), 4.0);
    EXPECT_FALSE(manager->HasRange("blend"));
    EXPECT_EQ(boost::get<int>(manager->DefaultValue("blend")), 0);

    // Adopting the same again, or a manager's own definitions, changes nothing.
    const std::uint64_t edits = PropertyEditRevision();
    // After the first call no key is missing and the render options already agree, so the repeat
    // has nothing to do, and the edit counter must show that. Passing the manager to itself must
    // also work while it is both source and target.
    manager->AdoptDefinitions(defined);
    manager->AdoptDefinitions(*manager);
    EXPECT_EQ(PropertyEditRevision(), edits);
    // The fixture's four properties plus "scale" and "blend".
    EXPECT_EQ(manager->Count(), 6);
}

// Keys are found however many a manager holds, after removals in the middle and when added again,
// in creation order throughout.
TEST(PropertyManagerKeys, ManyKeysAreFoundAfterRemovalsAndAdditions)
{
    PropertyManager manager;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        // Every third key gets a long ending, so keys of quite different lengths that share the
        // same beginning live side by side.
        const std::string key = "property" + std::to_string(i) + (i % 3 == 0 ? "WithALongerNameThanMost" : "");
        manager.CreateProperty(key, float(i));
        expected.push_back(key);
    }
    // Goes from the back to the front because `expected` is erased by position: removing entry 90
    // first leaves entries 0 to 89 where they are, so expected[i] is still the key made with
    // number i.
    for (int i = 90; i >= 0; i -= 10) {
        manager.RemoveProperty(expected[std::size_t(i)]);
        expected.erase(expected.begin() + i);
    }
    // This key was removed by the loop above and is now made again. It must come last, not in its
    // old place, and hold 500 instead of 50. The manager ends with 100 - 10 + 1 = 91 properties.
    manager.CreateProperty("property50", 500.0f);
    expected.push_back("property50");
    EXPECT_EQ(manager.PropertyNames(), expected);
    EXPECT_EQ(manager.Count(), int(expected.size()));
    for (const std::string& key : expected) {
        ASSERT_TRUE(manager.HasProperty(key)) << key;
        const float value = boost::get<float>(manager.StaticValue(key));
        // "property" has 8 letters, so substr(8) starts at the number, and std::stof stops at the
        // first character that is not part of it: "3WithALongerNameThanMost" gives 3.
        EXPECT_EQ(value, key == "property50" ? 500.0f : std::stof(key.substr(8))) << key;
    }
    // Mixes removed keys with texts that only resemble keys. Number 90 was made with the long
    // ending, so "property90" is merely the beginning of a key, just like "property"; a lookup
    // that compares only part of the text would find them.
    for (const char* gone : {"property0WithALongerNameThanMost", "property10", "property90", "property", ""})
        EXPECT_FALSE(manager.HasProperty(gone)) << gone;
    EXPECT_THROW(manager.StaticValue("property20"), std::invalid_argument);
}

// A manager read from XML takes its index size from the element's children; every key must be
// found, in order, at every size around where the index grows, and so must keys added after.
TEST(PropertyManagerKeys, AReadManagerFindsEveryKeyAndKeepsGrowing)
{
    // The counts lie just below, at and just above 8 and 16, with none and far more at the ends.
    for (const int count : {0, 1, 7, 8, 9, 16, 17, 100, 1000}) {
        PropertyManager written;
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i) {
            keys.push_back("key" + std::to_string(i));
            written.CreateProperty(keys.back(), float(i));
        }
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        written.Serialize(root);
        // Other nodes between the properties are passed over, as many as the properties.
        QString text = document.ToXmlString();
        // The space after "<Property" keeps the replacement from matching the "<PropertyManager"
        // start tag. Each property then has a comment and an unknown element before it, so the
        // element has three times as many children as properties.
        text.replace(QStringLiteral("<Property "), QStringLiteral("<!-- a note --><Other/><Property "));
        XmlDocument read;
        ASSERT_TRUE(read.Read(text)) << count;
        PropertyManager manager;
        // The written manager is a child of the root, so it is looked up by name before it is
        // read.
        manager.Deserialize(read.RootElementNode().ChildNode("PropertyManager"));
        ASSERT_EQ(manager.PropertyNames(), keys) << count;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(boost::get<float>(manager.StaticValue(keys[std::size_t(i)])), float(i)) << count;
        // Forty more keys push the manager past whatever room the read prepared, so growth after a
        // read is covered as well, also from a count of 0.
        for (int i = 0; i < 40; ++i) {
            keys.push_back("later" + std::to_string(i));
            manager.CreateProperty(keys.back(), float(-i));
        }
        EXPECT_EQ(manager.PropertyNames(), keys) << count;
        for (const std::string& key : keys)
            EXPECT_TRUE(manager.HasProperty(key)) << count << " " << key;
        // Keys run from 0 to count - 1, so this is the first one that was never written; for a
        // count of 0 it is "key0".
        EXPECT_FALSE(manager.HasProperty("key" + std::to_string(count))) << count;
    }
}

// The identifier properties a manager lists are those of identifier values among all its
// properties, in their order, whatever made, changed, copied, read or removed them.
TEST_F(PropertyManagerFixture, TheIdentifierPropertiesListedAreThoseOfIdentifierValuesInOrder)
{
    // Its exact value does not matter below; it is there to make properties whose value has the
    // identifier type.
    const qvtl::QvID named = qvtl::QvID::Generate();
    // Collects the keys through ForEachIdentifierProperty, the function being tested, and checks
    // that the reported type and the value agree. `walked` gets the same list by filtering a pass
    // over all properties, so the two can be held against each other in each case.
    const auto listed = [](const PropertyManager& properties) {
        std::vector<std::string> keys;
        properties.ForEachIdentifierProperty(
            [&](std::string_view key, int valueType, const PropertyValue& value, const KeyFrameList&) {
                EXPECT_EQ(valueType, PropertyValueType_ID) << key;
                EXPECT_EQ(value.which(), PropertyValueType_ID) << key;
                // Makes a string of its own from the view, so the list does not depend on text
                // owned by the manager.
                keys.emplace_back(key);
            });
        return keys;
    };
    const auto walked = [](const PropertyManager& properties) {
        std::vector<std::string> keys;
        properties.ForEachProperty([&](std::string_view key, int valueType, const PropertyValue&, const KeyFrameList&) {
            if (valueType == PropertyValueType_ID)
                keys.emplace_back(key);
        });
        return keys;
    };
    // Two identifiers after the properties the manager has ("opacity", "position", "name" and
    // "speed" in the fixture's).
    const auto withIdentifiers = [&](PropertyManager& properties) {
        // One identifier is real and the other is null. Both must be listed, because the type of
        // the value decides and not whether it names anything.
        properties.CreateProperty("source", PropertyValue(named), 0);
        properties.CreateProperty("matte", PropertyValue(qvtl::QvID::Null()), 0);
    };
    const auto read = [](PropertyManager& into, const PropertyManager& from) {
        QDomDocument document;
        into.Deserialize(from.Serialize(document));
    };
    struct Case {
        const char* what;
        std::function<void(PropertyManager&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"none made", [](PropertyManager&) {}, {}},
        {"made among others", withIdentifiers, {"source", "matte"}},
        {"one removed",
         [&](PropertyManager& p) {
             withIdentifiers(p);
             p.RemoveProperty("source");
         },
         {"matte"}},
        {"another removed",
         [&](PropertyManager& p) {
             // "opacity" is the first property and no identifier, so its removal shifts the places
             // of all later ones. The list must still point to the right properties afterwards.
             withIdentifiers(p);
             p.RemoveProperty("opacity");
             p.RemoveProperty("matte");
         },
         {"source"}},
        {"a number made an identifier in its place",
         [&](PropertyManager& p) {
             // Redefining keeps the place of a property, and "position" is the second one, so it
             // is listed before "source" although it became an identifier last.
             withIdentifiers(p);
             p.CreateProperty("position", PropertyValue(named), 0);
         },
         {"position", "source", "matte"}},
        {"an identifier made a number",
         [&](PropertyManager& p) {
             withIdentifiers(p);
             p.CreateProperty("source", PropertyValue(1.0f), 0);
         },
         {"matte"}},
        {"redefined with the same type",
         [&](PropertyManager& p) {
             withIdentifiers(p);
             p.CreateProperty("matte", PropertyValue(named), 0);
         },
         {"source", "matte"}},
        {"copied whole",
         [&](PropertyManager& p) {
             // The source has only the two identifiers. They are added after the fixture's own
             // properties, which the copy does not remove.
             auto source = PropertyManager::Create();
             withIdentifiers(*source);
             p.TakeCopyOf(*source, 0);
         },
         {"source", "matte"}},
        {"copied over others of another type",
         [&](PropertyManager& p) {
             withIdentifiers(p);
             PropertyManager source;
             // The copied manager turns "source" into a number and "speed" into an identifier.
             // "matte" is not in it and stays, because taking a copy leaves the other properties
             // alone. "speed" comes first since it was made before "matte".
             source.CreateProperty("source", PropertyValue(2.0f), 0);
             source.CreateProperty("speed", PropertyValue(named), 0);
             p.TakeCopyOf(source, 0);
         },
         {"speed", "matte"}},
        {"read into an empty manager",
         [&](PropertyManager& p) {
             PropertyManager written;
             withIdentifiers(p);
             written.TakeCopyOf(p, 0);
             PropertyManager empty;
             read(empty, written);
             EXPECT_EQ(walked(empty), (std::vector<std::string>{"source", "matte"}));
             // The one read back comes after those the manager kept.
             p.RemoveProperty("source");
             // `empty` still holds "source", which was just removed from `p`, so this read adds it
             // as new at the end. That turns the order source, matte into matte, source.
             read(p, empty);
         },
         {"matte", "source"}},
        {"read with one gone, one retyped and one new",
         [&](PropertyManager& p) {
             withIdentifiers(p);
             PropertyManager written;
             // Reading drops what the XML lacks, so "source" goes. "opacity" becomes an identifier
             // in its place, "matte" stops being one, and "later" is added last, which leaves
             // opacity and later.
             written.CreateProperty("opacity", PropertyValue(named), 0);
             written.CreateProperty("matte", PropertyValue(3), 0);
             written.CreateProperty("later", PropertyValue(named), 0);
             read(p, written);
         },
         {"opacity", "later"}},
        {"a bad read into an empty manager",
         [&](PropertyManager& p) {
             PropertyManager written;
             written.CreateProperty("source", PropertyValue(named), 0);
             written.CreateProperty("number", PropertyValue(1.0f), 0);
             QDomDocument document;
             QDomElement element = written.Serialize(document);
             // The second property loses its static value: the read fails after the first.
             QDomElement second = element.lastChildElement();
             // The first property is complete and holds an identifier, so by the time the second
             // one fails the reader may already have listed it. Both ways of listing must come out
             // empty afterwards.
             second.removeChild(second.firstChildElement(QStringLiteral("Static")));
             PropertyManager empty;
             EXPECT_THROW(empty.Deserialize(element), std::runtime_error);
             EXPECT_EQ(empty.Count(), 0);
             EXPECT_TRUE(walked(empty).empty());
             EXPECT_TRUE(listed(empty).empty());
             // Taking a copy of a manager without properties adds nothing, so `p` keeps the
             // fixture's four, none of them an identifier.
             p.TakeCopyOf(empty, 0);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.change(*manager);
        EXPECT_EQ(listed(*manager), c.expected);
        EXPECT_EQ(walked(*manager), c.expected);
        // A copy is checked too, since it has to build its own list of identifier properties from
        // what it takes over.
        auto copy = PropertyManager::Copy(*manager, 0);
        EXPECT_EQ(listed(*copy), c.expected);
    }
}

// Managers of every size around the one from which the keys are indexed, made property by
// property, thinned out and filled again: each key finds its own property, a removed one is
// gone, the order is the creation order, and every keyframe list stays the object it was while
// its property lives (its values reach it through the list taken at the start).
TEST(PropertyManagerKeys, KeysFindTheirPropertiesAtEverySizeWhilePropertiesComeAndGo)
{
    for (int size : {1, 3, 8, 9, 10, 17, 40, 300}) {
        SCOPED_TRACE(size);
        PropertyManager manager;
        std::vector<KeyFrameList*> lists;
        for (int i = 0; i < size; ++i) {
            manager.CreateProperty("key" + std::to_string(i), PropertyValue(i));
            // The address is taken right after the property is made, so all later additions and
            // removals happen while it is held.
            lists.push_back(&manager.KeyFrames("key" + std::to_string(i)));
            // The time i and the value i * 10 are different for each key, so a list that ended up
            // with the wrong property is noticed below.
            lists.back()->Add(KeyFrame::Create(i, PropertyValue(i * 10), KeyFrame::TemporalLinear));
        }
        for (int i = 0; i < size; i += 3)
            manager.RemoveProperty("key" + std::to_string(i));
        std::vector<std::string> expected;
        for (int i = 0; i < size; ++i) {
            const std::string key = "key" + std::to_string(i);
            // Removed keys are left before the comparison with `lists`, whose entries for them no
            // longer point to live lists.
            if (i % 3 == 0) {
                EXPECT_FALSE(manager.HasProperty(key)) << key;
                continue;
            }
            expected.push_back(key);
            ASSERT_TRUE(manager.HasProperty(key)) << key;
            EXPECT_EQ(boost::get<int>(manager.StaticValue(key)), i);
            EXPECT_EQ(&manager.KeyFrames(key), lists[static_cast<std::size_t>(i)]);
            ASSERT_EQ(manager.KeyFrames(key).Count(), 1);
            EXPECT_EQ(boost::get<int>(manager.KeyFrames(key).AtIndex(0)->Value()), i * 10);
        }
        // Properties made again after the removals start as new ones, at the end of the order.
        for (int i = 0; i < size; i += 3) {
            const std::string key = "again" + std::to_string(i);
            // The new properties hold strings where the removed ones held ints, and have another
            // flag. An empty list of string type without a range shows that nothing of a removed
            // property is taken over.
            manager.CreateProperty(key, PropertyValue(std::wstring(L"back")), PropertyManager::Flag_Spatial);
            expected.push_back(key);
            EXPECT_TRUE(manager.KeyFrames(key).IsEmpty());
            EXPECT_EQ(manager.KeyFrames(key).ValueType(), PropertyValueType_String);
            EXPECT_EQ(manager.KeyFrames(key).DefaultTemporalType(), KeyFrame::TemporalLinear);
            EXPECT_FALSE(manager.HasRange(key));
            EXPECT_EQ(manager.Flags(key), PropertyManager::Flag_Spatial);
        }
        EXPECT_EQ(manager.PropertyNames(), expected);
        // As many are made again as were removed, so the count is `size` again: for 10, keys 0, 3,
        // 6 and 9 go, 6 stay and 4 are added.
        EXPECT_EQ(manager.Count(), static_cast<int>(expected.size()));
        // A copy and a read of the written manager hold the same.
        const PropertyManagerPtr copy = PropertyManager::Copy(manager, KeyFrame::CopyKeepIdentifier);
        EXPECT_EQ(copy->PropertyNames(), expected);
        QDomDocument document;
        const PropertyManagerPtr read = PropertyManager::CreateFromXml(manager.Serialize(document));
        EXPECT_EQ(read->PropertyNames(), expected);
        for (const std::string& key : expected) {
            EXPECT_TRUE(PropertyValuesEqual(read->StaticValue(key), manager.StaticValue(key))) << key;
            EXPECT_EQ(read->KeyFrames(key).Count(), manager.KeyFrames(key).Count()) << key;
        }
        // Number 0 is a multiple of three, so "key0" was removed at each size, and it must not
        // come back through the written form.
        EXPECT_FALSE(read->HasProperty("key0"));
    }
}

// A manager read with fewer properties than it held lets the others go, and the keys left, and
// those made after, find their own properties.
TEST(PropertyManagerKeys, ReadingFewerPropertiesKeepsTheKeysRight)
{
    for (int size : {4, 12, 30}) {
        SCOPED_TRACE(size);
        PropertyManager manager;
        for (int i = 0; i < size; ++i)
            manager.CreateProperty("key" + std::to_string(i), PropertyValue(i));
        PropertyManager fewer;
        // "key1" exists in the manager and takes the new value 100, while "new" has to be added.
        // Everything else the manager holds is missing here and is dropped by the read.
        fewer.CreateProperty("key1", PropertyValue(100));
        fewer.CreateProperty("new", PropertyValue(7.5f));
        QDomDocument document;
        manager.Deserialize(fewer.Serialize(document));
        EXPECT_EQ(manager.PropertyNames(), (std::vector<std::string>{"key1", "new"}));
        EXPECT_EQ(boost::get<int>(manager.StaticValue("key1")), 100);
        EXPECT_FALSE(manager.HasProperty("key0"));
        // The last key is number 3, 11 or 29, never the surviving 1, so both ends of the old range
        // are checked.
        EXPECT_FALSE(manager.HasProperty("key" + std::to_string(size - 1)));
        // Adds as many properties as the manager had at first, so the freed places are needed
        // again and a stale entry for a dropped key would lead to a wrong value.
        for (int i = 0; i < size; ++i)
            manager.CreateProperty("more" + std::to_string(i), PropertyValue(i + 1000));
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(boost::get<int>(manager.StaticValue("more" + std::to_string(i))), i + 1000);
        EXPECT_EQ(boost::get<float>(manager.StaticValue("new")), 7.5f);
        // "key1" and "new" survive the read, and `size` properties were added after it.
        EXPECT_EQ(manager.Count(), size + 2);
    }
}

// A manager element of few properties among many other children (comments, unknown elements)
// reads them all, and the keys then made find theirs too.
TEST(PropertyManagerKeys, FewPropertiesAmongManyOtherChildrenReadRight)
{
    // The value of each property is the character code of its own key, so a value found under the
    // wrong key is noticed.
    PropertyManager written;
    for (const char* key : {"a", "b", "c"})
        written.CreateProperty(key, PropertyValue(static_cast<int>(*key)));
    XmlDocument scratch;
    XmlNode root = scratch.AppendRootElementNode(QStringLiteral("Root"));
    QString text = written.Serialize(root).ToXmlString();
    QString others;
    for (int i = 0; i < 20; ++i)
        others += i % 2 ? QStringLiteral("<!-- note -->") : QStringLiteral("<Other/>");
    // Inserts the 20 other nodes after the first '>', which closes the manager's start tag, so
    // they all come before the first property. The reader meets more than six times as many other
    // children as properties.
    text.insert(text.indexOf(QLatin1Char('>')) + 1, others);
    XmlDocument document;
    ASSERT_TRUE(document.Read(text)) << document.ErrorText().toStdString();
    const PropertyManagerPtr read = PropertyManager::CreateFromXml(document.RootElementNode());
    EXPECT_EQ(read->PropertyNames(), (std::vector<std::string>{"a", "b", "c"}));
    // Twelve more keys are added to a manager that was prepared for a different number of
    // children, and the old three must still be found afterwards.
    for (int i = 0; i < 12; ++i)
        read->CreateProperty("more" + std::to_string(i), PropertyValue(i));
    for (const char* key : {"a", "b", "c"})
        EXPECT_EQ(boost::get<int>(read->StaticValue(key)), static_cast<int>(*key)) << key;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(boost::get<int>(read->StaticValue("more" + std::to_string(i))), i);
    EXPECT_EQ(read->Count(), 15);
}
