#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>

#include <memory>

namespace kesp::ledra {
class AudioVideoSettings;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The background of one key-frame row: as wide as the timeline (40 units a frame), as high as
/// the tree row beside it, filled and edged in device pixels at every zoom.
class TreeItemTrackGraphicsItem : public QGraphicsItem {
public:
    static constexpr int Type = QGraphicsItem::UserType + 2500;

    /// `settings` is the timeline's (not owned); its frame count is read live.
    TreeItemTrackGraphicsItem(const std::shared_ptr<TreeItem>& row, const ledra::AudioVideoSettings* settings,
                              int height, QColor borderColor, QBrush brush);

    std::shared_ptr<TreeItem> Row() const { return m_row.lock(); }
    int Height() const { return m_height; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return Type; }

private:
    std::weak_ptr<TreeItem> m_row;
    const ledra::AudioVideoSettings* m_settings;
    int m_height;
    QColor m_borderColor;
    QBrush m_brush;
};

} // namespace kesp::ui::common
