#pragma once

// The effect plug-in of the effect-control tests, with point rows inside and after a group.

#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>

namespace zdtest {

inline const qvtl::QvID kGlowID = qvtl::QvID::Generate();
/// Where "Center" starts: off the layer's centre, where its origin sits.
inline const qvtl::matl::QvPoint<2, float> kGlowCenter{60.0f, 20.0f};

// "Glow": the group "Advanced" holds the 2D point "Center" and the 3D point "Focus"; after the
// group come the 2D point "Origin" (offered on the canvas) and a slider that makes no control.
inline std::shared_ptr<kesp::ledra::testkit::TestControlsPlugin> GlowPlugin()
{
    using namespace kesp::ledra;
    constexpr int onCanvas = AbstractPluginUITreeNode::FlagOnCanvas;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    const PluginUITreeNodePtr group = root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"Advanced", L"", 0));
    group->AppendChildNode(std::make_shared<PluginUIPoint>(group, L"Center", L"center", 0,
                                                           qvtl::matl::QvPoint<2, float>{-1000, -1000},
                                                           qvtl::matl::QvPoint<2, float>{1000, 1000}));
    group->AppendChildNode(std::make_shared<PluginUIPoint3D>(group, L"Focus", L"focus", 0,
                                                             qvtl::matl::QvPoint<3, float>{-1000, -1000, -1000},
                                                             qvtl::matl::QvPoint<3, float>{1000, 1000, 1000}, true));
    root->AppendChildNode(std::make_shared<PluginUIPoint>(root, L"Origin", L"origin", onCanvas,
                                                          qvtl::matl::QvPoint<2, float>{-1000, -1000},
                                                          qvtl::matl::QvPoint<2, float>{1000, 1000}));
    root->AppendChildNode(
        std::make_shared<PluginUISliderFloat>(root, L"Radius", L"px", L"radius", 0, 0.0f, 100.0f, 0.0f, 50.0f, 1));
    return std::make_shared<testkit::TestControlsPlugin>(kGlowID, L"Glow", root, [](PropertyManager& properties) {
        properties.CreateProperty("center", kGlowCenter);
        properties.CreateProperty("focus", qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, 0.0f});
        properties.CreateProperty("origin", qvtl::matl::QvPoint<2, float>{-50.0f, 20.0f});
        properties.CreateProperty("radius", 2.0f);
    });
}

} // namespace zdtest
