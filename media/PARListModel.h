#pragma once

#include <QAbstractListModel>

namespace kesp::ui::media {

/// The pixel-aspect choices of a combo box: the eight standard ratios, and a ninth row
/// "Custom (x)" while a custom value above 0 is held. The row number is the pixel-aspect index.
class PARListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PARListModel(QObject* parent = nullptr);
    ~PARListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The row's text for the display role; nothing for any other role.
    QVariant data(const QModelIndex& index, int role) const override;

    /// Stores the custom value (0: none) inside a reset of the model.
    void SetCustomValue(double value);
    double CustomValue() const { return m_custom; }

private:
    double m_custom = 0.0;
};

} // namespace kesp::ui::media
