// Reading copied layers and masks back: each object's text comes off the stream as the
// string the copy side wrote, whatever characters it holds, and a payload cut short anywhere
// is reported as damaged.

#include "common/ClipboardUtilities.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <QDataStream>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace kesp::ledra;
using kesp::ui::common::ClipboardUtilities;
using kesp::ui::common::KespDocument;

namespace {

/// Names of every kind of character the stream's strings carry: plain ASCII, Latin-1, other
/// characters of the basic plane, characters beyond it (two code units each) and the markup
/// characters a text escapes.
const wchar_t* const kNames[] = {
    L"Layer",
    L"",
    L"Caf\u00e9 \u00c4\u00f6\u00fc \u00df",
    L"\u65e5\u672c\u8a9e\u306e\u30ec\u30a4\u30e4\u30fc",
    L"\U0001F600 smile \U0001D11E clef",
    L"<a & \"b\" 'c'>",
    L"\u00e9\U0001F600\u4e2d",
};

// Provides a document whose project already holds one solid. Layers refer to their asset by ID, so
// layers built here belong to an asset that the document can look up when they are read back.
struct Fixture {
    std::shared_ptr<Project> project = Project::Create(AudioVideoSettings());
    std::shared_ptr<SolidAsset> solid = SolidAsset::Create(L"Solid", KespColor(), 100, 100, 1.0);
    KespDocument document;

    Fixture()
    {
        project->Assets().All().PushBack(solid);
        // The document shares ownership of nothing that the tests need to reach through it: they
        // keep using the project member directly to add further assets.
        document.SetProject(project);
    }

    // Builds a layer with one mask, both under the given name, so a single name is tried in both
    // kinds of text. The layer points to the solid only through its ID.
    std::shared_ptr<AssetLayer> Layer(const std::wstring& name) const
    {
        auto layer = AssetLayer::Create(solid->ID(), name, 0, 50, true, true);
        auto mask = Mask::Create(layer->ID(), name);
        // The points are (0,0), (1,2) and (2,4). All three differ, so lost or swapped points would
        // change the mask's text.
        for (int i = 0; i < 3; ++i)
            mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), {float(i), float(2 * i)}));
        layer->Masks().PushBack(mask);
        return layer;
    }

    /// The layers read back from the payload; the failure's text, if the read threw.
    std::vector<std::shared_ptr<AbstractLayer>> ReadLayers(const QByteArray& payload, std::string& failure) const
    {
        // Declared outside the try block so that the layers read before a failure are still
        // returned along with its text.
        std::vector<std::shared_ptr<AbstractLayer>> read;
        QDataStream stream(payload);
        try {
            // ReadList calls the function once per entry, and the function must take exactly one
            // layer off the shared stream. A null layer is not added to the result.
            ClipboardUtilities::ReadList(stream, [&](QString& message) {
                if (auto layer = ClipboardUtilities::ReadLayer(document, stream, message))
                    read.push_back(layer);
            });
        } catch (const std::exception& error) {
            failure = error.what();
        }
        return read;
    }
};

} // namespace

TEST(ClipboardReaders, LayersAndMasksOfEveryKindOfCharacterReadBackAsWritten)
{
    const Fixture fixture;
    QStringList texts;
    QList<MaskPtr> masks;
    for (const wchar_t* name : kNames) {
        const auto layer = fixture.Layer(name);
        // The base class is named explicitly because deduction would pick AssetLayer here. The
        // layers read back are AbstractLayer pointers, and their texts can be compared only if
        // both sides are written through the same type.
        texts << ClipboardUtilities::XmlText<AbstractLayer>(*layer);
        masks << layer->Masks().Front();
    }
    std::string failure;
    const auto layers = fixture.ReadLayers(ClipboardUtilities::WriteXmlTexts(texts), failure);
    EXPECT_EQ(failure, "");
    // The sizes are asserted first, since the loop uses the same index for the layers, the names
    // and the texts.
    ASSERT_EQ(layers.size(), std::size(kNames));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "layer " << i);
        EXPECT_EQ(layers[i]->Name(), kNames[i]);
        // Writing the result again and comparing the whole text also covers what the name check
        // misses, such as times, the asset's ID and the mask with its points.
        EXPECT_EQ(ClipboardUtilities::XmlText<AbstractLayer>(*layers[i]), texts[int(i)]);
    }

    QString maskFailure;
    // Masks travel without their layer. This reader takes the payload as a whole and reports a
    // failure through its second argument instead of an exception.
    const auto readMasks = ClipboardUtilities::ReadMasks(ClipboardUtilities::WriteMasks(masks), maskFailure);
    EXPECT_EQ(maskFailure, QString());
    ASSERT_EQ(readMasks.size(), masks.size());
    for (int i = 0; i < masks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "mask " << i);
        EXPECT_EQ(readMasks[i]->Name(), kNames[i]);
        // The original masks are written out again for the comparison, so equal texts mean equal
        // content on both sides.
        EXPECT_EQ(ClipboardUtilities::XmlText(*readMasks[i]), ClipboardUtilities::XmlText(*masks[i]));
    }
}

TEST(ClipboardReaders, APayloadCutShortOrWithAnOddTextLengthIsDamaged)
{
    const Fixture fixture;
    const QStringList texts{ClipboardUtilities::XmlText<AbstractLayer>(*fixture.Layer(L"First \u00e9")),
                            ClipboardUtilities::XmlText<AbstractLayer>(*fixture.Layer(L"Second"))};
    const QByteArray payload = ClipboardUtilities::WriteXmlTexts(texts);
    // The count, the first text's length, then its code units.
    const int firstText = 4 + 4;
    // Each UTF-16 code unit takes two bytes. A first text of 10 units would fill bytes 8 to 27,
    // putting the second length at 28 and the second text at 32.
    const int secondLength = firstText + 2 * texts[0].size();
    const std::string damaged = "The copied data is damaged.";
    // The size field is the number of bytes kept from the start of the payload, and read is the
    // number of layers that must still come out.
    struct Cut {
        const char* what;
        int size;
        std::size_t read;
    };
    // A text of n units is 2n bytes long, so adding size() to its start cuts it in the middle. The
    // cuts fall inside a length, at its end and within a text, for the first entry and for the
    // second.
    const Cut cuts[] = {
        {"inside the first length", firstText - 2, 0},
        {"just after the first length", firstText, 0},
        {"one unit into the first text", firstText + 2, 0},
        {"half-way through the first text", firstText + texts[0].size(), 0},
        {"one byte before the first text's end", secondLength - 1, 0},
        {"inside the second length", secondLength + 3, 1},
        {"half-way through the second text", secondLength + 4 + texts[1].size(), 1},
        {"one byte before the end", payload.size() - 1, 1},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        std::string failure;
        const auto layers = fixture.ReadLayers(payload.left(cut.size), failure);
        EXPECT_EQ(failure, damaged);
        // A layer that was complete before the cut is kept, so the damage costs only the entry it
        // hits and those after it.
        EXPECT_EQ(layers.size(), cut.read);
    }

    // A text whose byte count is odd is no string of the stream.
    QByteArray odd = payload;
    // QDataStream writes the length in big-endian order by default, so the byte just before the
    // text is its lowest. Flipping the last bit makes an even length odd, for example 20 becomes
    // 21. Only the copy is changed, as the intact payload is needed below.
    odd[firstText - 1] = char(odd[firstText - 1] ^ 1);
    std::string failure;
    EXPECT_TRUE(fixture.ReadLayers(odd, failure).empty());
    EXPECT_EQ(failure, damaged);

    std::string whole;
    // The uncut payload reads completely, which shows that the failures above come from the cuts
    // and not from the texts themselves.
    EXPECT_EQ(fixture.ReadLayers(payload, whole).size(), 2u);
    EXPECT_EQ(whole, "");
}

TEST(ClipboardReaders, InstancesOfModelsOrAnimationsNoLongerInTheProjectAreLeftOutAndToldByName)
{
    const Fixture fixture;
    const auto robot = Model3DAsset::Create(L"/models/robot.obj");
    const auto walk = Model3DAnimationAsset::Create(L"/models/walk.fbx");
    fixture.project->Assets().All().PushBack(robot);
    fixture.project->Assets().All().PushBack(walk);
    // An ID that belongs to no asset in the project. Instances made with it stand for those whose
    // model was deleted after copying.
    const qvtl::QvID gone = qvtl::QvID::Generate();
    // Both helpers return the text of an instance, not the instance, because the cases are fed to
    // the stream just as copied data would be.
    const auto instance = [](const qvtl::QvID& model, const wchar_t* name) {
        return ClipboardUtilities::XmlText(*Model3DAssetInstance::Create(model, name, qvtl::QvID::Generate(), L"Root"));
    };
    const auto animation = [](const qvtl::QvID& asset, const wchar_t* name) {
        return ClipboardUtilities::XmlText(*Model3DAnimationAssetInstance::Create(asset, name));
    };
    const QString modelText = "The 3D model for the instance '%1' was not found. The instance could not be inserted.";
    const QString animationText =
        "The 3D model animation for the instance '%1' was not found. The instance could not be inserted.";
    // The animations flag selects the reader, since a payload holds one kind of instance. The
    // failure stays empty when every reference was found.
    const struct {
        const char* name;
        bool animations;
        QStringList texts;
        std::vector<std::wstring> read;
        QString failure;
    } cases[] = {
        {"models present", false, {instance(robot->ID(), L"A"), instance(robot->ID(), L"B")}, {L"A", L"B"}, {}},
        {"the second model gone",
         false,
         {instance(robot->ID(), L"A"), instance(gone, L"Lost"), instance(robot->ID(), L"C")},
         {L"A", L"C"},
         modelText.arg("Lost")},
        {"two models gone",
         false,
         {instance(gone, L"X"), instance(gone, L"Y")},
         {},
         modelText.arg("X") + "\n\n" + modelText.arg("Y")},
        {"animations present", true, {animation(walk->ID(), L"Walk")}, {L"Walk"}, {}},
        {"an animation gone",
         true,
         {animation(gone, L"Run"), animation(walk->ID(), L"Walk")},
         {L"Walk"},
         animationText.arg("Run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray payload = ClipboardUtilities::WriteXmlTexts(c.texts);
        QDataStream stream(payload);
        // Filled from inside the callback and kept outside the try block, because the failure is
        // thrown even when some instances were read.
        std::vector<std::wstring> read;
        QString failure;
        try {
            // A missing model yields a null instance and a message, and the list goes on: with
            // "Lost" in the middle, "A" and "C" are both read. The messages are then joined by a
            // blank line and thrown as one exception after the last entry.
            ClipboardUtilities::ReadList(stream, [&](QString& message) {
                if (c.animations) {
                    if (auto one =
                            ClipboardUtilities::ReadModel3DAnimationAssetInstance(fixture.document, stream, message))
                        read.push_back(one->Name());
                } else if (auto one =
                               ClipboardUtilities::ReadModel3DAssetInstance(fixture.document, {}, stream, message)) {
                    read.push_back(one->Name());
                }
            });
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(ClipboardReaders, AnEffectWhosePluginIdentifierIsNoIdentifierStopsTheListAfterTheEffectsBefore)
{
    Fixture fixture;
    const qvtl::QvID glow = qvtl::QvID::Generate();
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    // The plugin is registered under the same ID that the effect refers to, so a correct
    // identifier can be resolved and only its spelling varies between the cases.
    plugins->AddPlugin(std::make_shared<testkit::TestPlugin>(glow, L"Glow", AbstractPlugin::VisualEffect, 1));
    fixture.document.SetPluginManager(plugins);
    const QString xml =
        ClipboardUtilities::XmlText(*EffectInstance::Create(glow, EffectInstance::VisualEffect, 1, L"Glow"));
    const QString good = QString::fromStdString(glow.ToStdString());
    // Writes the count, then for each effect its XML followed by its plugin identifier. The XML is
    // the same each time, so the identifier alone decides the outcome.
    const auto payload = [&](const QStringList& identifiers) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(identifiers.size());
        for (const QString& identifier : identifiers)
            stream << xml << identifier;
        return bytes;
    };
    const std::string bad = "Cannot construct QvID from string";
    // Upper case is accepted, but braces, a missing character and an empty string are not. With a
    // good identifier before the bad one, the first effect is kept and read is 1.
    const struct {
        const char* name;
        QStringList identifiers;
        int read;
        std::string failure;
    } cases[] = {
        {"two identifiers", {good, good}, 2, ""},
        {"upper case", {good.toUpper()}, 1, ""},
        {"the second not one", {good, QStringLiteral("not an identifier")}, 1, bad},
        {"braces", {"{" + good + "}"}, 0, bad},
        {"one character short", {good.left(35)}, 0, bad},
        {"empty", {QString()}, 0, bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = payload(c.identifiers);
        QDataStream stream(bytes);
        QList<EffectInstancePtr> effects;
        std::string failure;
        try {
            // Effects are appended to the caller's list as they are read, so those before a bad
            // identifier remain after the exception. Unlike a missing model, a bad identifier ends
            // the list instead of skipping one entry.
            ClipboardUtilities::ReadEffectInstances(fixture.document, stream, {}, effects);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_EQ(effects.size(), c.read);
        EXPECT_EQ(failure, c.failure);
        // The paste's reader of the whole payload tells the same text.
        QString told;
        // This overload reads the payload from its start, independently of the stream used above,
        // and returns the text in told where the other one throws. Both must agree on the number
        // of effects as well.
        EXPECT_EQ(ClipboardUtilities::ReadEffectInstances(fixture.document, bytes, told).size(), c.read);
        EXPECT_EQ(told.toStdString(), c.failure);
    }
}
