#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/Enumerations.h"
#include "inspector/PropertyTree.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QList>

#include <boost/any.hpp>

#include <memory>
#include <set>
#include <vector>

class QAction;

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class KeyFrameList;
class Model3DAssetInstance;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class PropertyTreeItemDelegate;

/// The property tree beside a keyframe timeline: the rows of a composite shot or of the editing
/// sequence. It observes its timeline model, installs the item delegate of the model's kind,
/// refreshes rows when their objects change, follows expansion made in other trees of the same
/// kind, links its selection with the model's (an animated property row also selects its
/// keyframes), cycles property filter modes and coalesces list changes into one signal per
/// event-loop pass so that the editors in its rows can refresh themselves.
class TimelinePropertyTree : public PropertyTree, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT
    Q_PROPERTY(QBrush groupItemBrush READ GroupItemBrush WRITE SetGroupItemBrush DESIGNABLE true)
    Q_PROPERTY(QBrush propertyItemBrush READ PropertyItemBrush WRITE SetPropertyItemBrush DESIGNABLE true)
    Q_PROPERTY(QBrush itemSelectedBrush READ ItemSelectedBrush WRITE SetItemSelectedBrush DESIGNABLE true)
    Q_PROPERTY(QBrush itemHoverBrush READ ItemHoverBrush WRITE SetItemHoverBrush DESIGNABLE true)
    Q_PROPERTY(QColor itemBorderColor READ ItemBorderColor WRITE SetItemBorderColor DESIGNABLE true)

public:
    /// What the filter action shows.
    enum FilterMode : int {
        FilterNone = 0,
        FilterAnimated = 1,
        FilterModified = 2,
    };

    explicit TimelinePropertyTree(QWidget* parent = nullptr);
    ~TimelinePropertyTree() override;

    /// Observes `model` (empty for none): the same as SetModel.
    void SetTimelineModel(const std::shared_ptr<TimelineModel>& model) { SetModel(model); }

    /// The delegate installed for the current model; null when there is none.
    PropertyTreeItemDelegate* Delegate() const;

    /// The row under a viewport point; the source model's root when no row is there.
    std::shared_ptr<TreeItem> ItemAt(const QPoint& viewportPos) const;

    /// The delegate's large-editors option: handed to the installed delegate (which resizes its
    /// editors) and to every delegate installed afterwards.
    bool LargeEditors() const;
    void SetLargeEditors(bool large);

    void SetSelectedItems(const QHash<int, QList<qvtl::QvID>>& selection) override;

    /// The action that cycles the filter modes (command "Cycle Properties Filter").
    QAction* FilterAction() const;
    int CurrentFilterMode() const;
    void SetFilterMode(int mode);
    /// The property rows that the filter mode keeps: animated (mode 1) or not at their default
    /// (mode 2).
    std::set<std::shared_ptr<TreeItem>> CollectFilterItems(int mode) const;

    /// Whether the action system may run `methodName` for `actionID` (a plug-in's identifier):
    /// only "insertEffect", when a layer or clip owning a selected row accepts the plug-in.
    Q_INVOKABLE bool MethodIsValid(QString methodName, QString actionID);
    /// The method that effect-insertion actions name; the panels insert the effect.
    Q_INVOKABLE void insertEffect() { }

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

    // CommonModel::Observer
    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

public slots:
    /// Animates or un-animates the selected property rows (a title widget's key-frame toggle).
    void OnSetPropertyIsAnimated(bool isAnimated);

signals:
    void ColorBitDepthWasChanged(kesp::ledra::BPC bitsPerChannel);
    void UseLinearColorWasChanged(bool useLinearColor);
    /// The layers of the shown composite shot changed (added, removed, renamed, reparented).
    void LayerListDidChange();
    void SequenceObjectListDidChange();
    void MaskListDidChange();
    void UpdateModelAnimationInstanceNameSuffix(std::shared_ptr<kesp::ledra::Model3DAssetInstance> modelInstance);

protected:
    /// Gives a row editor what the delegate cannot: the lists and objects of the row's owner.
    /// The editors only one model kind has are set up by that kind's delegate.
    virtual void OnEditorWasCreated(const std::shared_ptr<TreeItem>& row, QWidget* editor);
    virtual void OnEditorWillBeDestroyed(QWidget* editor);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;
    /// The row the model keeps under the identifier, when the tree shows it; else the walk of
    /// the source model.
    QModelIndex SourceIndexOfID(const qvtl::QvID& id) const override;

private:
    struct Private;

    void InstallDelegate(const std::shared_ptr<TimelineModel>& model);
    /// Whether a row between this one and the tree's top is marked collapsed (in the state bit
    /// this tree keeps its expansion in).
    bool BelowCollapsedRow(const TreeItem& row) const;
    /// Whether the model's document is running a command (or has a transaction open).
    bool InStep() const;
    /// Sets up the rows inserted during the step that ended: spans, expansion and the editors of
    /// those near the viewport, with one layout.
    void FinishStep();
    void OnFieldChange(const Message& message);
    void OnExpansionMessage(const std::shared_ptr<TreeItem>& row);
    void OnExpandedOrCollapsed(const QModelIndex& index, bool expanded);
    void OnRevealInstance(const qvtl::QvID& timelineID, const qvtl::QvID& instanceID);
    void OnViewSelectionChanged();
    void OnDoubleClicked(const QModelIndex& index);
    void StartListTimerFor(int objectKind);
    /// UpdateModelAnimationInstanceNameSuffix for the model instance, when it still exists.
    void AnnounceAnimationOwner(const qvtl::QvID& modelInstanceId);
    void RefreshLayerList();
    void UpdateKeyFrameRows(const std::shared_ptr<TreeItem>& row);
    void UpdateKeyFrameRowsFromTop();
    void UpdateRowAndChildren(const std::shared_ptr<TreeItem>& row);
    void SelectRowOf(const std::shared_ptr<TreeItem>& row);
    /// Key frame identifiers in the order first met, each once.
    struct KeyFrameIds {
        /// The key frames' IDs, list after list in the order the lists were taken.
        QList<qvtl::QvID> Ids() const;
        /// The non-empty key-frame lists taken so far, in order (a list may come twice, from two
        /// rows of one property), and their key frames' count (a list's each time it comes).
        std::vector<const ledra::KeyFrameList*> taken;
        std::size_t count = 0;
        /// The owner of the rows visited last and its property manager (null when it has none).
        qvtl::QvID ownerID;
        std::shared_ptr<ledra::PropertyManager> manager;
    };
    /// Adds the keyframes of the row's property, when the model records any for the row's key.
    void CollectKeyFrames(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                          KeyFrameIds& keyFrames) const;
    void PostSelection(const QHash<int, QList<qvtl::QvID>>& selection);
    std::unique_ptr<Private> d;
    QBrush m_groupItemBrush = QBrush(Qt::gray);
    QBrush m_propertyItemBrush = QBrush(Qt::lightGray);
    QBrush m_itemSelectedBrush = QBrush(Qt::lightGray);
    QBrush m_itemHoverBrush = QBrush(Qt::lightGray);
    QColor m_itemBorderColor = QColor(Qt::black);
};

/// The static value of a bool property as 0 or 1; boost::bad_get when it holds no bool.
int PropertyStaticBool(ledra::PropertyManager& manager, const char* key);

} // namespace kesp::ui::common
