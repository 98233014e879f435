#pragma once

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/dragdrop/DropManager.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/AbstractAsset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace zdtest {

/// The pixels `timeline` gives `frames` frames at its zoom.
inline int TimelinePixels(const kesp::ui::composition::LayerTimelineGpxView& timeline, int frames)
{
    return static_cast<int>(timeline.ViewXOfFrame(frames) - timeline.ViewXOfFrame(0));
}

/// A point of `timeline`'s viewport on a layer's bar: its middle, or `inset` pixels inside its
/// start (negative: its end); (-1, -1) when the layer has no bar.
inline QPoint OnLayerBar(const kesp::ui::composition::LayerTimelineGpxView& timeline,
                         const std::shared_ptr<kesp::ledra::AbstractLayer>& shown, int inset = 0)
{
    const kesp::ui::composition::LayerBarGpxItem* bar = timeline.BarOf(shown);
    if (!bar)
        return QPoint(-1, -1);
    // The bar is drawn unscaled from its start's position, as wide as its frames at the zoom.
    const int y = timeline.mapFromScene(bar->scenePos()).y() + kesp::ui::composition::LayerBarGpxItem::HandleHeight / 2;
    const int left = static_cast<int>(timeline.ViewXOfFrame(bar->StartFrame()));
    const int right = static_cast<int>(timeline.ViewXOfFrame(bar->EndFrame()));
    if (inset == 0)
        return QPoint((left + right) / 2, y);
    return QPoint(inset > 0 ? left + inset : right + inset, y);
}

/// A point of `timeline`'s viewport on a layer's row at a frame; `lower` picks the lower half.
inline QPoint OnLayerRow(const kesp::ui::composition::LayerTimelineGpxView& timeline,
                         const std::shared_ptr<kesp::ledra::AbstractLayer>& shown, int frame, bool lower)
{
    const int top = timeline.mapFromScene(timeline.BarOf(shown)->scenePos()).y();
    return QPoint(static_cast<int>(timeline.ViewXOfFrame(frame)) + 2, top + (lower ? 17 : 5));
}

/// The shot of ShotModelFixture shown in its composite-shot panel in a real window, with the
/// panel's layer timeline.
class ShotPanelFixture : public ShotModelFixture {
protected:
    /// Shows the panel in a window of the size; call after the shot is built.
    void ShowPanel(int width, int height)
    {
        panel = new kesp::ui::composition::CompositionPanelWidget(model, &host);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        host.resize(width, height);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        timeline =
            panel->findChild<kesp::ui::composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
        ASSERT_TRUE(timeline);
        QCoreApplication::processEvents();
    }
    void TearDown() override { delete panel; }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    /// The pixels the timeline gives `frames` frames at its zoom.
    int Pixels(int frames) const { return TimelinePixels(*timeline, frames); }
    /// A point on a bar: its middle, or `inset` pixels inside its start (negative: its end).
    QPoint OnBar(const std::shared_ptr<kesp::ledra::AbstractLayer>& shown, int inset = 0) const
    {
        return OnLayerBar(*timeline, shown, inset);
    }
    /// A point on a layer's row at a frame; `lower` picks the lower half.
    QPoint OnRow(const std::shared_ptr<kesp::ledra::AbstractLayer>& shown, int frame, bool lower) const
    {
        return OnLayerRow(*timeline, shown, frame, lower);
    }
    /// The place of a layer in the shot's list; -1 when it is not there.
    int IndexOf(const std::shared_ptr<kesp::ledra::AbstractLayer>& shown) const
    {
        for (std::size_t i = 0; i < shot->Layers().size(); ++i)
            if (shot->Layers().At(i) == shown)
                return static_cast<int>(i);
        return -1;
    }
    /// A media-bin drag of the assets.
    static std::unique_ptr<QMimeData> BinDrag(const std::vector<std::shared_ptr<kesp::ledra::AbstractAsset>>& assets)
    {
        QByteArray xml("<MediaData><MediaAssets>");
        for (const auto& asset : assets)
            xml +=
                "<MediaAsset><Asset ID=\"" + QByteArray::fromStdString(asset->ID().ToStdString()) + "\"/></MediaAsset>";
        xml += "</MediaAssets></MediaData>";
        auto mime = std::make_unique<QMimeData>();
        mime->setData(kesp::ui::common::DropManager::Format(QStringLiteral("media-tree")), xml);
        return mime;
    }
    /// Sends an enter, a move and (when `drop`) a drop at the point of the timeline's viewport;
    /// whether the last was accepted.
    bool Drag(const QMimeData& mime, const QPoint& pos, bool drop)
    {
        QWidget* viewport = timeline->viewport();
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!drop) {
            const bool accepted = move.isAccepted();
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport, &leave);
            return accepted;
        }
        QDropEvent dropped(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    }

    QWidget host;
    kesp::ui::composition::CompositionPanelWidget* panel = nullptr;
    kesp::ui::composition::LayerTimelineGpxView* timeline = nullptr;
};

} // namespace zdtest
