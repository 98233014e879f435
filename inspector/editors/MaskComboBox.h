#pragma once

#include "common/QvIDMetaType.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class EditorSequence;
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

struct MaskListEditor;

/// The masks of one layer (or of one visual clip), numbered from 1, after the optional
/// "Text Outlines" and "All Masks" rows. The user role holds the mask's identifier ("All
/// Masks" a null one). No rows once the layer or clip is gone.
class MaskModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit MaskModel(const QFont& font, QObject* parent = nullptr);
    ~MaskModel() override;

    void SetSpecialRows(bool allMasks, bool textOutlines);
    void SetLayer(const std::shared_ptr<ledra::CompositionAsset>& composition,
                  const std::shared_ptr<ledra::AbstractLayer>& layer);
    void SetClip(const std::shared_ptr<ledra::EditorSequence>& sequence,
                 const std::shared_ptr<ledra::VisualObject>& clip);
    /// Reads the masks again (a model reset).
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Entry {
        qvtl::QvID id;
        QString name;
    };
    bool IsAlive() const;
    int SpecialRowCount() const { return (m_textOutlinesRow ? 1 : 0) + (m_allMasksRow ? 1 : 0); }

    bool m_allMasksRow = false;
    bool m_textOutlinesRow = false;
    QFont m_font;
    std::vector<Entry> m_masks;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    std::weak_ptr<ledra::VisualObject> m_visualClip;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::AbstractLayer> m_layer;
};

/// Shows every row of the mask model (the hook for a later filter).
class MaskFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    ~MaskFilterProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

/// The row editor of a mask-reference property: picks a mask of a layer or of a visual clip,
/// or the special rows. Programmatic changes never emit `MaskChanged`.
class MaskComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit MaskComboBox(QWidget* parent = nullptr);
    ~MaskComboBox() override;

    /// First switch: offer "All Masks"; second: offer "Text Outlines".
    void SetSpecialRows(const MaskListEditor& descriptor);
    void Populate(std::shared_ptr<ledra::CompositionAsset> composition, std::shared_ptr<ledra::AbstractLayer> layer);
    void Populate(std::shared_ptr<ledra::EditorSequence> sequence, std::shared_ptr<ledra::VisualObject> clip);
    /// Reads the masks again and chooses the same identifier (none when it is gone).
    void Refresh();
    /// Chooses the row of that identifier without emitting (none when it is not listed).
    void SelectMaskID(const qvtl::QvID& id);
    /// The chosen row's identifier; null when none is chosen.
    qvtl::QvID CurrentMaskID() const;
    /// The text the closed combo shows, before it is elided.
    QString ShownText() const;

signals:
    void MaskChanged(qvtl::QvID maskID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCurrentIndexChanged(int index);

    QPointer<MaskModel> m_model;
    QPointer<MaskFilterProxyModel> m_proxy;
};

} // namespace kesp::ui::common
