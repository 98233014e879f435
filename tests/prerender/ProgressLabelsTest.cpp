#include "prerender/ProgressLabels.h"

#include "engines/ledra/assets/AssetProxy.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::AssetProxy;

std::shared_ptr<AssetProxy> Record(int state)
{
    auto record = AssetProxy::Create();
    record->SetState(state);
    return record;
}

bool HasPicture(const QLabel& label) { return !label.pixmap(Qt::ReturnByValue).isNull(); }

} // namespace

// Each state of the record: the tooltip, whether a picture shows and whether the ring turns.
TEST(ProgressLabels, EachStateHasItsLook)
{
    struct Case {
        int state;
        const char* preRender;
        const char* proxy;
        bool picture;
        bool indeterminate;
    };
    const std::vector<Case> cases = {
        {0, "The pre-render is being prepared.", "The proxy is being prepared.", false, false},
        {1, "The pre-render is in the queue.", "The proxy is in the queue.", false, true},
        {2, "Pre-rendering is in progress.", "Proxying is in progress.", false, true},
        {3, "The media has been pre-rendered.", "The media has been proxied.", true, true},
    };
    kesp::ui::prerender::PreRenderProgressLabel preRender;
    kesp::ui::proxy::ProxyProgressLabel proxy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        preRender.SetPreRender(Record(c.state));
        proxy.SetProxy(Record(c.state));
        EXPECT_EQ(preRender.toolTip(), QString(c.preRender));
        EXPECT_EQ(proxy.toolTip(), QString(c.proxy));
        EXPECT_EQ(HasPicture(preRender), c.picture);
        EXPECT_EQ(HasPicture(proxy), c.picture);
        // Starting sets the ring turning; the states after it leave that as it was.
        EXPECT_EQ(preRender.IsIndeterminate(), c.indeterminate);
    }
    // The two finished pictures differ.
    EXPECT_NE(preRender.pixmap(Qt::ReturnByValue).toImage(), proxy.pixmap(Qt::ReturnByValue).toImage());

    // No record: cleared, no tooltip.
    preRender.SetAssetProxy(nullptr);
    EXPECT_FALSE(HasPicture(preRender));
    EXPECT_TRUE(preRender.toolTip().isEmpty());
    // A state the labels do not know changes nothing.
    preRender.SetAssetProxy(Record(1));
    preRender.SetAssetProxy(Record(9));
    EXPECT_EQ(preRender.toolTip(), QString("The pre-render is in the queue."));
}

// A failed record shows the warning picture and its non-empty warnings, one a line.
TEST(ProgressLabels, AFailureShowsItsWarnings)
{
    auto record = Record(AssetProxy::ProxyState_Failed);
    record->Warnings() = {L"The pre-render has no audio", L"", L"disk full"};
    kesp::ui::prerender::PreRenderProgressLabel label;
    label.SetAssetProxy(record);
    EXPECT_TRUE(HasPicture(label));
    EXPECT_EQ(label.toolTip(), QString("The pre-render has no audio\ndisk full"));
}
