/*
 * Shows how long an effect's passes take, as one bar per recorded frame above a detailed view of a
 * single frame. `Show` creates the live dialog or reuses it and points the profiler at an effect;
 * after a render that did not come from the cache, the graph repaints and the frame view rebuilds
 * its segments. Both views fetch the data afresh from the plugin manager, which they hold only
 * weakly, so a vanished manager means no data. Moving the mouse over the graph selects the frame
 * shown below, counted back from the last one.
 */
#include "dialogs/EffectProfilerDialog.h"

#include "common/KespSignals.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"
#include "qvtl/matl/AlmostEqual.h"
#include "widgets/KespDialogTitleBar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kesp::ui::common {

namespace {

using Frames = std::vector<zelk::EffectProfiler::FramePerformance>;

QString Tr(const char* text) { return QCoreApplication::translate("EffectProfilerDialog", text); }

// Holds the one open dialog; the `QPointer` turns null by itself once the dialog is deleted. It is
// returned by reference so that the constructor and destructor can set it.
QPointer<EffectProfilerDialog>& LiveDialog()
{
    static QPointer<EffectProfilerDialog> live;
    return live;
}

QString Number(double value) { return QString::number(value, 'g', 3); }

// Returns a copy, so callers can go on using the frames after the manager is released. A manager
// that is gone gives an empty list.
Frames DataOf(const std::weak_ptr<zelk::PluginManager>& manager)
{
    const auto locked = manager.lock();
    return locked ? locked->GetEffectProfiler().GetPerformanceData() : Frames();
}

QColor Shade(double red, double green, double blue)
{
    return QColor::fromRgbF(std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0));
}

/// The frame view: the passes of one frame in three lanes.
class EffectProfilerFrame : public QWidget {
public:
    explicit EffectProfilerFrame(QWidget* parent)
        : QWidget(parent)
    {
    }
    std::weak_ptr<zelk::PluginManager> manager;
    // Distance from the last recorded frame: 0 is the last, 1 the one before.
    int selected = 0;
    std::vector<EffectProfilerDialog::Segment> segments;
    // Index into `segments`, or -1 when the mouse is over none.
    int highlighted = -1;

    void Select(int frame)
    {
        if (frame == selected)
            return;
        selected = frame;
        Rebuild();
    }
    void Rebuild()
    {
        segments.clear();
        // The highlight is an index into the old list, so it must go together with that list.
        highlighted = -1;
        const Frames frames = DataOf(manager);
        if (!frames.empty()) {
            const int count = static_cast<int>(frames.size());
            // With 100 frames, selection 0 gives index 99 and selection 99 gives index 0. A
            // selection outside the data, such as one left from a longer recording, falls back to
            // the last frame.
            const int index = count - 1 - selected;
            const auto& frame = frames[index >= 0 && index < count ? index : count - 1];
            segments = EffectProfilerDialog::FrameSegments(frame, width(), height());
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        for (const auto& segment : segments)
            painter.fillRect(segment.rect, segment.color);
        if (highlighted >= 0 && highlighted < static_cast<int>(segments.size())) {
            painter.setPen(QPen(Qt::lightGray, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(segments[highlighted].rect);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        int hit = -1;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // `QRectF::contains` includes the edges, so on a border shared by two segments the
            // earlier one wins; a segment of zero width is never hit.
            if (segments[i].rect.contains(event->localPos())) {
                hit = static_cast<int>(i);
                break;
            }
        }
        if (hit == highlighted)
            return;
        highlighted = hit;
        setToolTip(hit >= 0 ? segments[hit].toolTip : QString());
        update();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Segments are stored in widget pixels, so a new size needs new ones.
        Rebuild();
    }
};

/// The bar graph: one bar per frame, scaled to the slowest.
class EffectProfilerGraph : public QWidget {
public:
    EffectProfilerGraph(QWidget* parent, EffectProfilerFrame* frameView, std::function<void(double)> scaleChanged)
        : QWidget(parent)
        , m_frameView(frameView)
        , m_scaleChanged(std::move(scaleChanged))
    {
    }
    std::weak_ptr<zelk::PluginManager> manager;
    // Counted from the last frame like `EffectProfilerFrame::selected`; both start at 0, so the
    // marked bar and the frame view agree from the start.
    int hovered = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        const Frames frames = DataOf(manager);
        double maximum = 0.0;
        for (const auto& frame : frames)
            maximum = std::max(maximum, frame.totalTime);
        // Called before the early return, so the labels also follow when the data is gone. The
        // callback must be set: calling an empty `std::function` throws.
        m_scaleChanged(maximum);
        // Without a slowest frame there is no scale: nothing is drawn.
        if (frames.empty() || !(maximum > 0.0))
            return;
        const double w = width();
        const double h = height();
        const double n = static_cast<double>(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto& frame = frames[i];
            const double x0 = w * static_cast<double>(i) / n;
            const double x1 = w * static_cast<double>(i + 1) / n;
            const double barWidth = x1 - x0;
            // y grows downwards: with a slowest frame of 20 ms, a frame of 5 ms starts at three
            // quarters of the height and fills the lowest quarter.
            const double top = (1.0 - frame.totalTime / maximum) * h;
            const QRectF bar(x0, top, barWidth, h - top);
            const bool isHovered = static_cast<int>(frames.size()) - 1 - hovered == static_cast<int>(i);
            painter.fillRect(bar, isHovered ? Qt::lightGray : Qt::gray);
            // Ends of the CPU, GL and kernel lanes so far, as fractions of the graph's height
            // counted from the bottom.
            double c = 0.0;
            double g = 0.0;
            double k = 0.0;
            const auto lane = [&](double from, double to, double base, double end, const QColor& color) {
                painter.fillRect(QRectF(QPointF(x0 + barWidth * from, (1.0 - end) * h),
                                        QPointF(x0 + barWidth * to, (1.0 - base) * h)),
                                 color);
            };
            for (const auto& pass : frame.passes) {
                const double cpuBase = c;
                c += pass.cpuTime / maximum;
                lane(1.0 / 8, 3.0 / 8, cpuBase, c, Shade(pass.fraction, 0, 0));
                const double glEnd = g + pass.glTime / maximum;
                lane(3.0 / 8, 5.0 / 8, g, glEnd, Shade(0, 0, pass.fraction));
                const double n = static_cast<double>(pass.kernels.size());
                for (std::size_t j = 0; j < pass.kernels.size(); ++j) {
                    const double kernelBase = k;
                    k += pass.kernels[j].time / maximum;
                    lane(5.0 / 8, 7.0 / 8, kernelBase, k, Shade(0, static_cast<double>(j + 1) / n, 0));
                }
                // The next pass's GL and kernel blocks start no lower than this pass's CPU end.
                // With a maximum of 20 ms, a first pass of 4 ms CPU and 1 ms GL ends at 0.2 and
                // 0.05, and the next GL block starts at 0.2.
                g = std::max(c, glEnd);
                k = std::max(k, c);
            }
            painter.drawRect(bar);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const Frames frames = DataOf(manager);
        if (manager.expired() || width() <= 0)
            return;
        const int n = static_cast<int>(frames.size());
        // With 100 frames on 300 pixels, x = 31 gives index 10 and `hovered` 89. While a button is
        // held, moves outside the widget arrive too, so the index may lie outside the data; the
        // tooltip is then left as it is and the frame view shows the last frame.
        const int index = static_cast<int>(n * event->localPos().x() / width());
        const int next = n - 1 - index;
        if (next == hovered)
            return;
        hovered = next;
        m_frameView->Select(hovered);
        if (index >= 0 && index < n)
            setToolTip(EffectProfilerDialog::TimeText(frames[index].totalTime));
        update();
    }

private:
    EffectProfilerFrame* m_frameView;
    std::function<void(double)> m_scaleChanged;
};

QLabel* ScaleLabel(QWidget* parent, const char* name, const char* text, Qt::Alignment alignment)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    return label;
}

QCheckBox* LaneBox(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(Tr(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(true);
    return box;
}

} // namespace

struct EffectProfilerDialog::Private {
    std::weak_ptr<zelk::PluginManager> manager;
    QPointer<EffectProfilerGraph> graph;
    QPointer<EffectProfilerFrame> frame;
    QLabel* top = nullptr;
    QLabel* middle = nullptr;
    // Starts at 0 while the labels start at 20ms and 10ms, so those texts stand until a slowest
    // frame above 0 is reported.
    double shownMaximum = 0.0;
};

EffectProfilerDialog::EffectProfilerDialog(KespSignals* hub)
    : KespDialog(Tr("Effect Profiler"), nullptr, Resizable)
    , d(std::make_unique<Private>())
{
    QWidget* content = ContentWidget();
    content->setObjectName(QStringLiteral("EffectProfilerDialog"));
    setObjectName(QStringLiteral("EffectProfilerDialog"));
    content->resize(328, 230);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(3);
    grid->setContentsMargins(3, 3, 3, 3);

    auto* labels = new QWidget(content);
    labels->setObjectName(QStringLiteral("graphLabels_2"));
    labels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* labelColumn = new QVBoxLayout(labels);
    labelColumn->setObjectName(QStringLiteral("graphLabels"));
    labelColumn->setSpacing(0);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    d->top = ScaleLabel(labels, "labelGraph100", "20ms", Qt::AlignRight | Qt::AlignTop);
    d->middle = ScaleLabel(labels, "labelGraph50", "10ms", Qt::AlignRight | Qt::AlignVCenter);
    labelColumn->addWidget(d->top);
    labelColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    labelColumn->addWidget(d->middle);
    labelColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    labelColumn->addWidget(ScaleLabel(labels, "labelGraph0", "0ms", Qt::AlignRight | Qt::AlignBottom));
    grid->addWidget(labels, 0, 0);

    auto* graphHost = new QWidget(content);
    graphHost->setObjectName(QStringLiteral("graph"));
    graphHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* graphLayout = new QVBoxLayout(graphHost);
    graphLayout->setObjectName(QStringLiteral("verticalLayout"));
    graphLayout->setSpacing(0);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(graphHost, 0, 1);

    auto* line = new QFrame(content);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 2);

    auto* boxes = new QWidget(content);
    boxes->setObjectName(QStringLiteral("frameDataLabels"));
    boxes->setMinimumHeight(40);
    boxes->setMaximumHeight(60);
    auto* boxColumn = new QVBoxLayout(boxes);
    boxColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    boxColumn->setSpacing(0);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    QCheckBox* cpu = LaneBox(boxes, "cpuCheckBox", "CPU");
    QCheckBox* gl = LaneBox(boxes, "glCheckBox", "GL");
    QCheckBox* cl = LaneBox(boxes, "clCheckBox", "CL");
    boxColumn->addStretch();
    for (QCheckBox* box : {cpu, gl, cl}) {
        boxColumn->addWidget(box);
        boxColumn->addStretch();
    }
    grid->addWidget(boxes, 2, 0);

    auto* frameHost = new QWidget(content);
    frameHost->setObjectName(QStringLiteral("frameDataWidget"));
    frameHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* frameLayout = new QHBoxLayout(frameHost);
    frameLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(frameHost, 2, 1);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Closing deletes the dialog, so it must be created with `new`, and a pointer from `Current`
    // must not be kept beyond a close.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setModal(false);
    setWindowModality(Qt::NonModal);

    // Created before the graph, which takes the pointer and calls `Select` on it.
    d->frame = new EffectProfilerFrame(frameHost);
    d->frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    d->frame->setMinimumSize(150, 20);
    d->frame->setMouseTracking(true);
    d->frame->setToolTipDuration(0);
    frameLayout->addWidget(d->frame);
    d->graph = new EffectProfilerGraph(graphHost, d->frame, [this](double maximum) { UpdateScale(maximum); });
    d->graph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->graph->setMinimumSize(150, 100);
    d->graph->setMouseTracking(true);
    graphLayout->addWidget(d->graph);

    // Builds one slot per enable method. The manager is locked at the click, so a box acts on the
    // manager set by then and does nothing when there is none.
    const auto toProfiler = [this](void (zelk::EffectProfiler::*enable)(bool)) {
        return [this, enable](int state) {
            if (const auto manager = d->manager.lock())
                (manager->GetEffectProfiler().*enable)(state == Qt::Checked);
        };
    };
    connect(cpu, &QCheckBox::stateChanged, this, toProfiler(&zelk::EffectProfiler::EnableSubFrame));
    connect(gl, &QCheckBox::stateChanged, this, toProfiler(&zelk::EffectProfiler::EnableGL));
    connect(cl, &QCheckBox::stateChanged, this, toProfiler(&zelk::EffectProfiler::EnableCL));

    LiveDialog() = this;
    if (hub) {
        connect(hub, &KespSignals::RenderCompleted, this, [this](const qvtl::QvID&, bool isCachedFrame) {
            if (isCachedFrame)
                return;
            // The graph reads the data while painting, so a repaint is enough; the frame view
            // paints stored segments and has to rebuild them.
            if (d->graph)
                d->graph->update();
            if (d->frame)
                d->frame->Rebuild();
        });
    }
    show();
}

EffectProfilerDialog::~EffectProfilerDialog()
{
    if (const auto manager = d->manager.lock())
        manager->GetEffectProfiler().ResetEffect();
    if (LiveDialog() == this)
        LiveDialog() = nullptr;
}

void EffectProfilerDialog::Show(KespSignals* hub, const std::shared_ptr<zelk::PluginManager>& pluginManager,
                                const std::shared_ptr<ledra::EffectInstance>& effect)
{
    // `hub` counts only when a dialog is created; a reused one keeps the connection it was built
    // with. A new dialog needs no owner here because it shows itself and is deleted on close.
    EffectProfilerDialog* dialog = LiveDialog();
    if (!dialog)
        dialog = new EffectProfilerDialog(hub);
    dialog->SetProfiledEffect(pluginManager, effect);
}

EffectProfilerDialog* EffectProfilerDialog::Current() { return LiveDialog(); }

void EffectProfilerDialog::SetProfiledEffect(const std::shared_ptr<zelk::PluginManager>& pluginManager,
                                             const std::shared_ptr<ledra::EffectInstance>& effect)
{
    // The three weak pointers change together, before the null check, so that dialog and views do
    // not read from different managers; a null manager leaves them without data.
    d->manager = pluginManager;
    if (d->graph)
        d->graph->manager = pluginManager;
    if (d->frame)
        d->frame->manager = pluginManager;
    if (!pluginManager)
        return;
    pluginManager->GetEffectProfiler().SetEffect(effect);
    const QString title = (effect ? QString::fromStdWString(effect->Name()) : QString()) + QStringLiteral(" Profiler");
    setWindowTitle(title);
    if (KespDialogTitleBar* bar = TitleBar())
        bar->TitleLabel()->setText(title);
    if (d->frame)
        d->frame->Rebuild();
}

void EffectProfilerDialog::UpdateScale(double maximum)
{
    // The graph calls this whenever it paints. Returning on an unchanged maximum spares the labels
    // a new text each time.
    if (qvtl::matl::AlmostEqual(maximum, d->shownMaximum))
        return;
    d->shownMaximum = maximum;
    d->top->setText(TimeText(maximum));
    d->middle->setText(TimeText(maximum * 0.5));
}

QString EffectProfilerDialog::TimeText(double milliseconds) { return Number(milliseconds) + QStringLiteral("ms"); }

std::vector<EffectProfilerDialog::Segment> EffectProfilerDialog::FrameSegments(
    const zelk::EffectProfiler::FramePerformance& frame, double width, double height)
{
    std::vector<Segment> segments;
    const double total = frame.totalTime;
    // A frame that took no time has no proportions to show.
    if (!(total > 0.0))
        return segments;
    // The lanes are thirds of the height with 3 pixels free at the top and bottom of each. At a
    // height of 60 they run from 3 to 16.98, 22.98 to 37.02 and 43.02 to 57. A height below about
    // 18 would turn the lane heights negative; the dialog gives the view a minimum of 20.
    const double third = 0.333 * height;
    const double twoThirds = 0.667 * height;
    const double cpuTop = 3.0;
    const double cpuHeight = third - 6.0;
    const double glTop = third + 3.0;
    const double glHeight = twoThirds - 3.0 - glTop;
    const double clTop = twoThirds + 3.0;
    const double clHeight = height - 3.0 - clTop;
    // Ends of the lanes so far as fractions of this frame's own total, not of the slowest frame as
    // in the graph, so 5 ms of 20 ms cover a quarter of the width.
    double c = 0.0;
    double g = 0.0;
    double k = 0.0;
    // `fraction` marks where a pass ends, so the previous value is where it begins: passes with
    // 0.25 and 0.6 read "[0% - 25%]" and "[25% - 60%]".
    double previousFraction = 0.0;
    for (const auto& pass : frame.passes) {
        const QString range =
            QStringLiteral("[%1% - %2%]").arg(Number(previousFraction * 100), Number(pass.fraction * 100));
        const double cpuEnd = c + pass.cpuTime / total;
        segments.push_back({QRectF(QPointF(c * width, cpuTop), QPointF(cpuEnd * width, cpuTop + cpuHeight)), 1,
                            Shade(pass.fraction, 0, 0), QStringLiteral("%1ms %2").arg(Number(pass.cpuTime), range)});
        c = cpuEnd;
        const double glEnd = g + pass.glTime / total;
        segments.push_back({QRectF(QPointF(g * width, glTop), QPointF(glEnd * width, glTop + glHeight)), 2,
                            Shade(0, 0, pass.fraction), QStringLiteral("%1ms %2").arg(Number(pass.glTime), range)});
        const double n = static_cast<double>(pass.kernels.size());
        for (std::size_t j = 0; j < pass.kernels.size(); ++j) {
            const auto& kernel = pass.kernels[j];
            const double kernelEnd = k + kernel.time / total;
            // Calling `arg` with several strings replaces all markers in one go, so a kernel name
            // containing "%1" stays as it is. Green rises with the kernel's position: the first of
            // three gets 0.33 and the last 1.
            segments.push_back({QRectF(QPointF(k * width, clTop), QPointF(kernelEnd * width, clTop + clHeight)), 3,
                                Shade(0, static_cast<double>(j + 1) / n, 0),
                                QStringLiteral("%1ms [%2%- %3%] %4")
                                    .arg(Number(kernel.time), Number(previousFraction * 100),
                                         Number(pass.fraction * 100), QString::fromStdString(kernel.name))});
            k = kernelEnd;
        }
        // Must follow the kernel loop: this pass's kernels start at the old `k`, and only the next
        // pass is pushed to this pass's CPU end. With `c` at 0.25 and `glEnd` at 0.1, the next GL
        // segment starts at 0.25.
        g = std::max(c, glEnd);
        k = std::max(k, c);
        previousFraction = pass.fraction;
    }
    return segments;
}

} // namespace kesp::ui::common
