#pragma once

#include "inspector/PropertyTree.h"

#include <QBrush>
#include <QColor>

#include <boost/any.hpp>

#include <memory>

namespace kesp::ledra {
class Model3DAssetInstance;
class PropertyManager;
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

    /// The value a field or property row shows, read from the object that owns the row (at its
    /// playhead for a property). A row of another kind raises std::runtime_error "no editor
    /// value"; a row whose owner the model does not hold, std::logic_error "owner row not found".
    static boost::any ReadRowValue(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& item);
    /// Writes an edited value as an undoable command: a field row's SetFieldCmd, a property row's
    /// merging command (one undo entry per drag; a linked scale's link state is part of it; rows
    /// with item flag 0x40 change without an undo entry). The row is selected first when it is
    /// not; the key frames the edit touched are selected after it. An empty value is a pressed
    /// button: the owner hears a property change and nothing is changed. Effect instances are
    /// told of every edit. Throws as ReadRowValue.
    static void CommitRowValue(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& item,
                               const boost::any& value);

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

/// The static value of a bool property as 0 or 1; boost::bad_get when it holds no bool.
int PropertyStaticBool(ledra::PropertyManager& manager, const char* key);

} // namespace kesp::ui::common
