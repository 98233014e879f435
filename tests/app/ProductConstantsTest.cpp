#include "common/settings/ProductConstants.h"
#include "common/application/ScopedComInit.h"
#include "common/settings/EditionConstants.h"
#include "platform/ComInit.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace kesp::ui::common;

namespace {

std::string ThrownText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

// Translates every text into "<context>|<text>", so a test sees which context was asked.
class ContextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromLatin1(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(EditionConstants, ValuesByEdition)
{
    struct Row {
        KespProductEdition edition;
        const char *name, *identifier, *renderClient, *server, *root, *version, *shortcuts, *layouts;
        int host;
        bool onboarding;
    } rows[] = {
        {5000, "Zavora Dazezov", "zavora-effects", "ZavoraDazezovRenderClient", "ZavoraDazezovServer",
         "ZavoraDazezovProject", "5.0.2.00000", "ZavoraDazezov", "ZavoraDazezov", 2500, false},
        {6000, "Corvel", "corvel", "CorvelRenderClient", "", "KespProject", "21.1.2.00000", "Corvel", "Corvel", 2200,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.edition);
        EXPECT_EQ(EditionConstants::ProductName(r.edition), QString::fromLatin1(r.name));
        EXPECT_EQ(EditionConstants::ProductIdentifier(r.edition), QString::fromLatin1(r.identifier));
        EXPECT_EQ(EditionConstants::RenderClientProgramName(r.edition), QString::fromLatin1(r.renderClient));
        EXPECT_EQ(EditionConstants::IntegrationServerProgramName(r.edition), QString::fromLatin1(r.server));
        EXPECT_EQ(EditionConstants::ProjectRootElement(r.edition), QString::fromLatin1(r.root));
        EXPECT_EQ(EditionConstants::BuiltInVersionText(r.edition), QString::fromLatin1(r.version));
        EXPECT_EQ(EditionConstants::ShortcutSetResourceFolder(r.edition), QString::fromLatin1(r.shortcuts));
        EXPECT_EQ(EditionConstants::WindowLayoutResourceFolder(r.edition), QString::fromLatin1(r.layouts));
        EXPECT_EQ(EditionConstants::HostEdition(r.edition), r.host);
        EXPECT_EQ(EditionConstants::HasOnboardingProject(r.edition), r.onboarding);
    }
}

TEST(EditionConstants, OtherCodesThrowOrFallBack)
{
    for (const KespProductEdition edition : {7000, 0, -5000, 4999}) {
        SCOPED_TRACE(edition);
        EXPECT_EQ(ThrownText([&] { EditionConstants::ProductName(edition); }), "invalid product edition");
        EXPECT_EQ(ThrownText([&] { EditionConstants::ProductIdentifier(edition); }), "invalid product edition");
        EXPECT_EQ(ThrownText([&] { EditionConstants::RenderClientProgramName(edition); }), "invalid product edition");
        EXPECT_TRUE(EditionConstants::IntegrationServerProgramName(edition).isEmpty());
        EXPECT_EQ(EditionConstants::HostEdition(edition), 2200);
        EXPECT_TRUE(EditionConstants::ProjectRootElement(edition).isEmpty());
        EXPECT_TRUE(EditionConstants::BuiltInVersionText(edition).isEmpty());
        EXPECT_TRUE(EditionConstants::ShortcutSetResourceFolder(edition).isEmpty());
        EXPECT_EQ(EditionConstants::WindowLayoutResourceFolder(edition), QStringLiteral("Corvel"));
        EXPECT_FALSE(EditionConstants::HasOnboardingProject(edition));
    }
}

TEST(EditionConstants, ProjectRootIgnoresLetterCase)
{
    struct Row {
        const char* element;
        bool project;
    } rows[] = {
        {"KespProject", true},
        {"kespproject", true},
        {"KESPPROJECT", true},
        {"ZavoraDazezovProject", true},
        {"zavoradazezovproject", true},
        {"ZAVORADAZEZOVPROJECT", true},
        {"KespCompositeShot", false},
        {"KespProject ", false},
        {"Project", false},
        {"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EditionConstants::IsProjectRootElement(QString::fromLatin1(r.element)), r.project) << r.element;
    EXPECT_STREQ(kCompositeShotRootElement, "KespCompositeShot");
}

TEST(ProductConstants, IdentityIsTheSameForEveryEdition)
{
    EXPECT_STREQ(kApplicationName, "Zavora Dazezov");
    EXPECT_STREQ(kOrganizationName, "Tessaro");
    EXPECT_STREQ(kSingleInstanceKey, "KbjmscIzkgamk-9JGI04TZ-1P76-2B2F-U6S5-80FQ727U1088");
    EXPECT_EQ(WorkspaceFileFilter(), QStringLiteral("*.cvw"));
    EXPECT_EQ(DefaultBackgroundColor(), QColor(0, 0, 0));
    EXPECT_EQ(MarkedShortcutTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(std::wstring(kTimeCodeBarFont), L"Trebuchet MS");
}

TEST(ProductConstants, ZoomFactorsInMenuOrder)
{
    ASSERT_EQ(kZoomFactors.size(), 14u);
    EXPECT_EQ(kZoomFactors.front(), 64.0);
    EXPECT_EQ(kZoomFactors[7], 0.667); // not two thirds
    EXPECT_EQ(kZoomFactors.back(), 0.015);
    for (std::size_t i = 1; i < kZoomFactors.size(); ++i)
        EXPECT_LT(kZoomFactors[i], kZoomFactors[i - 1]);
}

TEST(ProductConstants, Identifiers)
{
    EXPECT_EQ(AllOnesId().ToStdString(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
    EXPECT_FALSE(AllOnesId().IsNull());
    EXPECT_EQ(CustomTemplateId().ToStdString(), "c1cbe8cd-e756-4e44-b7ed-05a6521911af");
}

TEST(ProductConstants, ExportPresetsAreTranslatedInTheirContexts)
{
    const auto plain = BuiltInExportPresets();
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].identifier, QStringLiteral("MP4"));
    EXPECT_EQ(plain[0].extension, QStringLiteral(".mp4"));
    EXPECT_EQ(plain[0].displayName, QStringLiteral("MPEG-4 (.mp4)"));
    EXPECT_EQ(plain[3].displayName, QStringLiteral("Waveform Audio File Format (.WAV)"));

    ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const auto translated = BuiltInExportPresets();
    QCoreApplication::removeTranslator(&translator);
    const char* contexts[] = {"MP4ExportPreset", "AVIExportPreset", "MOVExportPreset", "WAVExportPreset"};
    for (std::size_t i = 0; i < 4; ++i) {
        const QString prefix = QString::fromLatin1(contexts[i]) + QLatin1Char('|');
        EXPECT_EQ(translated[i].identifier, plain[i].identifier);
        EXPECT_EQ(translated[i].extension, prefix + plain[i].extension);
        EXPECT_EQ(translated[i].displayName, prefix + plain[i].displayName);
    }
}

TEST(ScopedComInit, UninitialisesOnlyWhatSucceeded)
{
    {
        ScopedComInit com;
        EXPECT_TRUE(com.Succeeded());
        EXPECT_EQ(kesp::platform::ComInit::Depth(), 1);
    }
    EXPECT_EQ(kesp::platform::ComInit::Depth(), 0);

    ASSERT_TRUE(kesp::platform::ComInit::Initialize()); // someone else's apartment
    kesp::platform::ComInit::SetForceFailure(true);
    {
        ScopedComInit com;
        EXPECT_FALSE(com.Succeeded());
    }
    kesp::platform::ComInit::SetForceFailure(false);
    EXPECT_EQ(kesp::platform::ComInit::Depth(), 1); // the failed scope did not take it down
    kesp::platform::ComInit::Uninitialize();
}

TEST(ProductConstants, DefaultDurationsUseThirtyFramesAndTenHours)
{
    EXPECT_EQ(kesp::ui::common::DefaultDurationFrameRate(), 30.0);
    EXPECT_EQ(kesp::ui::common::LongestDefaultDurationFrames(), 1080000);
}

TEST(ProductConstants, ControlColoursAreStoredAsGiven)
{
    namespace pc = kesp::ui::common::ProductColors;
    struct Row {
        const kesp::ledra::KespColor* colour;
        float r, g, b, a;
    };
    const Row rows[] = {
        {&pc::White, 1, 1, 1, 1},
        {&pc::HighlightBlue, 0.25f, 0.5f, 1, 1},
        {&pc::TranslucentWhite, 1, 1, 1, 0.75f},
        {&pc::TimeCodeBarBlue, 0.26f, 0.52f, 1, 1},
        {&pc::RenderDebugSquare[1], 128, 0, 0, 1},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(row.colour->R(false), row.r);
        EXPECT_FLOAT_EQ(row.colour->G(false), row.g);
        EXPECT_FLOAT_EQ(row.colour->B(false), row.b);
        EXPECT_FLOAT_EQ(row.colour->A(), row.a);
    }
}
