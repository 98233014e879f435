// Damaged particle effects: every mutation of a full effect either reads (and writes again) or
// fails with one of the reader's documented exceptions; never anything else, never a crash.

#include "PyxaTestObjects.h"

#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "support/XmlMutator.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

using namespace pyxatest;

namespace {

/// Empty when the text read cleanly or was refused with a documented exception; else why not.
std::string ReadEffectText(const QString& text, bool& read)
{
    // Cleared first because the caller passes the same flag again and again. The returned text
    // can't replace it: a clean read and a clean refusal both give an empty string.
    read = false;
    try {
        kesp::ledra::XmlDocument document;
        if (!document.Read(text))
            return document.ErrorText().isEmpty() ? "a text that is no XML gave no reason" : "";
        const auto effect = kesp::ledra::Abstract3DEffect::CreateFromXml(document.RootElementNode());
        if (!effect)
            return "the reader returned no effect";
        // What was read is written into a new document; the result isn't compared, the writing
        // just must not throw.
        kesp::ledra::XmlDocument again;
        kesp::ledra::XmlNode root = again.AppendRootElementNode(QStringLiteral("Root"));
        effect->Serialize(root);
        read = true;
        return {};
    } catch (const kesp::ledra::XmlException& e) {
        return std::string(e.what()).empty() ? "an exception without a message" : "";
    } catch (const std::runtime_error& e) {
        return std::string(e.what()).empty() ? "an exception without a message" : "";
    } catch (const std::exception& e) {
        // Takes in exceptions such as std::bad_alloc or std::out_of_range. It has to stand after
        // the handler for std::runtime_error, which derives from std::exception.
        return std::string("undocumented exception: ") + e.what();
    } catch (...) {
        return "an exception of no known type";
    }
}

} // namespace

TEST(ParticleMutationTest, DamagedEffectsReadOrFailCleanly)
{
    EffectTypes::Register();
    const QString seed = SerializedText(*BusyEffect(qvtl::QvID::Generate()));
    bool read = false;
    // The undamaged text has to read first, or the refusals below would prove nothing.
    ASSERT_EQ(ReadEffectText(seed, read), "");
    ASSERT_TRUE(read);

    // Cuts stop short of the last '>', so the root element is never closed and no cut can read.
    // The step gives about 100 cuts and stays at least 1 so that the loop moves on.
    const int end = seed.lastIndexOf(QLatin1Char('>'));
    const int step = std::max(1, end / 100);
    for (int offset = 0; offset < end; offset += step) {
        EXPECT_EQ(ReadEffectText(seed.left(offset), read), "") << "cut at " << offset;
        EXPECT_FALSE(read) << "cut at " << offset;
    }

    const zdtest::XmlMutator mutator(
        seed,
        {QString(), QStringLiteral("garbage"), QStringLiteral("-1"), QStringLiteral("-2147483648"),
         QStringLiteral("99999999999999999999"), QStringLiteral("1e308"), QStringLiteral("nan"), QStringLiteral("0"),
         QStringLiteral("00000000-0000-0000-0000-000000000000"), QStringLiteral("{not-an-identifier}")},
        QStringLiteral("Version"));
    // A fixed seed repeats the same random sequence on each run, and the index modulo KindCount
    // takes the kinds of damage in turn.
    std::mt19937 random(4242u);
    int reads = 0;
    for (int i = 0; i < 300; ++i) {
        const QString input = mutator.Mutate(random, i % zdtest::XmlMutator::KindCount);
        const std::string fault = ReadEffectText(input, read);
        EXPECT_EQ(fault, "") << "mutation " << i << "\n" << input.left(20000).toStdString();
        reads += read ? 1 : 0;
    }
    // A reader that refused everything would pass the loop above.
    EXPECT_GT(reads, 0);
}
