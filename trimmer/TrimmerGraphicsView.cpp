/*
 * Shows one graphics item with zoom, pan and fit, and lays labels and two drag buttons over it.
 * The zoom is held in the view's transform, but it is reported and clamped as a scale of the
 * full-size picture, so SetScale, SetDownsampleMode and UpdateDimensions all work through the
 * downsample factor. Zooming and fitting end in Centre and then StoreCentre; the stored centre is
 * what SetDownsampleMode uses to keep the same spot in view. The content item, the fit lock and
 * the fits flag decide together whether wheel and mouse may move the picture.
 */
#include "trimmer/TrimmerGraphicsView.h"

#include "common/WheelEventSteps.h"
#include "engines/kivo/ElidedLabel.h"
#include "widgets/DragButton.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kesp::ui::trimmer {

namespace {

/// Fits the view once, when it is first shown.
class FitOnFirstShow : public QObject {
public:
    explicit FitOnFirstShow(TrimmerGraphicsView* view)
        : QObject(view)
        , m_view(view)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The view is compared as a plain object: events also come while it is being destroyed,
        // when it is no longer a view.
        if (m_view && watched == m_view.data() && event->type() == QEvent::Show) {
            auto* view = static_cast<TrimmerGraphicsView*>(watched);
            // Cleared before fitting, so a further Show event can't fit a second time and undo the
            // user's zoom.
            m_view = nullptr;
            view->removeEventFilter(this);
            view->FitInView();
        }
        // False lets the event go on to the view, which still has to handle its own Show.
        return false;
    }

private:
    QPointer<QObject> m_view;
};

// The tolerance is relative to the smaller magnitude, so it suits scales from 0.015 to 64 alike.
// Next to zero it shrinks to nothing: only zero itself is near zero.
bool Near(double a, double b) { return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b)); }

} // namespace

struct TrimmerGraphicsView::Private {
    // Not owned: the item belongs to its scene. It may be null, and the methods that measure it
    // check for that.
    QGraphicsItem* content = nullptr;
    QPointer<kivo::ElidedLabel> nameLabel;
    QPointer<QLabel> timingsLabel;
    QPointer<QLabel> hudLabel;
    QPointer<common::DragButton> videoButton;
    QPointer<common::DragButton> audioButton;
    QPointer<QWidget> buttonBar;
    bool dragButtonsAvailable = false;
    // Where the left button went down; (-1, -1) means that no drag is waiting to start.
    QPoint pressPosition{-1, -1};
    // Set by Centre when the whole picture is visible with room to spare. Panning is refused then,
    // as there is nothing to scroll to.
    bool contentFits = false;
    // While set, wheel zoom and the start of a pan are ignored and a resize fits the content
    // again.
    bool fitLocked = true;
    int wheelRemainder = 0;
    int downsampleMode = 2;
    // The view's centre in full-size picture coordinates, which makes it independent of the
    // current downsample mode.
    QPointF storedCentre{0, 0};
};

TrimmerGraphicsView::TrimmerGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
    , d(new Private)
{
    d->nameLabel = new kivo::ElidedLabel(this);
    d->timingsLabel = new QLabel(this);
    d->hudLabel = new QLabel(this);
    for (QLabel* label : {static_cast<QLabel*>(d->nameLabel.data()), d->timingsLabel.data(), d->hudLabel.data()}) {
        label->setProperty("special-style", QStringLiteral("hud-label"));
        label->raise();
    }
    d->hudLabel->hide();

    // The bar stays outside the grid below; resizeEvent places it at the bottom centre, and
    // enterEvent and leaveEvent show and hide it.
    d->buttonBar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(d->buttonBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto makeButton = [this, barLayout](const QString& text, const QString& tip, const char* icon) {
        auto* button = new common::DragButton(d->buttonBar);
        button->setText(text);
        button->setToolTip(tip);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The buttons take no focus, so a click on them leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setArrowType(Qt::LeftArrow);
        button->setProperty("icon-image", QString::fromLatin1(icon));
        button->setProperty("special-style", QStringLiteral("hud-trimmer-button"));
        barLayout->addWidget(button);
        return button;
    };
    d->videoButton = makeButton(tr("Use Video"), tr("Click to show video\nDrag to use video only"), "export-content");
    d->audioButton =
        makeButton(tr("Use Audio"), tr("Click to show audio waveform\nDrag to use audio only"), "file-audio-filter");
    connect(d->videoButton, &common::DragButton::StartDrag, this, [this] { emit StartDrag(true, false); });
    connect(d->audioButton, &common::DragButton::StartDrag, this, [this] { emit StartDrag(false, true); });
    connect(d->videoButton, &QToolButton::clicked, this, &TrimmerGraphicsView::ShowVideo);
    connect(d->audioButton, &QToolButton::clicked, this, &TrimmerGraphicsView::ShowAudio);
    d->buttonBar->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(d->nameLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(d->timingsLabel, 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(d->hudLabel, 2, 0, Qt::AlignLeft | Qt::AlignBottom);

    // The filter is a child of the view, so Qt deletes it with the view even if it was never
    // shown.
    installEventFilter(new FitOnFirstShow(this));
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

TrimmerGraphicsView::~TrimmerGraphicsView() = default;

void TrimmerGraphicsView::SetContentItem(QGraphicsItem* item) { d->content = item; }
void TrimmerGraphicsView::SetFitLocked(bool locked) { d->fitLocked = locked; }
bool TrimmerGraphicsView::FitLocked() const { return d->fitLocked; }
void TrimmerGraphicsView::SetDragButtonsAvailable(bool available) { d->dragButtonsAvailable = available; }
bool TrimmerGraphicsView::DragButtonsAvailable() const { return d->dragButtonsAvailable; }
kivo::ElidedLabel* TrimmerGraphicsView::NameLabel() const { return d->nameLabel; }
QLabel* TrimmerGraphicsView::RenderTimingsLabel() const { return d->timingsLabel; }
QLabel* TrimmerGraphicsView::HudLabel() const { return d->hudLabel; }
QWidget* TrimmerGraphicsView::ButtonBar() const { return d->buttonBar; }
QWidget* TrimmerGraphicsView::VideoButton() const { return d->videoButton; }
QWidget* TrimmerGraphicsView::AudioButton() const { return d->audioButton; }
int TrimmerGraphicsView::DownsampleMode() const { return d->downsampleMode; }
bool TrimmerGraphicsView::ContentFits() const { return d->contentFits; }

// Ratio of the decoded picture's size to the full one. Any mode other than 0 and 1 counts as full
// size.
double TrimmerGraphicsView::DownsampleFactor(int mode)
{
    switch (mode) {
    case 0: return 0.25;
    case 1: return 0.5;
    default: return 1.0;
    }
}

// With mode 1 and a transform scale of 2, the half-size picture is drawn at 0.5 * 2 = 1.0, which
// is its true size.
double TrimmerGraphicsView::EffectiveScale() const { return DownsampleFactor(d->downsampleMode) * transform().m11(); }

// Centres the item if it is smaller than the visible area both ways, and zooms about the view's
// centre from then on. Otherwise the position is kept and zooming follows the mouse. Must run
// after each change of scale or size, since contentFits is refreshed here alone.
void TrimmerGraphicsView::Centre()
{
    if (!d->content)
        return;
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const QRectF item = d->content->sceneBoundingRect();
    if (visible.width() > item.width() && visible.height() > item.height()) {
        centerOn(d->content);
        d->contentFits = true;
        setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    } else {
        d->contentFits = false;
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }
}

void TrimmerGraphicsView::StoreCentre()
{
    // Dividing by the factor gives full-size coordinates: scene point (480, 270) in mode 1 is
    // stored as (960, 540).
    d->storedCentre = mapToScene(viewport()->rect().center()) / DownsampleFactor(d->downsampleMode);
}

void TrimmerGraphicsView::FitInView()
{
    if (d->content)
        fitInView(d->content, Qt::KeepAspectRatio);
    Centre();
    StoreCentre();
    // True tells listeners that the scale came from a fit; SetScale sends false.
    emit ScaleChanged(EffectiveScale(), true);
}

// Takes a scale of the full-size picture and multiplies the transform by what is missing from the
// current one. Values outside MinimumScale and MaximumScale are clamped: asking for 100 at scale
// 32 gives factor 64 / 32 = 2.
void TrimmerGraphicsView::SetScale(double value)
{
    const double current = EffectiveScale();
    if (current <= 0.0)
        return;
    double factor = value / current;
    if (value < MinimumScale)
        factor = MinimumScale / current;
    else if (value > MaximumScale)
        factor = MaximumScale / current;
    scale(factor, factor);
    Centre();
    StoreCentre();
    emit ScaleChanged(EffectiveScale(), false);
}

// Moves to round scales whose spacing grows with the zoom: 0.01 below 0.1, 0.1 below 1, 1 below
// 10, then 10. From 0.37, one step in gives floor(3.7) + 1 = 4, so 0.4; one step out gives
// ceil(3.7) - 1 = 3, so 0.3.
double TrimmerGraphicsView::ZoomTarget(double s, int steps)
{
    double step = s < 0.1 ? 100.0 : s < 1.0 ? 10.0 : s < 10.0 ? 1.0 : 0.1;
    // On a boundary, zooming out has to use the finer spacing below it. From 1.0 that gives (10 -
    // 1) / 10 = 0.9, where the coarser spacing would land on 0.
    if (steps < 0) {
        if (Near(s, 0.1))
            step = 100.0;
        else if (Near(s, 1.0))
            step = 10.0;
        else if (Near(s, 10.0))
            step = 1.0;
    }
    // Rounding noise is removed before floor and ceil. 0.07 * 100 comes to slightly more than 7,
    // and ceil would make it 8, so a step out would stay at 0.07.
    double b = s * step;
    if (Near(b, std::round(b)))
        b = std::round(b);
    return steps > 0 ? (std::floor(b) + steps) / step : (std::ceil(b) + steps) / step;
}

void TrimmerGraphicsView::Zoom(int steps)
{
    if (steps != 0)
        SetScale(ZoomTarget(EffectiveScale(), steps));
    StoreCentre();
}

void TrimmerGraphicsView::SetDownsampleMode(int mode)
{
    if (mode == d->downsampleMode)
        return;
    // The transform makes up for the change in picture size, so the effective scale stays put:
    // from mode 2 to mode 1 the ratio is 1.0 / 0.5 = 2. It needs the old mode, hence the
    // assignment at the end.
    const double ratio = DownsampleFactor(d->downsampleMode) / DownsampleFactor(mode);
    scale(ratio, ratio);
    // Scaling shifts the view about its anchor, so the stored centre is put back afterwards,
    // converted to the new picture size.
    centerOn(d->storedCentre * DownsampleFactor(mode));
    d->downsampleMode = mode;
}

void TrimmerGraphicsView::SetHudText(const QString& text)
{
    if (text.isEmpty()) {
        d->hudLabel->setText(text);
        d->hudLabel->hide();
        return;
    }
    // The width is fixed before the text goes in, so that a long text never widens the view.
    const QMargins margins = d->hudLabel->contentsMargins();
    const int wanted = d->hudLabel->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 5;
    const int labelWidth = std::min(wanted, width());
    d->hudLabel->setFixedWidth(labelWidth);
    // What the text may fill inside margins and frame. With 100 pixels of text, margins of 4 and
    // no frame, the label is 113 wide and the room 103, so nothing is cut; in a view 80 wide the
    // room is 70 and the text is elided.
    const int room = labelWidth - margins.left() - margins.right() - 2 * d->hudLabel->frameWidth() - 2;
    d->hudLabel->setText(d->hudLabel->fontMetrics().elidedText(text, Qt::ElideRight, room));
    d->hudLabel->show();
    // While a message shows there is no picture to drag. Whoever brings the picture has to set the
    // flag again.
    d->dragButtonsAvailable = false;
}

void TrimmerGraphicsView::UpdateDimensions()
{
    if (!d->content)
        return;
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const double s = EffectiveScale();
    if (visible.width() == 0.0 || visible.height() == 0.0 || s == 0.0)
        return;
    const QRectF item = d->content->sceneBoundingRect();
    const double rw = item.width() / visible.width();
    const double rh = item.height() / visible.height();
    // The zoom cancels out, leaving full-size picture over viewport for the two directions. A 1920
    // wide item at scale 0.5 in an 800 wide viewport sees 1600 units: 1920 / 1600 / 0.5 = 2.4, the
    // same as 1920 / 800.
    emit DimensionsChanged(std::min(rw, rh) / s, std::max(rw, rh) / s);
}

void TrimmerGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->pressPosition = event->pos();
        QGraphicsView::mousePressEvent(event);
    } else if ((event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) && !d->fitLocked
               && !d->contentFits) {
        setDragMode(QGraphicsView::ScrollHandDrag);
        // QGraphicsView starts a hand drag on the left button alone, so the press is passed on as
        // a left one.
        QMouseEvent press(event->type(), event->localPos(), event->windowPos(), event->screenPos(), Qt::LeftButton,
                          event->buttons() | Qt::LeftButton, event->modifiers());
        QGraphicsView::mousePressEvent(&press);
        StoreCentre();
    } else {
        QGraphicsView::mousePressEvent(event);
    }
}

void TrimmerGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    // The fit lock isn't asked here, so a pan that was under way when the lock came still ends.
    // The release is turned into a left one to match the press.
    if ((event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) && !d->contentFits) {
        setDragMode(QGraphicsView::NoDrag);
        QMouseEvent release(event->type(), event->localPos(), event->windowPos(), event->screenPos(), Qt::LeftButton,
                            event->buttons() & ~Qt::LeftButton, event->modifiers());
        QGraphicsView::mouseReleaseEvent(&release);
        StoreCentre();
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
}

void TrimmerGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (d->pressPosition != QPoint(-1, -1)
        && (event->pos() - d->pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the signal, because the receiver may run a whole drag with its own event
        // loop, and further moves must not start another.
        d->pressPosition = QPoint(-1, -1);
        emit StartDrag(true, true);
    }
    QGraphicsView::mouseMoveEvent(event);
    StoreCentre();
}

void TrimmerGraphicsView::wheelEvent(QWheelEvent* event)
{
    if (!d->fitLocked)
        Zoom(common::WheelEventSteps(d->wheelRemainder, *event));
    // Accepted even while locked, so the wheel doesn't pass on to a parent widget and scroll that.
    event->accept();
}

void TrimmerGraphicsView::enterEvent(QEvent* event)
{
    d->buttonBar->setVisible(d->dragButtonsAvailable);
    QGraphicsView::enterEvent(event);
}

void TrimmerGraphicsView::leaveEvent(QEvent* event)
{
    d->buttonBar->hide();
    QGraphicsView::leaveEvent(event);
}

void TrimmerGraphicsView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the fit and the measurements below see the new viewport
    // size.
    QGraphicsView::resizeEvent(event);
    if (d->fitLocked)
        FitInView();
    Centre();
    d->buttonBar->resize(d->buttonBar->sizeHint());
    d->buttonBar->move(width() / 2 - d->buttonBar->width() / 2, height() - d->buttonBar->height());
    UpdateDimensions();
    emit ViewSizeChanged();
}

} // namespace kesp::ui::trimmer
