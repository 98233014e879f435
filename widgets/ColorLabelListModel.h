#pragma once

#include "common/ColorLabel.h"

#include <QAbstractListModel>
#include <QPixmap>

#include <map>
#include <memory>
#include <vector>

namespace kesp::ui::common {

class ColorLabelManager;

/// The rows of a colour-label chooser: "None" first, then the manager's labels in its order
/// with a 12 x 12 swatch each. Row i >= 1 holds label i - 1 as ColorLabelPtr under
/// Qt::UserRole (null once the label has gone). Empty while the manager has gone.
class ColorLabelListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ColorLabelListModel(QObject* parent = nullptr);
    ~ColorLabelListModel() override;

    void SetManager(const std::weak_ptr<ColorLabelManager>& manager);
    std::shared_ptr<ColorLabelManager> Manager() const;
    /// Rebuilds the rows from the manager.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::weak_ptr<ColorLabelManager> m_manager;
    std::vector<ColorLabelWeakPtr> m_labels;
    std::map<ColorLabelWeakPtr, QPixmap, std::owner_less<ColorLabelWeakPtr>> m_swatches;
};

} // namespace kesp::ui::common
