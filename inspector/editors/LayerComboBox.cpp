#include "inspector/editors/LayerComboBox.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace kesp::ui::common {

/// The composite shot's layers after a bold "None" row, as they were at the last reset (the
/// owners reset the model when the layer list changes). The user role holds the layer's raw
/// pointer (null for "None"), only ever compared; the rows keep weak references, so a layer that
/// left the shot in between is noticed rather than followed.
class LayerModel : public QAbstractListModel {
public:
    LayerModel(const QFont& font, QObject* parent)
        : QAbstractListModel(parent)
        , m_font(font)
    {
        m_font.setBold(true);
    }

    void SetFilter(const LayerListEditor& descriptor)
    {
        layerTypes = std::set<int>(descriptor.layerTypes.begin(), descriptor.layerTypes.end());
        dimensions = std::set<int>(descriptor.dimensions.begin(), descriptor.dimensions.end());
        onlyAfterGradeLayer = descriptor.onlyAfterGradeLayer;
        excludeCompositeShotsAndDepthUsers = descriptor.excludeCompositeShotsAndDepthUsers;
        exclude2DChildren = descriptor.exclude2DChildren;
    }
    void SetComposition(const std::shared_ptr<ledra::CompositionAsset>& shot) { composition = shot; }
    /// Takes the shot's layer list again.
    void Reset()
    {
        beginResetModel();
        m_layers.clear();
        m_pointers.clear();
        if (const auto shot = composition.lock()) {
            m_layers.reserve(shot->Layers().Count());
            m_pointers.reserve(shot->Layers().Count());
            for (const ledra::LayerPtr& layer : shot->Layers()) {
                m_layers.push_back(layer);
                m_pointers.push_back(layer.get());
            }
        }
        endResetModel();
    }
    /// The layer of list position `position` (row - 1) as the rows show it; null when it is gone.
    ledra::LayerPtr LayerAt(int position) const
    {
        if (position < 0 || position >= static_cast<int>(m_layers.size()))
            return nullptr;
        return m_layers[static_cast<std::size_t>(position)].lock();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || column < 0 || column > 1 || row < 0 || row >= rowCount())
            return {};
        return createIndex(row, column, row == 0 ? nullptr : m_pointers[static_cast<std::size_t>(row - 1)]);
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || composition.expired())
            return 0;
        return static_cast<int>(m_layers.size()) + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (index.row() == 0) {
            switch (role) {
            case Qt::DisplayRole: return QCoreApplication::translate("LayerModel", "None");
            case Qt::FontRole: return m_font;
            case Qt::UserRole: return QVariant::fromValue<ledra::AbstractLayer*>(nullptr);
            default: return {};
            }
        }
        const std::size_t position = static_cast<std::size_t>(index.row() - 1);
        switch (role) {
        case Qt::DisplayRole: {
            const ledra::LayerPtr layer = m_layers[position].lock();
            return QStringLiteral("%1. %2")
                .arg(index.row())
                .arg(layer ? QString::fromStdWString(layer->Name()) : QString());
        }
        case Qt::UserRole: return QVariant::fromValue<ledra::AbstractLayer*>(m_pointers[position]);
        default: return {};
        }
    }

    std::set<int> layerTypes{0, 1, 2, 3, 4, 5, 6, 7};
    std::set<int> dimensions{0, 1, 2};
    bool onlyAfterGradeLayer = false;
    bool excludeCompositeShotsAndDepthUsers = false;
    bool exclude2DChildren = false;
    std::weak_ptr<ledra::CompositionAsset> composition;
    std::weak_ptr<ledra::Project> project;

private:
    QFont m_font;
    std::vector<std::weak_ptr<ledra::AbstractLayer>> m_layers;
    std::vector<ledra::AbstractLayer*> m_pointers;
};

namespace {

/// The layer whose depth `layer` respects (3D effect and 3D model layers); null for the others.
const qvtl::QvID* DepthLayerOf(const ledra::AbstractLayer& layer)
{
    if (layer.Type() != ledra::LayerType_Effect3D && layer.Type() != ledra::LayerType_Model3D)
        return nullptr;
    return &static_cast<const ledra::ClipWindowLayer&>(layer).DepthLayerID();
}

/// Whether `candidate` respects the depth of the layer `ownerID`, directly or through a chain of
/// depth layers. A chain that comes back to a layer already passed (a damaged project) ends there.
bool UsesAsDepthLayer(const qvtl::QvID& ownerID, const ledra::AbstractLayer& candidate,
                      const ledra::CompositionAsset& composition)
{
    std::vector<const ledra::AbstractLayer*> seen;
    const ledra::AbstractLayer* layer = &candidate;
    while (layer) {
        const qvtl::QvID* depth = DepthLayerOf(*layer);
        if (!depth)
            return false;
        if (*depth == ownerID)
            return true;
        if (depth->IsNull())
            return false;
        seen.push_back(layer);
        const ledra::LayerPtr next = composition.FindLayerByID(*depth);
        layer = next.get();
        if (layer && std::find(seen.begin(), seen.end(), layer) != seen.end())
            return false;
    }
    return false;
}

bool ShowsCompositeShot(const ledra::AbstractLayer& layer, const ledra::Project* project)
{
    if (layer.Type() != ledra::LayerType_Asset || !project)
        return false;
    const auto asset = project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    return asset && asset->Type() == ledra::AssetType_Composition;
}

} // namespace

/// Hides the layers the edited property may not name (see `filterAcceptsRow`).
class LayerFilterProxyModel : public QSortFilterProxyModel {
public:
    LayerFilterProxyModel(LayerModel* model, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_model(model)
    {
    }

    void SetContext(const std::shared_ptr<ledra::CompositionAsset>& composition,
                    const std::shared_ptr<ledra::AbstractLayer>& ownerLayer)
    {
        m_composition = composition;
        if (ownerLayer != m_owner.lock() || (!ownerLayer && !m_owner.expired())) {
            m_owner = ownerLayer;
            invalidate();
        }
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (sourceRow == 0)
            return true;
        const auto composition = m_composition.lock();
        const ledra::LayerPtr layer = m_model->LayerAt(sourceRow - 1);
        if (!composition || !layer)
            return false;
        const ledra::AbstractLayer& candidate = *layer;
        const auto owner = m_owner.lock();
        if (owner.get() == &candidate)
            return false;
        if (m_model->onlyAfterGradeLayer && owner && owner->Type() == ledra::LayerType_Grade) {
            const auto position = composition->Layers().IndexOf(owner->ID());
            const int p =
                position == static_cast<std::remove_cv_t<decltype(position)>>(-1) ? 0 : static_cast<int>(position);
            if (sourceRow <= p)
                return false;
        }
        if (!m_model->layerTypes.count(candidate.Type()) || !m_model->dimensions.count(candidate.Dimensions()))
            return false;
        if (m_model->excludeCompositeShotsAndDepthUsers) {
            const auto project = m_model->project.lock();
            if (ShowsCompositeShot(candidate, project.get()))
                return false;
            if (owner && UsesAsDepthLayer(owner->ID(), candidate, *composition))
                return false;
        }
        if (m_model->exclude2DChildren && candidate.Dimensions() == ledra::LayerDimensions_2D
            && !candidate.ParentLayerID().IsNull())
            return false;
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }

private:
    LayerModel* m_model;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::AbstractLayer> m_owner;
};

LayerComboBox::LayerComboBox(QWidget* parent)
    : QComboBox(parent)
{
    RegisterEditorMetaTypes();
    m_model = new LayerModel(font(), this);
    m_proxy = new LayerFilterProxyModel(m_model, this);
    m_proxy->setSourceModel(m_model);
    QTimer::singleShot(16, this, &LayerComboBox::Initialize);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &LayerComboBox::OnCurrentIndexChanged);
}

LayerComboBox::~LayerComboBox() = default;

void LayerComboBox::SetFilter(const LayerListEditor& descriptor)
{
    m_model->SetFilter(descriptor);
    Refresh();
}

void LayerComboBox::SetProject(std::weak_ptr<ledra::Project> project)
{
    m_model->project = std::move(project);
    m_proxy->invalidate();
}

void LayerComboBox::Populate(std::shared_ptr<ledra::CompositionAsset> composition,
                             std::shared_ptr<ledra::AbstractLayer> ownerLayer)
{
    const QSignalBlocker blocker(this);
    m_model->SetComposition(composition);
    m_proxy->SetContext(composition, ownerLayer);
    m_model->Reset();
    const auto current = m_currentLayer.lock();
    if (current && !current->ParentCompositionID().IsNull()) {
        ChooseRowOf(current.get());
    } else {
        m_currentLayer.reset();
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
}

void LayerComboBox::SelectLayerID(const qvtl::QvID& id)
{
    const auto composition = m_model->composition.lock();
    if (!composition)
        return;
    m_pendingLayerID = qvtl::QvID::Null();
    m_currentLayer.reset();
    if (!id.IsNull()) {
        const ledra::LayerPtr layer = m_initialized ? composition->FindLayerByID(id) : nullptr;
        if (layer)
            m_currentLayer = layer;
        else
            m_pendingLayerID = id;
    }
    const QSignalBlocker blocker(this);
    const auto current = m_currentLayer.lock();
    if (m_initialized && current)
        ChooseRowOf(current.get());
    else
        setCurrentIndex(count() > 0 ? 0 : -1);
}

void LayerComboBox::SetLayer(std::shared_ptr<ledra::AbstractLayer> layer)
{
    m_currentLayer = layer;
    const QSignalBlocker blocker(this);
    if (layer)
        ChooseRowOf(layer.get());
    else
        setCurrentIndex(count() > 0 ? 0 : -1);
}

ledra::LayerPtr LayerComboBox::Layer() const { return m_currentLayer.lock(); }

void LayerComboBox::Refresh()
{
    const QSignalBlocker blocker(this);
    m_model->Reset();
    SetLayer(m_currentLayer.lock());
}

void LayerComboBox::ChooseRowOf(const ledra::AbstractLayer* layer)
{
    setCurrentIndex(
        findData(QVariant::fromValue(const_cast<ledra::AbstractLayer*>(layer)), Qt::UserRole, Qt::MatchExactly));
}

void LayerComboBox::Initialize()
{
    const QSignalBlocker blocker(this);
    setModel(m_proxy);
    if (!m_pendingLayerID.IsNull()) {
        const auto composition = m_model->composition.lock();
        if (const ledra::LayerPtr layer = composition ? composition->FindLayerByID(m_pendingLayerID) : nullptr) {
            m_currentLayer = layer;
            m_pendingLayerID = qvtl::QvID::Null();
        }
    }
    if (const auto current = m_currentLayer.lock())
        ChooseRowOf(current.get());
    m_initialized = true;
    QMetaObject::invokeMethod(this, &LayerComboBox::WasInitialized, Qt::QueuedConnection);
    update();
}

void LayerComboBox::OnCurrentIndexChanged(int index)
{
    if (index < 0)
        return;
    const int sourceRow = m_proxy->mapToSource(m_proxy->index(index, modelColumn())).row();
    if (sourceRow == 0) {
        m_currentLayer.reset();
    } else {
        // The rows may be older than the shot's layer list (the owners refresh them a moment
        // later): a layer that left the shot is not chosen, and the rows are rebuilt.
        const auto composition = m_model->composition.lock();
        const ledra::LayerPtr layer = m_model->LayerAt(sourceRow - 1);
        if (!composition || !layer || composition->FindLayerByID(layer->ID()) != layer) {
            QTimer::singleShot(0, this, &LayerComboBox::Refresh);
            return;
        }
        m_currentLayer = layer;
    }
    emit LayerChanged(m_currentLayer.lock());
}

QString LayerComboBox::ShownText() const
{
    if (!m_initialized)
        return tr("Loading...");
    return ClosedComboBoxText(*this);
}

void LayerComboBox::paintEvent(QPaintEvent*) { PaintElidedComboBox(*this, ShownText()); }

QSize LayerComboBox::sizeHint() const { return QWidget::sizeHint(); }

QSize LayerComboBox::minimumSizeHint() const { return QWidget::minimumSizeHint(); }

} // namespace kesp::ui::common
