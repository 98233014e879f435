#include "inspector/editors/LayerComboBox.h"

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kesp::ui::common {

namespace {

/// The layer whose depth `layer` respects (3D effect and 3D model layers); null for the others.
const qvtl::QvID* DepthLayerOf(const ledra::AbstractLayer& layer)
{
    if (layer.Type() != ledra::LayerType_Effect3D && layer.Type() != ledra::LayerType_Model3D)
        return nullptr;
    return &static_cast<const ledra::ClipWindowLayer&>(layer).DepthLayerID();
}

bool ShowsCompositeShot(const ledra::AbstractLayer& layer, const ledra::Project* project)
{
    if (layer.Type() != ledra::LayerType_Asset || !project)
        return false;
    const auto asset = project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    return asset && asset->Type() == ledra::AssetType_Composition;
}

} // namespace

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
        typeMask = Mask(layerTypes);
        dimensionMask = Mask(dimensions);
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
        m_facts.clear();
        if (const auto shot = composition.lock()) {
            m_layers.reserve(shot->Layers().Count());
            m_pointers.reserve(shot->Layers().Count());
            m_facts.reserve(shot->Layers().Count());
            for (const ledra::LayerPtr& layer : shot->Layers()) {
                m_layers.push_back(layer);
                m_pointers.push_back(layer.get());
                // Read once here: the filter asks every row, and the layers lie far apart in memory.
                const qvtl::QvID* depth = DepthLayerOf(*layer);
                m_facts.push_back({layer->ID(), depth ? *depth : qvtl::QvID::Null(), layer->Type(), layer->Dimensions(),
                                   !layer->ParentLayerID().IsNull()});
            }
        }
        endResetModel();
    }
    /// No layer rows, only "None" (the rows wait to be built).
    void Clear()
    {
        beginResetModel();
        m_layers.clear();
        m_pointers.clear();
        m_facts.clear();
        endResetModel();
    }
    /// The layer of list position `position` (row - 1) as the rows show it; null when it is gone.
    ledra::LayerPtr LayerAt(int position) const
    {
        if (position < 0 || position >= static_cast<int>(m_layers.size()))
            return nullptr;
        return m_layers[static_cast<std::size_t>(position)].lock();
    }

    /// What the filter reads of a row's layer, as it was at the last reset.
    struct Facts {
        qvtl::QvID id;
        /// The layer whose depth the layer respects; null for none.
        qvtl::QvID depth;
        int type = 0;
        int dimensions = 0;
        bool hasParent = false;
    };
    /// The facts of list position `position`; null when the layer is gone.
    const Facts* FactsAt(int position) const
    {
        if (position < 0 || position >= static_cast<int>(m_layers.size())
            || m_layers[static_cast<std::size_t>(position)].expired())
            return nullptr;
        return &m_facts[static_cast<std::size_t>(position)];
    }

    /// The same without taking a reference: valid until control returns to the event loop
    /// (layers are only released on the GUI thread).
    const ledra::AbstractLayer* LiveLayerAt(int position) const
    {
        if (position < 0 || position >= static_cast<int>(m_layers.size())
            || m_layers[static_cast<std::size_t>(position)].expired())
            return nullptr;
        return m_pointers[static_cast<std::size_t>(position)];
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
        switch (role) {
        case Qt::DisplayRole: {
            // "%1. %2": the row number and the layer's name (built without parsing a pattern:
            // every row of a long list is asked for this).
            const ledra::AbstractLayer* layer = LiveLayerAt(index.row() - 1);
            QString text = QString::number(index.row());
            text += QLatin1String(". ");
            if (layer)
                text += QString::fromStdWString(layer->Name());
            return text;
        }
        case Qt::UserRole:
            return QVariant::fromValue<ledra::AbstractLayer*>(m_pointers[static_cast<std::size_t>(index.row() - 1)]);
        default: return {};
        }
    }

    /// Whether a layer of that type and dimensions is accepted (the sets as bits, for the filter).
    bool Accepts(int type, int dimension) const
    {
        return type >= 0 && type < 32 && dimension >= 0 && dimension < 32 && (typeMask >> type & 1u) != 0
            && (dimensionMask >> dimension & 1u) != 0;
    }

    std::set<int> layerTypes{0, 1, 2, 3, 4, 5, 6, 7};
    std::set<int> dimensions{0, 1, 2};
    uint32_t typeMask = 0xFFu;
    uint32_t dimensionMask = 0x7u;
    bool onlyAfterGradeLayer = false;
    bool excludeCompositeShotsAndDepthUsers = false;
    bool exclude2DChildren = false;
    std::weak_ptr<ledra::CompositionAsset> composition;
    std::weak_ptr<ledra::Project> project;

private:
    static uint32_t Mask(const std::set<int>& values)
    {
        uint32_t mask = 0;
        for (const int value : values)
            if (value >= 0 && value < 32)
                mask |= 1u << value;
        return mask;
    }

    QFont m_font;
    std::vector<std::weak_ptr<ledra::AbstractLayer>> m_layers;
    std::vector<ledra::AbstractLayer*> m_pointers;
    std::vector<Facts> m_facts;
};

/// Hides the layers the edited property may not name (see `filterAcceptsRow`).
class LayerFilterProxyModel : public QSortFilterProxyModel {
public:
    LayerFilterProxyModel(LayerModel* model, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_model(model)
    {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { Forget(); });
    }

    void SetContext(const std::shared_ptr<ledra::CompositionAsset>& composition,
                    const std::shared_ptr<ledra::AbstractLayer>& ownerLayer)
    {
        m_composition = composition;
        if (ownerLayer != m_owner.lock() || (!ownerLayer && !m_owner.expired())) {
            m_owner = ownerLayer;
            m_ownerLayer = ownerLayer.get();
            Forget();
            invalidate();
        }
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (sourceRow == 0)
            return true;
        const ledra::AbstractLayer* candidate = m_model->LiveLayerAt(sourceRow - 1);
        const LayerModel::Facts* facts = m_model->FactsAt(sourceRow - 1);
        if (m_composition.expired() || !candidate || !facts)
            return false;
        // The owner is only looked at, never kept: a raw pointer while the reference lives.
        const ledra::AbstractLayer* owner = m_owner.expired() ? nullptr : m_ownerLayer;
        if (owner == candidate)
            return false;
        if (m_model->onlyAfterGradeLayer && owner && owner->Type() == ledra::LayerType_Grade) {
            // The layers before the owner (none when the owner is not in the list).
            if (sourceRow <= std::max(OwnerPosition(*owner), 0))
                return false;
        }
        if (!m_model->Accepts(facts->type, facts->dimensions))
            return false;
        if (m_model->excludeCompositeShotsAndDepthUsers) {
            if (facts->type == ledra::LayerType_Asset && ShowsCompositeShot(*candidate, m_model->project.lock().get()))
                return false;
            if (owner && IsDepthUser(sourceRow - 1, *owner))
                return false;
        }
        if (m_model->exclude2DChildren && facts->dimensions == ledra::LayerDimensions_2D && facts->hasParent)
            return false;
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }

private:
    /// Whether the layer at list position `position` respects the owner's depth, directly or
    /// through a chain of depth layers. Worked out once for every row after a reset: each
    /// layer's depth layer by position, then each chain followed once. A chain that comes back
    /// to a layer already on it (a damaged project) ends there, without reaching the owner.
    bool IsDepthUser(int position, const ledra::AbstractLayer& owner) const
    {
        if (!m_analysed)
            FindDepthUsers(owner);
        return position >= 0 && position < static_cast<int>(m_depthUsers.size())
            && m_depthUsers[static_cast<std::size_t>(position)] == Yes;
    }

    /// The owner's position in the rows; -1 when it is not among them.
    int OwnerPosition(const ledra::AbstractLayer& owner) const
    {
        if (!m_analysed)
            FindDepthUsers(owner);
        return m_ownerPosition;
    }

    void Forget()
    {
        m_analysed = false;
        m_depthUsers.clear();
        m_ownerPosition = -1;
    }

    void FindDepthUsers(const ledra::AbstractLayer& owner) const
    {
        m_analysed = true;
        constexpr int None = -1;
        constexpr int Owner = -2;
        const int count = m_model->rowCount() - 1;
        if (count <= 0)
            return;
        // Positions by identifier: the identifiers' hashes sorted once (no node per layer).
        std::vector<const LayerModel::Facts*> rows(static_cast<std::size_t>(count));
        std::vector<std::pair<std::size_t, int>> byHash;
        byHash.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            rows[static_cast<std::size_t>(i)] = m_model->FactsAt(i);
            if (rows[static_cast<std::size_t>(i)])
                byHash.emplace_back(qvtl::QvID::Hash()(rows[static_cast<std::size_t>(i)]->id), i);
        }
        std::sort(byHash.begin(), byHash.end());
        const auto positionOf = [&](const qvtl::QvID& id) {
            const std::size_t hash = qvtl::QvID::Hash()(id);
            for (auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(hash, -1));
                 it != byHash.end() && it->first == hash; ++it)
                if (rows[static_cast<std::size_t>(it->second)]->id == id)
                    return it->second;
            return None;
        };
        m_ownerPosition = positionOf(owner.ID());
        std::vector<int> depthOf(static_cast<std::size_t>(count), None);
        for (int i = 0; i < count; ++i) {
            const LayerModel::Facts* facts = rows[static_cast<std::size_t>(i)];
            if (!facts || facts->depth.IsNull())
                continue;
            depthOf[static_cast<std::size_t>(i)] = facts->depth == owner.ID() ? Owner : positionOf(facts->depth);
        }
        m_depthUsers.assign(depthOf.size(), Unknown);
        std::vector<int> chain;
        for (int start = 0; start < count; ++start) {
            // Follow the chain until an answer: the owner, its end, a layer already answered, or
            // a layer already on this chain (a loop).
            chain.clear();
            int at = start;
            signed char answer = No;
            while (true) {
                if (at == Owner) {
                    answer = Yes;
                    break;
                }
                if (at == None) {
                    answer = No;
                    break;
                }
                signed char& state = m_depthUsers[static_cast<std::size_t>(at)];
                if (state == Yes || state == No) {
                    answer = state;
                    break;
                }
                if (state == OnChain) {
                    answer = No;
                    break;
                }
                state = OnChain;
                chain.push_back(at);
                at = depthOf[static_cast<std::size_t>(at)];
            }
            for (const int layer : chain)
                m_depthUsers[static_cast<std::size_t>(layer)] = answer;
        }
    }

    enum : signed char { Unknown = 0, OnChain = 1, Yes = 2, No = 3 };

    LayerModel* m_model;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::AbstractLayer> m_owner;
    const ledra::AbstractLayer* m_ownerLayer = nullptr;
    /// Worked out from the rows once after every reset or change of owner.
    mutable bool m_analysed = false;
    /// Per list position, whether the layer respects the owner's depth.
    mutable std::vector<signed char> m_depthUsers;
    mutable int m_ownerPosition = -1;
};

LayerComboBox::LayerComboBox(QWidget* parent)
    : QComboBox(parent)
{
    RegisterEditorMetaTypes();
    m_model = new LayerModel(font(), this);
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
    if (m_proxy)
        m_proxy->invalidate();
}

void LayerComboBox::Populate(std::shared_ptr<ledra::CompositionAsset> composition,
                             std::shared_ptr<ledra::AbstractLayer> ownerLayer)
{
    const QSignalBlocker blocker(this);
    m_model->SetComposition(composition);
    m_ownerLayer = ownerLayer;
    m_unfilled = m_fillWhenOpened;
    // Rows waiting for the list to be opened need no filter yet (making one rewires Qt's
    // signals, a good part of opening a panel with a combo on every layer's row).
    if (m_proxy || !m_unfilled)
        Proxy()->SetContext(composition, ownerLayer);
    if (m_unfilled)
        m_model->Clear();
    else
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
    m_unfilled = false;
    Proxy();
    m_model->Reset();
    SetLayer(m_currentLayer.lock());
}

void LayerComboBox::EnsureFilled()
{
    if (m_unfilled)
        Refresh();
}

void LayerComboBox::showPopup()
{
    EnsureFilled();
    QComboBox::showPopup();
}

void LayerComboBox::wheelEvent(QWheelEvent* event)
{
    EnsureFilled();
    QComboBox::wheelEvent(event);
}

void LayerComboBox::keyPressEvent(QKeyEvent* event)
{
    EnsureFilled();
    QComboBox::keyPressEvent(event);
}

void LayerComboBox::ChooseRowOf(const ledra::AbstractLayer* layer)
{
    if (m_unfilled) {
        // Only "None" is there until the list is opened: no row is current for a layer, and
        // `ShownText` names it meanwhile.
        setCurrentIndex(layer || count() == 0 ? -1 : 0);
        return;
    }
    setCurrentIndex(
        findData(QVariant::fromValue(const_cast<ledra::AbstractLayer*>(layer)), Qt::UserRole, Qt::MatchExactly));
}

LayerFilterProxyModel* LayerComboBox::Proxy()
{
    if (m_proxy)
        return m_proxy;
    m_proxy = new LayerFilterProxyModel(m_model, this);
    m_proxy->setSourceModel(m_model);
    m_proxy->SetContext(m_model->composition.lock(), m_ownerLayer.lock());
    if (m_initialized) {
        // The closed combo showed the unfiltered rows ("None" alone) until now. The combo
        // deletes a model it parents when given another: the rows stay the filter's source.
        const QSignalBlocker blocker(this);
        m_model->setParent(nullptr);
        setModel(m_proxy);
        m_model->setParent(this);
    }
    return m_proxy;
}

void LayerComboBox::Initialize()
{
    const QSignalBlocker blocker(this);
    if (m_proxy)
        setModel(m_proxy);
    else
        setModel(m_model);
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
    const int sourceRow =
        m_proxy && model() == m_proxy ? m_proxy->mapToSource(m_proxy->index(index, modelColumn())).row() : index;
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
    if (m_unfilled) {
        const auto current = m_currentLayer.lock();
        const auto composition = m_model->composition.lock();
        if (current && composition) {
            const auto& layers = composition->Layers();
            const auto found = std::find(layers.begin(), layers.end(), current);
            if (found != layers.end())
                return QStringLiteral("%1. %2")
                    .arg(int(found - layers.begin()) + 1)
                    .arg(QString::fromStdWString(current->Name()));
        }
    }
    return ClosedComboBoxText(*this);
}

void LayerComboBox::paintEvent(QPaintEvent*) { PaintElidedComboBox(*this, ShownText()); }

QSize LayerComboBox::sizeHint() const { return QWidget::sizeHint(); }

QSize LayerComboBox::minimumSizeHint() const { return QWidget::minimumSizeHint(); }

} // namespace kesp::ui::common
