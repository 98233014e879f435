#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QMetaType>
#include <QString>

#include <set>
#include <vector>

namespace kesp::ui::common {

/// A colour bit depth choice; `bitDepth` is its user property (writing it emits nothing).
class BitDepthComboBox : public QComboBox {
    Q_OBJECT

public:
    /// A row: its text, the depth code (1000 8-bit integer, 1001 16-bit float, 1002 32-bit
    /// float) and the linear-colour variant. Rows compare by code and flag only.
    struct BitDepth {
        BitDepth();
        BitDepth(const QString& name, int32_t depth, bool linearColor);
        QString name;
        int32_t depth;
        bool linearColor;
        bool operator==(const BitDepth& other) const
        {
            return depth == other.depth && linearColor == other.linearColor;
        }
    };

private:
    Q_PROPERTY(
        kesp::ui::common::BitDepthComboBox::BitDepth bitDepth READ CurrentBitDepth WRITE SetCurrentBitDepth USER true)

public:
    explicit BitDepthComboBox(QWidget* parent);

    /// Refills the rows, with the linear-colour variants when asked; depths outside a non-empty
    /// `enabledDepths` are shown but cannot be chosen. Sets the tool tip.
    void SetBitDepths(const std::set<int32_t>& enabledDepths, bool withLinearColor);
    BitDepth CurrentBitDepth() const;
    void SetCurrentBitDepth(const BitDepth& depth);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BitDepthListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BitDepthListModel(QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// The first row of equal depth and flag, whatever role and flags are asked.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;
    void SetBitDepths(const std::set<int32_t>& enabledDepths, bool withLinearColor);

private:
    std::vector<BitDepthComboBox::BitDepth> m_rows;
    std::set<int32_t> m_enabled;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::BitDepthComboBox::BitDepth)
