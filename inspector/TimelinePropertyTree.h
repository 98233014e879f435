#pragma once

#include "inspector/PropertyTree.h"

#include <QBrush>
#include <QColor>

#include <memory>

namespace kesp::ledra {
class Model3DAssetInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;

/// The property tree of a timeline: the rows of a composite shot or a sequence beside their
/// timeline. Its row colours come from the style sheet. Bound to a composite shot's model, it
/// takes that shot's item delegate.
class TimelinePropertyTree : public PropertyTree {
    Q_OBJECT
    Q_PROPERTY(QBrush groupItemBrush READ GroupItemBrush WRITE SetGroupItemBrush DESIGNABLE true)
    Q_PROPERTY(QBrush propertyItemBrush READ PropertyItemBrush WRITE SetPropertyItemBrush DESIGNABLE true)
    Q_PROPERTY(QBrush itemSelectedBrush READ ItemSelectedBrush WRITE SetItemSelectedBrush DESIGNABLE true)
    Q_PROPERTY(QBrush itemHoverBrush READ ItemHoverBrush WRITE SetItemHoverBrush DESIGNABLE true)
    Q_PROPERTY(QColor itemBorderColor READ ItemBorderColor WRITE SetItemBorderColor DESIGNABLE true)

public:
    explicit TimelinePropertyTree(QWidget* parent = nullptr);
    ~TimelinePropertyTree() override;

    /// Shows the model's rows; a composite shot's model (kind 3) brings its own item delegate.
    void SetTimelineModel(const std::shared_ptr<TimelineModel>& model);
    std::shared_ptr<TimelineModel> TimelineModelShown() const;

    QBrush GroupItemBrush() const { return m_groupItemBrush; }
    void SetGroupItemBrush(const QBrush& brush) { m_groupItemBrush = brush; }
    QBrush PropertyItemBrush() const { return m_propertyItemBrush; }
    void SetPropertyItemBrush(const QBrush& brush) { m_propertyItemBrush = brush; }
    QBrush ItemSelectedBrush() const { return m_itemSelectedBrush; }
    void SetItemSelectedBrush(const QBrush& brush) { m_itemSelectedBrush = brush; }
    QBrush ItemHoverBrush() const { return m_itemHoverBrush; }
    void SetItemHoverBrush(const QBrush& brush) { m_itemHoverBrush = brush; }
    QColor ItemBorderColor() const { return m_itemBorderColor; }
    void SetItemBorderColor(const QColor& color) { m_itemBorderColor = color; }

signals:
    /// The layers of the shown composite shot changed (added, removed or renamed).
    void LayerListDidChange();
    void UpdateModelAnimationInstanceNameSuffix(std::shared_ptr<kesp::ledra::Model3DAssetInstance> modelInstance);

private:
    std::weak_ptr<TimelineModel> m_model;
    QBrush m_groupItemBrush = QBrush(QColor(58, 58, 58));
    QBrush m_propertyItemBrush = QBrush(QColor(48, 48, 48));
    QBrush m_itemSelectedBrush = QBrush(QColor(70, 96, 130));
    QBrush m_itemHoverBrush = QBrush(QColor(66, 66, 66));
    QColor m_itemBorderColor = QColor(30, 30, 30);
};

} // namespace kesp::ui::common
