/*
 * Gives viewer tests a complete path from shot to control manager, plus controls that record what
 * the manager asks of them. SetUp prepares only OpenGL, so a test must call BuildLayers before it
 * uses the layers, the proxy or the manager. AddControl then registers a TestControl for a layer;
 * the test sets its rectangle and flags, sends events through the manager and reads the counters.
 * MaskOf and EffectOf change a layer directly, so the model has to be reset afterwards if controls
 * are to be built from the result.
 */
#pragma once

// A composite shot of real asset layers seen through a composition proxy with an engine view on
// Mesa's OpenGL, and a control double whose hit area, answers and calls are under the test's hand.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"

#include <QCursor>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace zdtest {

// Its handlers only count calls and return fixed or preset answers, so a test sees the manager's
// routing without the behaviour of a real control mixed in.
class TestControl : public kesp::ui::viewer::Control {
public:
    // The object's own ID and data type go to the base, so the manager finds this control under
    // the same layer as one it built itself.
    TestControl(const std::shared_ptr<kesp::ui::viewer::ControlManager>& manager,
                const std::shared_ptr<kesp::ui::viewer::TimelineObject>& object, int type, int priority)
        : Control(manager, object, object->ID(), object->DataType(), type, priority)
    {
        SetExistViews({0});
        SetDrawViews({0});
    }
    // Tests view coordinates against the rectangle and ignores the layer's transform. A default
    // QRect contains no point, so a control left without one is never hit.
    bool hitTest(int x, int y) override { return hit.contains(x, y); }
    bool mousePress(const kesp::ui::viewer::MouseState&) override
    {
        // Counted before the throw and the answer, so presses that fail or are declined still show
        // up in the counter.
        ++presses;
        if (throwOnPress)
            throw std::runtime_error("press failed");
        // Returning false declines the press and lets the manager offer it to the next control.
        return takesPress;
    }
    bool mouseDrag(const kesp::ui::viewer::MouseState&) override
    {
        ++drags;
        return true;
    }
    bool mouseRelease(const kesp::ui::viewer::MouseState&) override
    {
        ++releases;
        return true;
    }
    bool mouseDoubleClick(const kesp::ui::viewer::MouseState&) override { return ++doubleClicks, true; }
    bool keyPress(QKeyEvent*) override { return ++keys, true; }
    QPointF toolTipPosition() const override { return tipAt; }
    // Only counts. Nothing is laid out again, so the hit rectangle stays where the test put it.
    void update() override { ++updates; }
    bool claimsClick(const kesp::ui::viewer::MouseState&) override { return claims; }

    using Control::AddPropertyModifier;
    using Control::SetCursor;
    using Control::SetDrawViews;
    using Control::SetExistViews;
    using Control::SetFollowsDrags;
    using Control::SetHideWhileSiblingPressed;
    using Control::SetPickPreferred;
    using Control::SetSelectableByClick;
    using Control::SetToolTip;
    using Control::SetWantsKeys;

    QRect hit;
    QPointF tipAt;
    bool takesPress = true;
    bool throwOnPress = false;
    bool claims = false;
    int presses = 0;
    int drags = 0;
    int releases = 0;
    int doubleClicks = 0;
    int keys = 0;
    int updates = 0;
};

/// The control types of a control's children, in order.
inline std::vector<int> ChildTypes(const std::shared_ptr<kesp::ui::viewer::Control>& control)
{
    std::vector<int> types;
    for (const auto& child : control->Children())
        types.push_back(child->ControlType());
    return types;
}

/// A 1920 x 1080 shot at 25 frames per second whose layers are 200 x 100 planes at frames 0 to
/// 100 (layer 0 on top), seen in an 800 x 600 view at zoom 0.5.
class ControlFixture : public ShotModelFixture {
protected:
    void SetUp() override
    {
        auto context = SharedGLContext();
        // This needs a current context, so the shared one is fetched first. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
    }

    // The ratio scales only the pixel size of the view: at 2.0 it is 1600 x 1200 while the widget
    // stays 800 x 600, and mouse positions keep their meaning.
    void BuildLayers(int count, double ratio = 1.0)
    {
        using namespace kesp::ledra;
        BuildShot(0, 100);
        // The settings are a copy, so the new size takes effect only when they are set back on the
        // shot.
        auto settings = shot->Settings();
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        shot->SetSettings(settings);
        plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
        project->Assets().All().PushBack(plane);
        // The layer made by BuildShot is pointed at the plane and becomes index 0.
        layer->SetAssetID(plane->ID());
        layers = {layer};
        // Starts at 1 because layer 0 already exists, so a count below 1 still leaves one layer.
        for (int i = 1; i < count; ++i) {
            auto extra = AssetLayer::Create(plane->ID(), L"Layer", 0, 100, true, true);
            extra->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(extra);
            layers.push_back(extra);
        }
        // Reset after the layers are in place and before the proxy is made, so the proxy starts
        // from a model that knows them all.
        model->Reset();
        proxy = kesp::ui::viewer::MakeCompositionProxy(model, 0, nullptr);
        proxy->SetWidgetSize(800, 600);
        proxy->SetDevicePixelRatio(ratio);
        proxy->RecreateView(static_cast<unsigned>(800 * ratio), static_cast<unsigned>(600 * ratio), 1);
        // The canvas takes the size of the shot, not that of the view.
        proxy->View()->Canvas()->Update(1920, 1080, 1);
        proxy->ActiveViewState().zoom = 0.5;
        // Comes last because the manager is handed the finished proxy. A second call to
        // BuildLayers replaces the proxy before the old manager.
        manager = std::make_shared<kesp::ui::viewer::ControlManager>(proxy);
    }

    std::shared_ptr<kesp::ui::viewer::TimelineObject> ObjectOf(const std::shared_ptr<kesp::ledra::AbstractLayer>& l)
    {
        // Each call makes a new wrapper, so two controls of one layer share its ID but not the
        // object pointer.
        return std::make_shared<kesp::ui::viewer::TimelineObject>(kesp::ui::viewer::TimelineObject::Object(l));
    }

    std::shared_ptr<TestControl> AddControl(const std::shared_ptr<kesp::ledra::AbstractLayer>& l, int type,
                                            int priority, const QRect& hit)
    {
        auto control = std::make_shared<TestControl>(manager, ObjectOf(l), type, priority);
        control->hit = hit;
        // Registers the control at top level. Tests that need a child construct a TestControl
        // themselves and pass it to AddChild.
        manager->Register(control);
        return control;
    }

    /// A mask of `points` path points added to the layer.
    static std::shared_ptr<kesp::ledra::Mask> MaskOf(const std::shared_ptr<kesp::ledra::AbstractLayer>& owner,
                                                     int points)
    {
        auto m = kesp::ledra::Mask::Create(owner->ID(), L"Mask");
        // Point i lies at (i, i), so three points give (0, 0), (1, 1) and (2, 2).
        for (int i = 0; i < points; ++i)
            m->Path()->Points().PushBack(kesp::ledra::PathPoint::Create(m->Path()->ID(), {float(i), float(i)}));
        owner->Masks().PushBack(m);
        return m;
    }

    /// An effect of the type added to the layer, among its behaviours for a behaviour effect.
    static std::shared_ptr<kesp::ledra::EffectInstance> EffectOf(
        const std::shared_ptr<kesp::ledra::AbstractLayer>& owner, int type)
    {
        auto e = kesp::ledra::EffectInstance::Create(qvtl::QvID::Generate(), type, 1, L"Effect");
        if (type == kesp::ledra::EffectInstance::BehaviorEffect)
            owner->BehaviorDazezov().PushBack(e);
        else
            owner->Dazezov().PushBack(e);
        return e;
    }

    static kesp::ui::viewer::MouseState At(int x, int y)
    {
        kesp::ui::viewer::MouseState state;
        // Previous and press position equal the current one, so the state describes no movement,
        // even when a test uses it for a drag after a press elsewhere.
        state.x = state.previousX = state.pressX = x;
        state.y = state.previousY = state.pressY = y;
        return state;
    }

    std::shared_ptr<kesp::ledra::SolidAsset> plane;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::viewer::TimelineProxy> proxy;
    // Declared last and therefore released first, before the proxy and the layers it works on.
    std::shared_ptr<kesp::ui::viewer::ControlManager> manager;
};

} // namespace zdtest
