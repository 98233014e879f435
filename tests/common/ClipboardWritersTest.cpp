// The clipboard payloads of masks, effect instances, property managers and motion paths: a
// count, then one XML text per object (and an effect's plug-in identifier after its XML).

#include "common/ClipboardUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QDataStream>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::ui::common::ClipboardUtilities;

namespace {

// The points lie at (10i, i*i), so three points give (0,0), (10,1) and (20,4). No two coincide,
// and a lost or swapped point would change the XML.
MaskPtr MaskOf(const wchar_t* name, int points)
{
    MaskPtr mask = Mask::Create(qvtl::QvID::Generate(), name);
    for (int i = 0; i < points; ++i)
        mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), {float(10 * i), float(i * i)}));
    return mask;
}

} // namespace

TEST(ClipboardWriters, TwoMasksGiveTheirCountAndXmlAndReadBackEqual)
{
    const QList<MaskPtr> masks{MaskOf(L"Left", 3), MaskOf(L"Right", 4)};
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        ClipboardUtilities::WriteMasks(masks, stream);
    }
    // The overload without a stream returns the payload itself. Comparing whole byte arrays covers
    // the count as well as the texts.
    EXPECT_EQ(bytes, ClipboardUtilities::WriteMasks(masks)) << "both forms write the same payload";

    QDataStream in(bytes);
    qint32 count = 0;
    QString first, second;
    in >> count >> first >> second;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, ClipboardUtilities::XmlText(*masks[0]));
    EXPECT_EQ(second, ClipboardUtilities::XmlText(*masks[1]));
    EXPECT_TRUE(in.atEnd()) << "nothing is written besides";

    QDataStream again(bytes);
    QList<MaskPtr> read;
    // ReadList takes the count from the stream and calls the lambda for each object. The lambda
    // ignores its argument and reads from the captured stream, so it must consume exactly one text
    // per call or the next object would start at the wrong place.
    ClipboardUtilities::ReadList(again, [&](QString&) {
        QString text;
        again >> text;
        XmlDocument xml;
        // A failed ASSERT leaves only the lambda, not the test. The object is then not appended,
        // and the size check after ReadList stops the test before the list is indexed.
        ASSERT_TRUE(xml.Read(text));
        read.append(Mask::CreateFromXml(xml.RootElementNode()));
    });
    ASSERT_EQ(read.size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(read[i]);
        EXPECT_EQ(read[i]->ID(), masks[i]->ID());
        EXPECT_EQ(read[i]->Path()->Points().size(), masks[i]->Path()->Points().size());
        // Comparing the XML again covers what the ID and the number of points don't, such as the
        // name and the point positions.
        EXPECT_EQ(ClipboardUtilities::XmlText(*read[i]), ClipboardUtilities::XmlText(*masks[i]));
    }
}

TEST(ClipboardWriters, AnEmptyListIsItsCountAlone)
{
    // Runs one writer on a fresh stream and returns the bytes, so that each writer can be compared
    // with a bare qint32 zero of four bytes.
    const auto written = [](auto write) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        write(stream);
        return bytes;
    };
    const QByteArray zero = written([](QDataStream& s) { s << qint32(0); });
    ASSERT_EQ(zero.size(), 4);
    EXPECT_EQ(written([](QDataStream& s) { ClipboardUtilities::WriteMasks({}, s); }), zero);
    EXPECT_EQ(written([](QDataStream& s) { ClipboardUtilities::WriteEffectInstances({}, s); }), zero);
    EXPECT_EQ(written([](QDataStream& s) { ClipboardUtilities::WriteMotionPaths({}, s); }), zero);
    EXPECT_EQ(written([](QDataStream& s) { ClipboardUtilities::WritePropertyManagers({}, s); }), zero);
}

TEST(ClipboardWriters, EffectInstancesCarryTheirPlugInAfterEachXmlAndManagersTheirXml)
{
    // The first identifier is kept in a variable, so the one read back is compared with a value
    // that did not pass through EffectInstance.
    const qvtl::QvID plugin = qvtl::QvID::Generate();
    const QList<EffectInstancePtr> effects{
        EffectInstance::Create(plugin, EffectInstance::VisualEffect, 1, L"Glow"),
        EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::AudioEffect, 1, L"Echo")};
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        ClipboardUtilities::WriteEffectInstances(effects, stream);
    }
    QDataStream in(bytes);
    qint32 count = 0;
    // XML and identifier alternate per effect. Reading both XML texts first would put an
    // identifier into xml1.
    QString xml0, id0, xml1, id1;
    in >> count >> xml0 >> id0 >> xml1 >> id1;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(xml0, ClipboardUtilities::XmlText(*effects[0]));
    EXPECT_EQ(id0, QString::fromStdString(plugin.ToStdString()));
    EXPECT_EQ(id1, QString::fromStdString(effects[1]->PluginID().ToStdString()));
    EXPECT_EQ(xml1, ClipboardUtilities::XmlText(*effects[1]));
    EXPECT_TRUE(in.atEnd());

    const auto manager = PropertyManager::Create();
    manager->CreateProperty("amount", PropertyValue(0.5f));
    QByteArray managers;
    {
        QDataStream stream(&managers, QIODevice::WriteOnly);
        ClipboardUtilities::WritePropertyManagers({manager}, stream);
    }
    QDataStream managersIn(managers);
    QString text;
    // The variable still holds 2 from the effects, so the 1 expected below must come from this
    // payload.
    managersIn >> count >> text;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, ClipboardUtilities::XmlText(*manager));
    EXPECT_TRUE(managersIn.atEnd());
}
