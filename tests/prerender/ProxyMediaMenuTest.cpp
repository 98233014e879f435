// The "Proxy" menu: which assets it acts on, the quality it checks and what it asks for.

#include "prerender/ProxyMediaMenu.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::AssetProxy;
using kesp::ledra::MediaAsset;
using kesp::ledra::MediaAssetPtr;
using kesp::ledra::ProxyQuality;
using kesp::ui::proxy::ProxyMediaMenu;

// Builds an asset without opening a file: the path need not exist, as the media facts are set by
// hand. The default of -1 leaves the asset without a record, which differs from a record of
// quality 0.
MediaAssetPtr Media(const std::wstring& name, int proxyQuality = -1)
{
    auto asset = MediaAsset::Create(L"/media/" + name + L".mp4");
    asset->SetName(name);
    asset->SetMediaInfo(true, false, 640, 360, 25.0, 25);
    if (proxyQuality >= 0) {
        auto record = AssetProxy::Create();
        record->SetQuality(proxyQuality);
        asset->SetProxy(record);
    }
    return asset;
}

// Carries a performance proxy on purpose, so a menu that wrongly counted hidden assets would show
// it in the check mark or in the request.
MediaAssetPtr Hidden()
{
    auto asset = Media(L"hidden", 1);
    asset->SetHidden(true);
    return asset;
}

// Gives the first checked entry, or null when none is checked; callers test for null before
// reading the text.
QAction* Checked(const ProxyMediaMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->isChecked())
            return action;
    return nullptr;
}

TEST(ProxyMediaMenuTest, TheEntriesOrderAndTitle)
{
    ProxyMediaMenu menu(nullptr);
    EXPECT_EQ(menu.title(), QString("Proxy"));
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(texts, QStringList({"<MIXED>", "Performance", "Quality", "-", "None"}));
    // The mixed entry stays in the list of actions even while it is not shown, so positions do not
    // shift.
    EXPECT_FALSE(menu.MixedAction()->isVisible());
}

TEST(ProxyMediaMenuTest, TheCheckedQualityFollowsTheEligibleAssets)
{
    struct Case {
        const char* name;
        std::vector<MediaAssetPtr> assets;
        bool eligible;
        QString checked;
    };
    // The mixed pair stands in both orders, so neither the first nor the last asset alone can
    // decide. Quality 2 beside the hidden quality 1 gives "Quality", not "<MIXED>". An empty list
    // checks "None", but hidden assets alone check "<MIXED>".
    const std::vector<Case> cases{
        {"nothing selected", {}, false, "None"},
        {"only hidden assets", {Hidden()}, false, "<MIXED>"},
        {"two performance proxies", {Media(L"a", 1), Media(L"b", 1)}, true, "Performance"},
        {"a proxy, then none", {Media(L"a", 1), Media(L"b")}, true, "<MIXED>"},
        {"none, then a proxy", {Media(L"a"), Media(L"b", 1)}, true, "<MIXED>"},
        {"a quality proxy beside a hidden one", {Media(L"a", 2), Hidden()}, true, "Quality"},
        {"no proxies", {Media(L"a"), Media(L"b")}, true, "None"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A new menu for each row, so no check mark is carried over from the row before.
        ProxyMediaMenu menu(nullptr);
        EXPECT_EQ(menu.SetMediaAssets(one.assets), one.eligible);
        for (auto quality :
             {kesp::ledra::ProxyQuality_None, kesp::ledra::ProxyQuality_Performance, kesp::ledra::ProxyQuality_Quality})
            EXPECT_EQ(menu.QualityAction(quality)->isEnabled(), one.eligible);
        ASSERT_NE(Checked(menu), nullptr);
        EXPECT_EQ(Checked(menu)->text(), one.checked);
        // Even when checked it cannot be chosen: it shows a state and asks for nothing.
        EXPECT_FALSE(menu.MixedAction()->isEnabled());
    }
}

TEST(ProxyMediaMenuTest, QualitiesAskForTheAssetsByNameAndNoneForTheProxiesOnly)
{
    qRegisterMetaType<std::vector<MediaAssetPtr>>("std::vector<ledra::MediaAssetPtr>");
    qRegisterMetaType<ProxyQuality>("ledra::ProxyQuality");
    ProxyMediaMenu menu(nullptr);
    const auto b = Media(L"b", 1);
    const auto A = Media(L"A");
    const auto c = Media(L"c");
    ASSERT_TRUE(menu.SetMediaAssets({b, A, c, Hidden()}));
    std::vector<MediaAssetPtr> created;
    // No quality used here is -1, so the value also shows whether the handler ran.
    int createdQuality = -1;
    std::vector<MediaAssetPtr> destroyed;
    // Connected without a receiver object, the lambda runs inside trigger(), and the results can
    // be read on the next line without serving events.
    QObject::connect(&menu, &ProxyMediaMenu::CreateProxies, [&](std::vector<MediaAssetPtr> assets, ProxyQuality q) {
        created = assets;
        createdQuality = q;
    });
    QObject::connect(&menu, &ProxyMediaMenu::DestroyProxies,
                     [&](std::vector<MediaAssetPtr> assets) { destroyed = assets; });

    menu.QualityAction(kesp::ledra::ProxyQuality_Quality)->trigger();
    // Given b, A, c and a hidden asset, the request holds A, b, c: sorted by name, with the hidden
    // one left out. That b has a proxy already does not exclude it.
    EXPECT_EQ(created, (std::vector<MediaAssetPtr>{A, b, c})) << "locale-aware, not code-point order";
    EXPECT_EQ(createdQuality, kesp::ledra::ProxyQuality_Quality);

    menu.QualityAction(kesp::ledra::ProxyQuality_None)->trigger();
    // A and c have no record, so there is nothing to destroy for them.
    EXPECT_EQ(destroyed, (std::vector<MediaAssetPtr>{b}));

    // Without any proxy "None" asks for nothing.
    destroyed.clear();
    // Replaces the earlier selection; b, the one with a proxy, is no longer in it.
    ASSERT_TRUE(menu.SetMediaAssets({A, c}));
    menu.QualityAction(kesp::ledra::ProxyQuality_None)->trigger();
    EXPECT_TRUE(destroyed.empty());
}

} // namespace
