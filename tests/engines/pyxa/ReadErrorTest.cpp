/*
 * Gives damaged XML to the CreateFromXml functions and checks how they refuse it. Each test starts
 * from the text of a valid object, so that the one change it makes is the only reason for failure.
 * The table in Cases changes the text and expects an XmlParseException with a certain code. The
 * tests after it cover what does not fit the table: another exception type, changes made in the
 * parsed tree, and a missing property that must be filled in without an error.
 */
#include "PyxaTestObjects.h"

#include "engines/pyxa/core/EffectGUID.h"

#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace pyxatest;
using kesp::ledra::XmlParseException;

namespace {

/// A written text, changed by `edit`, read by `read`; the read must fail with XmlParseException `code`.
struct BadElementCase {
    // Becomes the end of the gtest name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // A function and not a finished text: the table is built when the tests are registered, the
    // object only when its test runs.
    std::function<QString()> text;
    std::function<QString(QString)> edit;
    std::function<void(const QString&)> read;
    int code;
};

// Replaces every occurrence, so renaming an element changes its start and end tags together and
// the XML stays well formed. The check for `from` makes a changed file format show up here, where
// otherwise an unedited text would be read.
QString Replace(QString text, const QString& from, const QString& to)
{
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    return text.replace(from, to);
}

// The object read is dropped, as only the exception counts. Text that is no XML makes Parse throw
// std::runtime_error, which the test does not take for the expected error.
template <typename Class>
std::function<void(const QString&)> Read()
{
    return [](const QString& text) { Class::CreateFromXml(Parse(text)); };
}

std::vector<BadElementCase> Cases()
{
    const auto emitterText = [] { return SerializedText(*BusyEmitter()); };
    // A sphere is written as type 3. The valid types run from 0 to 5, so the 6 used below is the
    // first number out of range.
    const auto sphere = [] { return SerializedText(*EmitterShape::Create(EmitterShapeSphere)); };
    return {
        {"AnotherObjectsElement", emitterText, [](QString t) { return t; }, Read<Deflector>(),
         XmlParseException::UnexpectedElement},
        {"ShapeTypeOutOfRange", sphere,
         [](QString t) { return Replace(t, QStringLiteral("<Type>3</Type>"), QStringLiteral("<Type>6</Type>")); },
         Read<EmitterShape>(), XmlParseException::InvalidValue},
        {"ShapeTypeNotANumber", sphere,
         [](QString t) { return Replace(t, QStringLiteral("<Type>3</Type>"), QStringLiteral("<Type>ball</Type>")); },
         Read<EmitterShape>(), XmlParseException::InvalidValue},
        {"MissingShape", emitterText,
         [](QString t) { return Replace(t, QStringLiteral("EmitterShape"), QStringLiteral("LostShape")); },
         Read<RootEmitterSystem>(), XmlParseException::MissingElement},
        {"BadColourMix", [] { return SerializedText(*BusySystem(L"s")); },
         [](QString t) {
             // 1 is smaller than the valid 3 and must still be refused, so a check against an
             // upper limit alone would not do.
             return Replace(t, QStringLiteral("<AlphaMix>3</AlphaMix>"), QStringLiteral("<AlphaMix>1</AlphaMix>"));
         },
         Read<ParticleSystem>(), XmlParseException::InvalidValue},
        {"MissingVersion", [] { return SerializedText(*Force::Create(L"f")); },
         [](QString t) { return Replace(t, QStringLiteral("<Force Version=\"1\">"), QStringLiteral("<Force>")); },
         Read<Force>(), XmlParseException::MissingAttribute},
    };
}

class BadElementTest : public testing::TestWithParam<BadElementCase> { };

TEST_P(BadElementTest, IsRefusedWithItsCode)
{
    const QString text = GetParam().edit(GetParam().text());
    try {
        GetParam().read(text);
        // FAIL returns from the test and does not throw, so the handler below sees only what the
        // reader threw.
        FAIL() << "read without error";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), GetParam().code);
    }
}

INSTANTIATE_TEST_SUITE_P(Particles, BadElementTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadElementCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadErrorTest, ANewerVersionIsRefused)
{
    // Only the outer element gets version 2; the elements inside keep theirs.
    const QString text = Replace(SerializedText(*BusyEmitter()), QStringLiteral("<RootEmitterSystem Version=\"1\">"),
                                 QStringLiteral("<RootEmitterSystem Version=\"2\">"));
    EXPECT_THROW(RootEmitterSystem::CreateFromXml(Parse(text)), kesp::ledra::InvalidProjectVersionException);
}

/// Every element named `tag` below `node`, in document order, with its parent.
void CollectElements(const kesp::ledra::XmlNode& node, const QString& tag,
                     std::vector<std::pair<kesp::ledra::XmlNode, kesp::ledra::XmlNode>>& found)
{
    // Each pair holds the parent first, then the element. A match is recorded before its own
    // children are searched, which gives document order. `node` itself is not tested.
    for (kesp::ledra::XmlNode child = node.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        if (child.Name() == tag)
            found.emplace_back(node, child);
        CollectElements(child, tag, found);
    }
}

/// The stored property `key` below `root` (null when there is none) and its parent.
std::pair<kesp::ledra::XmlNode, kesp::ledra::XmlNode> PropertyElement(const kesp::ledra::XmlNode& root,
                                                                      const QString& key)
{
    std::vector<std::pair<kesp::ledra::XmlNode, kesp::ledra::XmlNode>> properties;
    CollectElements(root, QStringLiteral("Property"), properties);
    // The search goes through nested objects too, and the first property with the key wins.
    for (const auto& property : properties) {
        if (property.second.Attribute(QStringLiteral("Key")) == key)
            return property;
    }
    return {};
}

TEST(ReadErrorTest, APropertyStoredWithAnotherValueKindIsAnInvalidValue)
{
    kesp::ledra::XmlNode root = Parse(SerializedText(*ParticleTexture::Create()));
    const kesp::ledra::XmlNode source = PropertyElement(root, QStringLiteral("source")).second;
    ASSERT_FALSE(source.IsNull());
    // "source" is a choice (int); store it as a float.
    for (const QString& tag :
         {QStringLiteral("Default"), QStringLiteral("Static"), QStringLiteral("Minimum"), QStringLiteral("Maximum")}) {
        // The nodes found refer to the same document as `root`, so changing them changes what
        // CreateFromXml reads below. All four values get the new kind, so they agree with each
        // other and differ only from what the class expects. A tag that is absent gives an empty
        // list.
        std::vector<std::pair<kesp::ledra::XmlNode, kesp::ledra::XmlNode>> found;
        CollectElements(source, tag, found);
        for (auto& element : found)
            element.second.SetAttribute(QStringLiteral("Type"), QStringLiteral("2"));
    }
    try {
        ParticleTexture::CreateFromXml(root);
        FAIL() << "read without error";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), XmlParseException::InvalidValue);
    }
}

TEST(ReadErrorTest, APropertyMissingFromAnOlderFileIsAddedAtItsDefault)
{
    auto system = BusySystem(L"Old");
    kesp::ledra::XmlNode root = Parse(SerializedText(*system));
    auto [parent, alpha] = PropertyElement(root, QStringLiteral("alphaOverlife"));
    // Without this check a renamed property would leave nothing to remove, and the test would pass
    // without testing anything.
    ASSERT_FALSE(alpha.IsNull());
    parent.RemoveChildNode(alpha);
    const auto read = ParticleSystem::CreateFromXml(root);
    ASSERT_TRUE(read->Properties()->HasProperty("alphaOverlife"));
    // boost::get throws if the variant holds another type, so this also checks that the added
    // property is a float.
    EXPECT_EQ(boost::get<float>(read->Properties()->StaticValue("alphaOverlife")), 1.0f);
    EXPECT_EQ(boost::get<float>(read->Properties()->Range("alphaOverlife").maximum), 1.0f);
    // The properties that were in the file must still be read, here the two key frames from
    // BusySystem.
    EXPECT_EQ(read->Properties()->KeyFrames("scaleOverlife").Count(), 2);
}

} // namespace
