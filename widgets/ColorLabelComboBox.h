#pragma once

#include "common/ColorLabel.h"

#include <QComboBox>

#include <memory>

namespace kesp::ui::common {

class ColorLabelListModel;
class ColorLabelManager;

/// Picks one of the user's colour labels or "None". It follows the label manager live: when
/// the labels change the rows are rebuilt and the chosen label stays chosen, without a change
/// signal. A box without rows paints "None"; one with rows but no current row paints
/// "<INVALID>" (its label was deleted).
class ColorLabelComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ColorLabelComboBox(QWidget* parent);
    ~ColorLabelComboBox() override;

    /// Binds the box to a manager, dropping every connection to the previous one.
    void SetColorLabelManager(const std::weak_ptr<ColorLabelManager>& manager);
    /// Null for "None", for no current row, or when the row's label has gone.
    ColorLabelPtr CurrentColorLabel() const;
    /// Null selects "None" (announced when the row changes); a label selects its row silently.
    void SetCurrentColorLabel(const ColorLabelPtr& label);

    /// The text the box paints in its edit field (before eliding).
    QString DisplayText() const;

signals:
    void ColorLabelWasChanged(kesp::ui::common::ColorLabelPtr label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Refresh();

    ColorLabelListModel* m_model = nullptr;
    QMetaObject::Connection m_indexConnection;
};

} // namespace kesp::ui::common
