#pragma once

// A composite shot shown in a real viewer panel: a 1920 x 1080 black shot with a red 200 x 100
// plane, a composition view of it in a top-level panel, the real render manager with its render
// thread, the effect runtime's plug-in manager and the document's undo stack.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/zelk/PluginManager.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/View.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zdtest {

class ViewFixture : public ShotModelFixture {
protected:
    void SetUp() override
    {
        using namespace kesp::ledra;
        auto context = SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 100);
        auto settings = shot->Settings();
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        shot->SetSettings(settings);
        plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
        project->Assets().All().PushBack(plane);
        layer->SetAssetID(plane->ID());
        model->Reset();

        plugins = kesp::zelk::PluginManager::Create();
        document->SetPluginManager(plugins);
        renderManager = std::make_shared<kesp::ui::viewer::RenderManager>(context, nullptr, false, false);
        renderManager->Thread()->SetOfflineMediaImage(QImage());
        renderManager->SetPluginManager(plugins);
        renderManager->SetSignals(document->Signals());
        renderManager->SetProject(project);
        document->SetRenderManager(renderManager);
    }

    void TearDown() override
    {
        delete panel;
        if (renderManager && renderManager->Thread())
            renderManager->Thread()->Wait();
    }

    /// The panel with `views` composition views of the shot (positions 0, 1, ... of layout 0), shown
    /// at that size; `view` and `proxy` are those of the first.
    void ShowPanel(int width = 970, int height = 550, int views = 1)
    {
        panel = new kesp::ui::viewer::ViewerPanelWidget(nullptr, nullptr);
        std::vector<std::shared_ptr<kesp::ui::viewer::View>> records;
        for (int position = 0; position < views; ++position)
            records.push_back(kesp::ui::viewer::View::CreateCompositionView(
                model, unsigned(position), kesp::ledra::PanelRenderState::ViewType_NoCamera, 0, panel));
        panel->SetViews(records);
        if (views > 1) {
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
            return;
        }
        panel->resize(width, height);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        panel->SetModel(model);
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<kesp::ui::viewer::CompositionProxy>(view->Proxy());
        ASSERT_TRUE(proxy);
        QTRY_COMPARE(view->size(), QSize(width, height));
        QTRY_VERIFY(!view->IsResizePending() && proxy->WidgetWidth() == width && proxy->WidgetHeight() == height);
    }

    /// Renders the current frame on the render thread and waits for it to complete. A render the
    /// panel asked for itself may still run: the request then waits as the thread's pending render,
    /// so the wait is for the thread to drain, not for the first completion.
    void Render()
    {
        QSignalSpy completed(renderManager.get(), &kesp::ui::viewer::RenderManager::RenderCompleted);
        renderManager->RenderCompositionView(shot->ID(), 0, {proxy});
        renderManager->Thread()->Wait();
        ASSERT_TRUE(completed.count() > 0 || completed.wait(20000));
    }

    /// The widget point (logical pixels, y down) where a canvas point (y up) is shown.
    QPointF WidgetPointOf(double cx, double cy) const
    {
        auto parameters = kesp::ui::viewer::ViewParametersOf(*proxy);
        parameters.viewWidth = view->width();
        parameters.viewHeight = view->height();
        const auto m = kesp::ui::viewer::CanvasToViewMatrix(parameters);
        const double x = m[0] * cx + m[4] * cy + m[12];
        const double y = m[1] * cx + m[5] * cy + m[13];
        return {x, view->height() - y};
    }

    /// The first control of `type` the current tool's manager holds that is a `Control`.
    template <typename Control>
    std::shared_ptr<Control> FirstControl(int type) const
    {
        const auto manager = view->CurrentToolMode() ? view->CurrentToolMode()->Manager() : nullptr;
        if (!manager)
            return nullptr;
        for (const auto& control : manager->ControlsOfType(type, 0))
            if (auto found = std::dynamic_pointer_cast<Control>(control))
                return found;
        return nullptr;
    }

    /// A pointer move over the view with the left button held.
    void Move(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    /// The 200 x 100 plane is centred in the 1920 x 1080 shot: the widget point of one of its
    /// pixels (rows counted from its bottom, as canvas points are).
    QPointF WidgetPointOfLayerPixel(double x, double y) const { return WidgetPointOf(860.0 + x, 490.0 + y); }

    /// The plane pixel under a widget point, from the view's zoom about the shot's centre.
    QPointF LayerPixelAt(const QPoint& at) const
    {
        const QPointF centre = WidgetPointOfLayerPixel(100.0, 50.0);
        const QPointF unit = WidgetPointOfLayerPixel(101.0, 51.0) - centre;
        return QPointF(100.0 + (at.x() - centre.x()) / unit.x(), 50.0 + (at.y() - centre.y()) / unit.y());
    }

    static bool Near(const QColor& a, const QColor& b, int tolerance = 6)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
    }

    QImage Frame() { return view->grabFramebuffer(); }

    static QColor Pixel(const QImage& image, const QPointF& at)
    {
        return image.pixelColor(int(std::lround(at.x())), int(std::lround(at.y())));
    }

    std::shared_ptr<kesp::ledra::SolidAsset> plane;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    std::shared_ptr<kesp::ui::viewer::RenderManager> renderManager;
    kesp::ui::viewer::ViewerPanelWidget* panel = nullptr;
    kesp::ui::viewer::OpenGLView* view = nullptr;
    std::shared_ptr<kesp::ui::viewer::CompositionProxy> proxy;
};

} // namespace zdtest
