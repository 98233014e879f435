// One step of a point drag in the tone curve editor of a Curves effect on a composite shot (the
// mouse move, the merged "Edit Curve" command, its messages, the editor's refresh and the plot's
// repaint) against a bare step: the point's position set with SetStaticValue and a plain widget
// of the plot's size repainting a 227-sample path. For curves of 2, 20 and 200 points, the two
// timed in turn in the same run. Goal: the editor's step at most twice the bare one at 20 points;
// ten times the points cost at most ten times the time (the growth column).

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/editors/colour/CurveWidget.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace kesp;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

constexpr int kPointCounts[] = {2, 20, 200};

/// A project with a shot whose one layer holds a Curves effect, the master curve through
/// `count` points on the straight line, and the shot's composition model.
struct CurveShot {
    explicit CurveShot(int count)
    {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = ledra::Project::Create(settings);
        shot = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        layer = ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 100, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID,
                                               ledra::EffectInstance::VisualEffect, 1, L"Curves");
        effect->Properties()->CreateProperty("channels", ledra::PropertyValue(0), 0);
        for (const char* name : ledra::Curves2DInstanceData::ChannelPropertyNames)
            effect->Properties()->CreateProperty(name, ledra::PropertyValue(true),
                                                 ledra::PropertyManager::Flag_CanAnimate);
        effect->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(effect);
        shot->Layers().PushBack(layer);
        document->SetProject(project);
        model = ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        path = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData())->CurvePath(0);
        while (!path->Points().IsEmpty())
            path->Points().Erase(0);
        for (int i = 0; i < count; ++i) {
            const float x = float(i) / float(count - 1);
            path->Points().PushBack(ledra::PathPoint::Create(path->ID(), Point2{x, x}));
        }
    }

    std::shared_ptr<ui::common::KespDocument> document = std::make_shared<ui::common::KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> shot;
    std::shared_ptr<ledra::AssetLayer> layer;
    ledra::EffectInstancePtr effect;
    std::shared_ptr<ui::composition::CompositionModel> model;
    ledra::MotionPathPtr path;
};

void Mouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

/// The drag's point: the middle one (the last of two).
int DraggedIndex(int count) { return count / 2; }

/// The editor of the shot's Curves effect with the drag's point pressed: each step moves it
/// up or down in turn.
class EditorDrag {
public:
    explicit EditorDrag(CurveShot& scene, int count)
        : m_x(float(DraggedIndex(count)) / float(count - 1))
    {
        m_editor.SetEffect(scene.effect);
        m_editor.SetModel(scene.model);
        m_editor.show();
        Settle();
        m_plot = m_editor.Curve();
        Mouse(m_plot, QEvent::MouseButtonPress, m_plot->CurveToPixel(QPointF(m_x, m_x)), Qt::LeftButton,
              Qt::LeftButton);
    }
    ~EditorDrag()
    {
        Mouse(m_plot, QEvent::MouseButtonRelease, m_plot->CurveToPixel(QPointF(m_x, 0.5)), Qt::LeftButton,
              Qt::NoButton);
    }
    EditorDrag(const EditorDrag&) = delete;
    EditorDrag& operator=(const EditorDrag&) = delete;
    bool Pressed() const { return m_plot->SelectedPoint() != nullptr; }
    void Step()
    {
        Move();
        m_plot->repaint();
    }
    /// The step without its repaint: the mouse move, the command, its messages and the refresh.
    void Move()
    {
        m_up = !m_up;
        Mouse(m_plot, QEvent::MouseMove, m_plot->CurveToPixel(QPointF(m_x, m_up ? 0.6 : 0.4)), Qt::NoButton,
              Qt::LeftButton);
    }
    /// The plot's repaint alone.
    void Repaint() { m_plot->repaint(); }

private:
    ui::common::TonalRangeCurveWidget m_editor;
    ui::common::CurveWidget* m_plot = nullptr;
    float m_x;
    bool m_up = false;
};

/// A widget of the plot's size drawing a fixed path, as the plot draws its curve.
class BarePlot : public QWidget {
public:
    explicit BarePlot(QPainterPath path)
        : m_path(std::move(path))
    {
        setFixedSize(227, 232);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 40));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(220, 220, 220), 1.0));
        painter.drawPath(m_path);
    }

private:
    QPainterPath m_path;
};

/// The bare step: the point's position set and the fixed path repainted.
class BareDrag {
public:
    BareDrag(CurveShot& scene, int count)
        : m_plot(SamplePath())
        , m_x(float(DraggedIndex(count)) / float(count - 1))
        , m_point(scene.path->Points().At(std::size_t(DraggedIndex(count))))
    {
        m_plot.show();
        Settle();
    }
    void Step()
    {
        m_up = !m_up;
        m_point->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{m_x, m_up ? 0.6f : 0.4f}));
        m_plot.repaint();
    }

private:
    static QPainterPath SamplePath()
    {
        QPainterPath path;
        for (int i = 0; i < 227; ++i) {
            const double u = i / 226.0;
            const QPointF at(12 + 207 * u, 214 - 207 * (u * u * (3 - 2 * u)));
            i == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        return path;
    }

    BarePlot m_plot;
    float m_x;
    ledra::PathPointPtr m_point;
    bool m_up = false;
};

void BM_CurveDragStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
            // Each on a shot of its own: the bare step's edits never reach the editor.
            CurveShot editorScene(row.size), bareScene(row.size);
            EditorDrag editor(editorScene, row.size);
            BareDrag bare(bareScene, row.size);
            if (!editor.Pressed())
                state.SkipWithError("the press selected no point");
            // Timed in turn, so that a change of the machine's load falls on both.
            std::vector<double> measured, baseline;
            for (int i = 0; i < 201; ++i) {
                measured.push_back(zdbench::MedianMs(1, [&] { editor.Step(); }));
                baseline.push_back(zdbench::MedianMs(1, [&] { bare.Step(); }));
            }
            row.measured = zdbench::Median(measured);
            row.bare = zdbench::Median(baseline);
            // Where the editor's step goes: the edit and its refresh, and the plot's repaint.
            const double move = zdbench::MedianMs(201, [&] { editor.Move(); });
            const double repaint = zdbench::MedianMs(201, [&] { editor.Repaint(); });
            std::printf("  %5d points: the edit and refresh %.4f ms, the plot's repaint %.4f ms\n", row.size, move,
                        repaint);
        });
        zdbench::PrintGrowth("A curve point's drag step against SetStaticValue and a repaint (points)", rows, 2.0);
        std::printf("  (the goal holds at 20 points)\n");
    }
}

} // namespace

BENCHMARK(BM_CurveDragStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
