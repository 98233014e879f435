// Reading an element's fields in one pass: any order of the stored children and of the
// look-ups gives what the child-by-child readers give, absent fields take their defaults,
// and a bad or missing field keeps its error.

#include "engines/ledra/assets/XmlFields.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

// Gives the asset as XML text, the form in which the tests compare assets. Two assets count as
// equal here when they serialize to the same string, so a field that Serialize leaves out cannot
// make a difference.
QString AssetXml(const AbstractAsset& asset)
{
    // Serialize needs a document and a parent node to write into. This document lives only for the
    // call, so the text must be taken before the function returns.
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    return asset.Serialize(document, root).ToXmlString();
}

/// Stores the fields of `element` and of every element below it in reverse order; the items
/// of a list (children that all share one name) keep their order, their own fields do not.
void ReverseFields(pugi::xml_node element)
{
    // The children are collected before any is moved, because prepend_move relinks siblings and a
    // walk along next_sibling would then lose its place.
    std::vector<pugi::xml_node> children;
    std::set<std::string> names;
    // Comments and text are collected too and move along with the elements, but only element names
    // decide whether this is a list.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        children.push_back(child);
        if (child.type() == pugi::node_element)
            names.insert(child.name());
    }
    // Two Item children give one name and count as a list; X, Y and Z give three names and do not.
    // An element holding only text has no names at all, so it is not a list either, and moving its
    // single child changes nothing.
    const bool list = children.size() > 1 && names.size() == 1;
    for (const pugi::xml_node& child : children) {
        // Moving each child to the front in stored order reverses them: a b c stays a b c after a,
        // becomes b a c after b and c b a after c.
        if (!list)
            element.prepend_move(child);
        // The recursion runs for list items as well, so an item keeps its place while its own
        // fields are reversed.
        if (child.type() == pugi::node_element)
            ReverseFields(child);
    }
}

/// The outcome of a read: its value as text, or the code and text of the exception it threw.
std::string Outcome(const std::function<std::string()>& read)
{
    // The prefixes keep the two outcomes apart, so a value whose text happens to look like an
    // error message cannot match one. An exception of another type is not caught and fails the
    // test that made the read.
    try {
        return "value " + read();
    } catch (const XmlParseException& error) {
        return "error " + std::to_string(error.Code()) + " " + error.NarrowText();
    }
}

/// The outcome of reading an asset back from `text`: the asset as written again, or the error.
std::string AssetOutcome(const QString& text)
{
    // Text that cannot be parsed gives a result with neither prefix, so it can match no outcome
    // that the callers expect.
    XmlDocument document;
    if (!document.Read(text))
        return "unreadable";
    return Outcome([&] {
        const auto read = AbstractAsset::CreateFromXml(document.RootElementNode(), nullptr, nullptr, nullptr,
                                                       CreationOption_Detached);
        // Writing the asset again happens inside the guarded read, so an XmlParseException thrown
        // here would be reported as the outcome too.
        return AssetXml(*read).toStdString();
    });
}

TEST(XmlFields, AssetsReadTheSameWhateverTheOrderOfTheirFields)
{
    // One asset of every kind, each with values away from the defaults where the sample sets them.
    const auto project = testkit::SampleProject::CreateLarge(6);
    // Guards the loop below, which would pass without checking anything if the sample came out
    // empty.
    ASSERT_EQ(project->Assets().All().size(), 6u);
    for (const auto& asset : project->Assets().All()) {
        const QString written = AssetXml(*asset);
        XmlDocument document;
        ASSERT_TRUE(document.Read(written));
        XmlNode element = document.RootElementNode();
        // The pugi node is a handle into the document's tree, so the moves made through the copy
        // passed here show up in element.
        ReverseFields(element.PugiNode());
        // Makes sure that the reversal changed something; with unchanged text the comparison below
        // would prove nothing about order.
        ASSERT_NE(element.ToXmlString(), written);
        const auto read = AbstractAsset::CreateFromXml(element, nullptr, nullptr, nullptr, CreationOption_Detached);
        // The reversed input must be written in the original order again, so both the values and
        // the order of writing are checked.
        EXPECT_EQ(AssetXml(*read), written) << written.toStdString();
    }
}

TEST(XmlFields, EveryNameFindsItsFirstChildWhateverTheOrderOfTheLookUps)
{
    XmlDocument document;
    // A and B are given twice with different values, and a comment and loose text stand between
    // the elements. AB and BA begin with the names A and B, so a match on only the start of a name
    // would return a wrong number.
    ASSERT_TRUE(document.Read(QStringLiteral("<E><A>1</A><!-- note --><B>2</B>text<A>3</A><AB>4</AB><C>5</C>"
                                             "<B>6</B><BA>7</BA></E>")));
    const XmlNode element = document.RootElementNode();
    // The orders run with the stored children, against them and back and forth. Some ask for a
    // name twice in a row: the second look-up of B must give 2 again and not move on to the later
    // B with 6.
    const std::vector<std::vector<std::string>> orders = {
        {"A", "B", "AB", "C", "BA"}, {"BA", "C", "AB", "B", "A"}, {"C", "A", "B", "A", "BA"},
        {"B", "B", "A", "A", "AB"},  {"AB", "A", "BA", "B", "C"},
    };
    const std::map<std::string, int> first = {{"A", 1}, {"B", 2}, {"AB", 4}, {"C", 5}, {"BA", 7}};
    for (const auto& order : orders) {
        // A new reader for each order, so no look-up made in an earlier order can influence this
        // one.
        const XmlFields fields(element);
        for (const std::string& name : order) {
            SCOPED_TRACE(name);
            EXPECT_EQ(XmlHelper::ToInt(fields.ChildNamed(name.c_str())), first.at(name));
        }
        // Absent names are asked for after the successful look-ups, so a reader that has already
        // been used must still report them as null.
        EXPECT_TRUE(fields.Child("D").IsNull());
        EXPECT_TRUE(fields.Child("a").IsNull()); // names are matched as written
        EXPECT_EQ(fields.IntOr("Missing", -3), -3);
    }
}

TEST(XmlFields, ElementsWithManyChildrenFindEveryOne)
{
    QString text = QStringLiteral("<E>");
    // Both %1 markers are filled by the first arg and %2 by the second, so i = 3 gives
    // <F3>21</F3>. The value is derived from the index, which shows at once if a look-up returns a
    // neighbour.
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("<F%1>%2</F%1>").arg(i).arg(i * 7);
    text += QStringLiteral("</E>");
    XmlDocument document;
    ASSERT_TRUE(document.Read(text));
    // One reader serves all three passes, so the second and third run on an object that has
    // already answered 150 look-ups.
    const XmlFields fields(document.RootElementNode());
    // Backwards, then every third, then forwards: each look-up order finds every field.
    for (int step : {-1, 3, 1}) {
        for (int k = 0; k < 150; ++k) {
            // Step -1 starts at 149 and ends at 0. Step 3 wraps at k = 50, where 150 % 150 is 0
            // again, so that pass reads the 50 multiples of three three times over. Step 1 gives i
            // = k.
            const int i = step == -1 ? 149 - k : (k * step) % 150;
            const std::string name = "F" + std::to_string(i);
            ASSERT_EQ(XmlHelper::ToInt(fields.ChildNamed(name.c_str())), i * 7) << name;
        }
    }
    // One past the last field; F1 and F15 exist and share its beginning, yet the result must be
    // null.
    EXPECT_TRUE(fields.ChildNamed("F150").IsNull());
}

TEST(XmlFields, ValuesDefaultsAndErrorsMatchTheChildByChildReaders)
{
    // Each case reads the same XML in two ways: through XmlFields and through the reader that
    // looks up one child at a time. No expected value is stored, so a new case needs only the text
    // and the two reads, which must format their result alike.
    struct Case {
        const char* xml;
        std::function<std::string(const XmlFields&)> fields;
        std::function<std::string(const XmlNode&)> single;
    };
    // The case lambdas below hold references to this lambda and to colour, so both must be
    // declared before the cases and outlive them.
    const auto text = [](double v) { return XmlHelper::DoubleText(v).toStdString(); };
    // All four channels go into one string, so a difference in any of them shows in the
    // comparison.
    const auto colour = [&text](const KespColor& c) {
        return text(c.R(false)) + " " + text(c.G(false)) + " " + text(c.B(false)) + " " + text(c.A());
    };
    // A case may end in a value or an error; what counts is that both reads end the same way, down
    // to the error's code and text.
    const std::vector<Case> cases = {
        {"<E><Width>640</Width></E>", [](const XmlFields& f) { return std::to_string(f.ReadInt("Width")); },
         [](const XmlNode& e) { return std::to_string(XmlHelper::ReadInt(e, QStringLiteral("Width"))); }},
        {"<E><Width> 64 </Width></E>", [](const XmlFields& f) { return std::to_string(f.ReadInt("Width")); },
         [](const XmlNode& e) { return std::to_string(XmlHelper::ReadInt(e, QStringLiteral("Width"))); }},
        {"<E><Width>12x</Width></E>", [](const XmlFields& f) { return std::to_string(f.ReadInt("Width")); },
         [](const XmlNode& e) { return std::to_string(XmlHelper::ReadInt(e, QStringLiteral("Width"))); }},
        {"<E><Height>1</Height></E>", [](const XmlFields& f) { return std::to_string(f.ReadInt("Width")); },
         [](const XmlNode& e) { return std::to_string(XmlHelper::ReadInt(e, QStringLiteral("Width"))); }},
        {"<E><Rate>2.5e1</Rate></E>", [&](const XmlFields& f) { return text(f.ReadDouble("Rate")); },
         [&](const XmlNode& e) { return text(XmlHelper::ReadDouble(e, QStringLiteral("Rate"))); }},
        {"<E><Rate>inf</Rate></E>", [&](const XmlFields& f) { return text(f.ReadDouble("Rate")); },
         [&](const XmlNode& e) { return text(XmlHelper::ReadDouble(e, QStringLiteral("Rate"))); }},
        {"<E><On>true</On></E>", [](const XmlFields& f) { return std::to_string(f.ReadBool("On")); },
         [](const XmlNode& e) { return std::to_string(XmlHelper::ReadBool(e, QStringLiteral("On"))); }},
        {"<E><On>2</On></E>", [](const XmlFields& f) { return std::to_string(f.BoolOr("On", true)); },
         [](const XmlNode& e) { return std::to_string(OptionalValueXml::ReadBool(e, QStringLiteral("On"), true)); }},
        {"<E/>", [](const XmlFields& f) { return std::to_string(f.BoolOr("On", true)); },
         [](const XmlNode& e) { return std::to_string(OptionalValueXml::ReadBool(e, QStringLiteral("On"), true)); }},
        {"<E><ID>not an id</ID></E>", [](const XmlFields& f) { return f.ReadQvID("ID").ToStdString(); },
         [](const XmlNode& e) { return XmlHelper::ReadQvID(e, QStringLiteral("ID")).ToStdString(); }},
        {"<E><ID> 6f1b2c3d-0000-4000-8000-00000000002a </ID></E>",
         [](const XmlFields& f) { return f.ReadQvID("ID").ToStdString(); },
         [](const XmlNode& e) { return XmlHelper::ReadQvID(e, QStringLiteral("ID")).ToStdString(); }},
        {"<E><Name>caf\xc3\xa9 <!-- x --> au lait</Name></E>",
         [](const XmlFields& f) { return QString::fromStdWString(f.ReadWString("Name")).toStdString(); },
         [](const XmlNode& e) {
             // The comment splits the text into two pieces, and the bytes c3 a9 are one UTF-8
             // letter. The wide string is turned back into UTF-8 so that it can be compared as
             // std::string.
             return QString::fromStdWString(XmlHelper::ReadWString(e, QStringLiteral("Name"))).toStdString();
         }},
        {"<E><Mode>3</Mode></E>", [](const XmlFields& f) { return std::to_string(f.IntOr("Mode", 0, 0, 2)); },
         [](const XmlNode& e) {
             // The stored 3 lies just beyond the last argument, 2. The cases after this one go
             // past their types as well: 1e39 fits a double but not a float, and -1 has no
             // unsigned value.
             return std::to_string(OptionalValueXml::ReadInt(e, QStringLiteral("Mode"), 0, 0, 2));
         }},
        {"<E><Scale>1e39</Scale></E>", [&](const XmlFields& f) { return text(f.FloatOr("Scale", 1.0f)); },
         [&](const XmlNode& e) { return text(OptionalValueXml::ReadFloat(e, QStringLiteral("Scale"), 1.0f)); }},
        {"<E><Index>-1</Index></E>", [](const XmlFields& f) { return std::to_string(f.UInt64Or("Index", 4)); },
         [](const XmlNode& e) { return std::to_string(OptionalValueXml::ReadUInt64(e, QStringLiteral("Index"), 4)); }},
        {"<E><P><Y>2</Y><X>1</X></P></E>",
         [](const XmlFields& f) {
             // Y stands before X and Z is absent, while the default is 9 in every coordinate. The
             // text therefore shows whether the absent Z was filled from the default or in another
             // way.
             const auto p = f.Point3Or("P", {9.0f, 9.0f, 9.0f});
             return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
         },
         [](const XmlNode& e) {
             const auto p = OptionalValueXml::ReadPoint3(e, QStringLiteral("P"), {9.0f, 9.0f, 9.0f});
             return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
         }},
        {"<E><P><X>a</X></P></E>",
         [](const XmlFields& f) {
             // Only x is printed, as it is the coordinate that holds the bad text.
             return std::to_string(f.Point3Or("P", {9.0f, 9.0f, 9.0f}).x);
         },
         [](const XmlNode& e) {
             return std::to_string(OptionalValueXml::ReadPoint3(e, QStringLiteral("P"), {9.0f, 9.0f, 9.0f}).x);
         }},
        // Colours, required and with a default: present, absent, a channel missing or bad, given twice.
        {"<E><C><R>0.25</R><G>0.5</G><B>1</B><A>0.75</A></C></E>",
         [&](const XmlFields& f) { return colour(f.ReadColor("C")); },
         [&](const XmlNode& e) {
             // ValueXml::ReadColor takes the colour's own element, so the child has to be found
             // first; XmlFields does both in one call.
             return colour(ValueXml::ReadColor(XmlHelper::RequiredChild(e, QStringLiteral("C"))));
         }},
        {"<E/>", [&](const XmlFields& f) { return colour(f.ReadColor("C")); },
         [&](const XmlNode& e) {
             return colour(ValueXml::ReadColor(XmlHelper::RequiredChild(e, QStringLiteral("C"))));
         }},
        {"<E><C><R>0.25</R><G>0.5</G><A>0.75</A></C></E>", [&](const XmlFields& f) { return colour(f.ReadColor("C")); },
         [&](const XmlNode& e) {
             return colour(ValueXml::ReadColor(XmlHelper::RequiredChild(e, QStringLiteral("C"))));
         }},
        {"<E><C><R>0.25</R><G>0.5</G><B>1</B><A>0.75</A></C><C><R>1</R><G>1</G><B>1</B><A>1</A></C></E>",
         [&](const XmlFields& f) { return colour(f.ColorOr("C", KespColor())); },
         [&](const XmlNode& e) { return colour(OptionalValueXml::ReadColor(e, QStringLiteral("C"), KespColor())); }},
        {"<E><D/></E>",
         [&](const XmlFields& f) { return colour(f.ColorOr("C", KespColor(0.1f, 0.2f, 0.3f, 0.4f, false))); },
         [&](const XmlNode& e) {
             // The four default channels all differ, so a swapped channel would show.
             return colour(
                 OptionalValueXml::ReadColor(e, QStringLiteral("C"), KespColor(0.1f, 0.2f, 0.3f, 0.4f, false)));
         }},
        {"<E><C><R>x</R><G>0.5</G><B>1</B><A>0.75</A></C></E>",
         [&](const XmlFields& f) { return colour(f.ColorOr("C", KespColor())); },
         [&](const XmlNode& e) { return colour(OptionalValueXml::ReadColor(e, QStringLiteral("C"), KespColor())); }},
        {"<E><Path>/a b/c.png</Path></E>",
         [](const XmlFields& f) { return QString::fromStdWString(f.TextOr("Path")).toStdString(); },
         [](const XmlNode& e) {
             // This comparison is written out by hand: an absent Path counts as empty text,
             // matching TextOr called without a default.
             const XmlNode path = e.ChildNode(QStringLiteral("Path"));
             return path.IsNull() ? std::string() : path.Text().toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument document;
        // The case texts are UTF-8 bytes, hence fromUtf8; the é in the Name case depends on it.
        ASSERT_TRUE(document.Read(QString::fromUtf8(c.xml)));
        const XmlNode element = document.RootElementNode();
        const XmlFields fields(element);
        const std::string expected = Outcome([&] { return c.single(element); });
        EXPECT_EQ(Outcome([&] { return c.fields(fields); }), expected);
    }
    // The errors themselves, as they have always read.
    XmlDocument document;
    ASSERT_TRUE(document.Read(QStringLiteral("<E><Width>12x</Width></E>")));
    const XmlFields fields(document.RootElementNode());
    // The loop above only proves that the two readers agree and would still pass if both changed
    // their messages together. These two lines fix the wording: code 7 quotes the bad text as
    // stored, code 5 names the absent field.
    EXPECT_EQ(Outcome([&] { return std::to_string(fields.ReadInt("Width")); }),
              "error 7 Invalid value of Width: \"12x\"");
    EXPECT_EQ(Outcome([&] { return std::to_string(fields.ReadInt("Height")); }), "error 5 Expected: Height");
}

TEST(XmlFields, AMaterialWithAnAbsentOrBadFieldReadsAsBefore)
{
    const auto project = testkit::SampleProject::CreateLarge(6);
    std::shared_ptr<AbstractAsset> model;
    for (const auto& asset : project->Assets().All())
        if (asset->Type() == AssetType_Model3D)
            model = asset;
    // Without a model in the sample there would be no material text to edit, and the dereference
    // below would fail.
    ASSERT_TRUE(model);
    const QString written = AssetXml(*model);
    struct Case {
        QString from, to;
        std::string outcome; // empty: reads back as written
    };
    // Each case changes one piece of the model's text. Removing IlluminationModel is an error, so
    // that field is required, and 2.5 is refused because an integer is expected. The other cases
    // insert a field right after a material's Name.
    const std::vector<Case> cases = {
        {QStringLiteral("<IlluminationModel>2</IlluminationModel>"), QStringLiteral(""),
         "error 5 Expected: IlluminationModel"},
        {QStringLiteral("<IlluminationModel>2</IlluminationModel>"),
         QStringLiteral("<IlluminationModel>2.5</IlluminationModel>"),
         "error 7 Invalid value of IlluminationModel: \"2.5\""},
        {QStringLiteral("<Name>Metal</Name>"), QStringLiteral("<Name>Metal</Name><Shininess>x</Shininess>"),
         "error 7 Invalid value of Shininess: \"x\""},
        {QStringLiteral("<Name>Metal</Name>"), QStringLiteral("<Name>Metal</Name><AlphaMode>9</AlphaMode>"),
         "error 7 Invalid value of AlphaMode: \"9\""},
        // A default written out explicitly reads as the default and is left out again.
        {QStringLiteral("<Name>Glass</Name>"),
         QStringLiteral("<Name>Glass</Name><OverrideMaterial>0</OverrideMaterial>"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QString changed = written;
        // If the sample no longer writes this text, the test stops here instead of calling replace
        // with an index of -1.
        ASSERT_TRUE(changed.contains(c.from));
        // Replacing by position changes the first occurrence only; replacing by text would change
        // every material that holds the same field.
        changed.replace(changed.indexOf(c.from), c.from.size(), c.to);
        EXPECT_EQ(AssetOutcome(changed), c.outcome.empty() ? "value " + written.toStdString() : c.outcome);
    }
}

TEST(XmlFields, AnAssetWithAMissingBadOrRepeatedCommonFieldReadsAsBefore)
{
    // The project is a temporary that ends with this statement, so solid is the copy of the item
    // that auto makes. The next line confirms that the item found under this value really is a
    // solid.
    const auto solid = testkit::SampleProject::CreateLarge(6)->Assets().All().Items().Items().at(AssetType_Solid);
    ASSERT_EQ(solid->Type(), AssetType_Solid);
    const QString written = AssetXml(*solid);
    // Built with the same text helper for the ID as the test's other fields, because it must equal
    // the written XML exactly to be found in it.
    const QString idField = QStringLiteral("<ID>") + XmlHelper::QvIDText(solid->ID()) + QStringLiteral("</ID>");
    const QString otherId = QStringLiteral("<ID>") + XmlHelper::QvIDText(qvtl::QvID()) + QStringLiteral("</ID>");
    const QString name = QStringLiteral("<Name>Solid 2</Name>");
    const QString hidden = QStringLiteral("<IsHidden>0</IsHidden>");
    const QString end = QStringLiteral("</SolidAsset>");
    // A case can make two replacements, the second applied to the result of the first. An empty
    // from2 means that there is no second one.
    struct Case {
        QString from, to, from2, to2;
        std::string outcome; // empty: reads back as written
    };
    // The pairs of faults show the order ID, Name, IsHidden: with the ID removed and IsHidden bad,
    // the error names the ID, and with a bad ID and no Name, it is again the ID that is reported.
    const std::vector<Case> cases = {
        // The fields are checked in their order: the first one missing or bad is named.
        {idField, QString(), hidden, QStringLiteral("<IsHidden>x</IsHidden>"), "error 5 Expected: ID"},
        {name, QString(), hidden, QString(), "error 5 Expected: Name"},
        {hidden, QString(), QString(), QString(), "error 5 Expected: IsHidden"},
        {hidden, QStringLiteral("<IsHidden>x</IsHidden>"), QString(), QString(),
         "error 7 Invalid value of IsHidden: \"x\""},
        {idField, QStringLiteral("<ID>12345678-1234</ID>"), name, QString(),
         "error 7 Invalid value of ID: \"12345678-1234\""},
        // A field given twice reads from its first child, wherever the second stands.
        {hidden, hidden + otherId + QStringLiteral("<IsHidden>1</IsHidden>"), QString(), QString(), ""},
        // The common fields may stand anywhere among the others.
        {idField, QString(), end, idField + end, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.to + c.to2).toStdString());
        QString changed = written;
        ASSERT_TRUE(changed.contains(c.from));
        // Only the first occurrence is changed, so a field of the same text further down stays as
        // it was.
        changed.replace(changed.indexOf(c.from), c.from.size(), c.to);
        if (!c.from2.isEmpty()) {
            // Looked up in the text as already changed, so the first replacement must leave from2
            // in place.
            ASSERT_TRUE(changed.contains(c.from2));
            changed.replace(changed.indexOf(c.from2), c.from2.size(), c.to2);
        }
        // An empty outcome expects the original text. For the moved ID this means that it is
        // written back in its usual place, and for the repeated fields that the second ID and
        // IsHidden are dropped.
        EXPECT_EQ(AssetOutcome(changed), c.outcome.empty() ? "value " + written.toStdString() : c.outcome);
    }
    // An element that names no asset kind, even one differing only in case, is refused by its name.
    for (const QString& kind : {QStringLiteral("solidAsset"), QStringLiteral("Asset"), QStringLiteral("SolidAssetX")}) {
        XmlDocument document;
        QString changed = written;
        // This form of replace changes every occurrence, so the opening and closing tags stay a
        // matching pair and the document still parses. It edits changed in place, which is why
        // each round starts from a new copy of written.
        ASSERT_TRUE(document.Read(changed.replace(QStringLiteral("SolidAsset"), kind)));
        EXPECT_EQ(Outcome([&] {
                      AbstractAsset::CreateFromXml(document.RootElementNode(), nullptr, nullptr, nullptr,
                                                   CreationOption_Detached);
                      // Reached only if the element is accepted; the outcome is then a bare value
                      // prefix, which cannot equal the expected error.
                      return std::string();
                  }),
                  "error 4 Expected: an asset\nFound: " + kind.toStdString());
    }
}

} // namespace
