/*
 * Offers the masks of a layer or a clip in a combo box. The model holds weak references to its
 * source and a copied list of mask identifiers and names; a filter proxy sits between it and the
 * combo. Binding a source only stores it, and a reload must follow to read the masks and announce
 * the new rows. A user's choice travels back through the combo's index signal, which is turned
 * into the identifier stored in the row's user role.
 */
#include "inspector/editors/MaskComboBox.h"

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "inspector/editors/EditorMetaTypes.h"
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QSignalBlocker>

namespace kesp::ui::common {

namespace {

/// Layers whose masks a mask picker may name: asset, 3D effect, grade, text and 3D model.
bool LayerHasMasks(ledra::LayerType type)
{
    // A type that isn't listed counts as having no masks, so a new layer type shows none here
    // until it is added.
    switch (type) {
    case ledra::LayerType_Asset:
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Grade:
    case ledra::LayerType_Text:
    case ledra::LayerType_Model3D: return true;
    default: return false;
    }
}

} // namespace

MaskModel::MaskModel(const QFont& font, QObject* parent)
    : QAbstractListModel(parent)
    , m_font(font)
{
    // This is a copy of the font passed in, so later font changes of the combo don't reach the
    // bold row.
    m_font.setBold(true);
}

MaskModel::~MaskModel() = default;

void MaskModel::SetSpecialRows(bool allMasks, bool textOutlines)
{
    m_allMasksRow = allMasks;
    m_textOutlinesRow = textOutlines;
}

void MaskModel::SetLayer(const std::shared_ptr<ledra::CompositionAsset>& composition,
                         const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    m_composition = composition;
    m_layer = layer;
}

void MaskModel::SetClip(const std::shared_ptr<ledra::EditorSequence>& sequence,
                        const std::shared_ptr<ledra::VisualObject>& clip)
{
    m_sequence = sequence;
    m_visualClip = clip;
}

// Only weak references are held, so the model never keeps a layer or clip alive. Once both are
// gone `rowCount` is 0, even if copied entries remain.
bool MaskModel::IsAlive() const { return !m_layer.expired() || !m_visualClip.expired(); }

void MaskModel::Reload()
{
    beginResetModel();
    m_masks.clear();
    // A living layer takes precedence over a clip, even when its type yields no masks; the special
    // rows still show then.
    if (const auto layer = m_layer.lock()) {
        if (LayerHasMasks(layer->Type()))
            for (const ledra::MaskPtr& mask : layer->Masks())
                m_masks.push_back({mask->ID(), QString::fromStdWString(mask->Name())});
    } else if (const auto clip = m_visualClip.lock()) {
        for (const ledra::MaskPtr& mask : clip->Masks())
            m_masks.push_back({mask->ID(), QString::fromStdWString(mask->Name())});
    }
    endResetModel();
}

int MaskModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !IsAlive())
        return 0;
    return SpecialRowCount() + static_cast<int>(m_masks.size());
}

QVariant MaskModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    int row = index.row();
    // Each offered special row takes one off `row`, and a row not offered takes nothing because
    // the flag is tested first. With both offered, index 3 becomes 2, then 1, so it shows
    // `m_masks[1]` as "2. name".
    if (m_textOutlinesRow && row-- == 0) {
        switch (role) {
        case Qt::DisplayRole: return tr("Text Outlines");
        case Qt::FontRole: return m_font;
        case Qt::UserRole: return QVariant::fromValue(ledra::PluginUIMaskPicker::TextPathsPickedID());
        default: return {};
        }
    }
    if (m_allMasksRow && row-- == 0) {
        switch (role) {
        case Qt::DisplayRole: return tr("All Masks");
        // Only the topmost special row is bold: "All Masks" gets the font just when "Text
        // Outlines" isn't above it.
        case Qt::FontRole: return m_textOutlinesRow ? QVariant() : QVariant(m_font);
        case Qt::UserRole: return QVariant::fromValue(qvtl::QvID::Null());
        default: return {};
        }
    }
    const Entry& mask = m_masks[static_cast<std::size_t>(row)];
    switch (role) {
    case Qt::DisplayRole: return QStringLiteral("%1. %2").arg(row + 1).arg(mask.name);
    case Qt::UserRole: return QVariant::fromValue(mask.id);
    default: return {};
    }
}

MaskFilterProxyModel::~MaskFilterProxyModel() = default;

bool MaskFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Source row 0 passes whatever the filter is, be it a special row or the first mask.
    return sourceRow == 0 || QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

MaskComboBox::MaskComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new MaskModel(font(), this))
    , m_proxy(new MaskFilterProxyModel(this))
{
    RegisterEditorMetaTypes();
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &MaskComboBox::OnCurrentIndexChanged);
}

MaskComboBox::~MaskComboBox() = default;

void MaskComboBox::SetSpecialRows(const MaskListEditor& descriptor)
{
    m_model->SetSpecialRows(descriptor.offerAllMasks, descriptor.offerTextOutlines);
    Refresh();
}

void MaskComboBox::Populate(std::shared_ptr<ledra::CompositionAsset> composition,
                            std::shared_ptr<ledra::AbstractLayer> layer)
{
    // Blocking the combo's own signals keeps `currentIndexChanged` from reaching
    // `OnCurrentIndexChanged`; the model's reset still reaches the combo.
    const QSignalBlocker blocker(this);
    const int index = currentIndex();
    m_model->SetLayer(composition, layer);
    m_model->Reload();
    // The position is kept here, not the identifier: index 4 stays 4 if the new list has five rows
    // or more, otherwise no row is current.
    setCurrentIndex(index < count() ? index : -1);
}

void MaskComboBox::Populate(std::shared_ptr<ledra::EditorSequence> sequence, std::shared_ptr<ledra::VisualObject> clip)
{
    const QSignalBlocker blocker(this);
    const int index = currentIndex();
    m_model->SetClip(sequence, clip);
    m_model->Reload();
    setCurrentIndex(index < count() ? index : -1);
}

void MaskComboBox::Refresh()
{
    const QSignalBlocker blocker(this);
    // Must be read before the reload, since the reset drops the current row.
    const qvtl::QvID id = CurrentMaskID();
    m_model->Reload();
    setCurrentIndex(findData(QVariant::fromValue(id), Qt::UserRole, Qt::MatchExactly));
}

void MaskComboBox::SelectMaskID(const qvtl::QvID& id)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(QVariant::fromValue(id), Qt::UserRole, Qt::MatchExactly));
}

qvtl::QvID MaskComboBox::CurrentMaskID() const
{
    // Null also stands for "All Masks", so a caller that must tell the two apart has to check
    // `currentIndex()`.
    if (currentIndex() < 0)
        return qvtl::QvID::Null();
    return currentData(Qt::UserRole).value<qvtl::QvID>();
}

QString MaskComboBox::ShownText() const { return ClosedComboBoxText(*this); }

void MaskComboBox::paintEvent(QPaintEvent*) { PaintElidedComboBox(*this, ShownText()); }

void MaskComboBox::OnCurrentIndexChanged(int index)
{
    // Losing the current row (index -1) isn't reported as a choice, as its null identifier would
    // read as "All Masks".
    if (index >= 0)
        emit MaskChanged(CurrentMaskID());
}

} // namespace kesp::ui::common
