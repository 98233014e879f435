// Reading copied layers and masks back: each object's text comes off the stream as the
// string the copy side wrote, whatever characters it holds, and a payload cut short anywhere
// is reported as damaged.

#include "app/KespDocument.h"
#include "common/ClipboardUtilities.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"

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

struct Fixture {
    std::shared_ptr<Project> project = Project::Create(AudioVideoSettings());
    std::shared_ptr<SolidAsset> solid = SolidAsset::Create(L"Solid", KespColor(), 100, 100, 1.0);
    KespDocument document;

    Fixture()
    {
        project->Assets().All().PushBack(solid);
        document.SetProject(project);
    }

    std::shared_ptr<AssetLayer> Layer(const std::wstring& name) const
    {
        auto layer = AssetLayer::Create(solid->ID(), name, 0, 50, true, true);
        auto mask = Mask::Create(layer->ID(), name);
        for (int i = 0; i < 3; ++i)
            mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), {float(i), float(2 * i)}));
        layer->Masks().PushBack(mask);
        return layer;
    }

    /// The layers read back from the payload; the failure's text, if the read threw.
    std::vector<std::shared_ptr<AbstractLayer>> ReadLayers(const QByteArray& payload, std::string& failure) const
    {
        std::vector<std::shared_ptr<AbstractLayer>> read;
        QDataStream stream(payload);
        try {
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
        texts << ClipboardUtilities::XmlText<AbstractLayer>(*layer);
        masks << layer->Masks().Front();
    }
    std::string failure;
    const auto layers = fixture.ReadLayers(ClipboardUtilities::WriteXmlTexts(texts), failure);
    EXPECT_EQ(failure, "");
    ASSERT_EQ(layers.size(), std::size(kNames));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "layer " << i);
        EXPECT_EQ(layers[i]->Name(), kNames[i]);
        EXPECT_EQ(ClipboardUtilities::XmlText<AbstractLayer>(*layers[i]), texts[int(i)]);
    }

    QString maskFailure;
    const auto readMasks = ClipboardUtilities::ReadMasks(ClipboardUtilities::WriteMasks(masks), maskFailure);
    EXPECT_EQ(maskFailure, QString());
    ASSERT_EQ(readMasks.size(), masks.size());
    for (int i = 0; i < masks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "mask " << i);
        EXPECT_EQ(readMasks[i]->Name(), kNames[i]);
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
    const int secondLength = firstText + 2 * texts[0].size();
    const std::string damaged = "The copied data is damaged.";
    struct Cut {
        const char* what;
        int size;
        std::size_t read;
    };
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
        EXPECT_EQ(layers.size(), cut.read);
    }

    // A text whose byte count is odd is no string of the stream.
    QByteArray odd = payload;
    odd[firstText - 1] = char(odd[firstText - 1] ^ 1);
    std::string failure;
    EXPECT_TRUE(fixture.ReadLayers(odd, failure).empty());
    EXPECT_EQ(failure, damaged);

    std::string whole;
    EXPECT_EQ(fixture.ReadLayers(payload, whole).size(), 2u);
    EXPECT_EQ(whole, "");
}
