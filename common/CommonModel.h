#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <boost/any.hpp>

#include <memory>
#include <vector>

namespace kesp::pyxa {
class FreeEmitterSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ledra {
class AbstractLayer;
class Model3DAssetInstance;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

class AbstractCommand;
class KespDocument;
class Message;
class TreeItem;

/// The observable model of an editing view. Every change is announced by handing one message to
/// `Notify`, which delivers it synchronously to the model's hooks and observers and then passes
/// it once to every other model of the document through the signal hub. Held by std::shared_ptr;
/// GUI thread only.
class CommonModel : public QObject, public std::enable_shared_from_this<CommonModel> {
    Q_OBJECT

public:
    enum ModelKind : int {
        ModelMediaBin = 1,
        ModelEditingSequence = 2,
        ModelCompositeShot = 3,
        ModelWindowSystem = 4,
        ModelTrimmer = 5,
    };
    enum DispatchModes : int {
        DispatchSilent = 0,
        DispatchLocal = 1,
        DispatchBroadcast = 2,
    };

    /// A view that receives the messages of at most one model at a time.
    class Observer {
    public:
        /// Marks an observer blocked for a scope; nested guards keep it blocked until the outer
        /// one ends.
        class BlockGuard {
        public:
            explicit BlockGuard(Observer* observer);
            BlockGuard(const BlockGuard&) = delete;
            BlockGuard& operator=(const BlockGuard&) = delete;
            ~BlockGuard();

        private:
            Observer* m_observer = nullptr;
        };

        Observer();
        Observer(const Observer&) = delete;
        Observer& operator=(const Observer&) = delete;
        virtual ~Observer();

        /// Called after every change of the observed model; either pointer may be empty.
        virtual void ObservedModelChanged(const std::shared_ptr<CommonModel>& oldModel,
                                          const std::shared_ptr<CommonModel>& newModel);
        virtual void OnMessage(const Message& message) = 0;

        /// Leaves the observed model; nothing happens when it is already gone.
        void Detach();
        bool IsBlocked() const;
        void SetBlocked(bool blocked);

    protected:
        /// Observes `model` (empty for none); see ModelObserverAdaptor::SetModel.
        void SetObservedModel(const std::shared_ptr<CommonModel>& model);
        std::shared_ptr<CommonModel> ObservedModel() const;

    private:
        struct Private;
        std::unique_ptr<Private> d;
    };

    CommonModel(int modelKind, const std::shared_ptr<KespDocument>& document);
    ~CommonModel() override;

    /// The identifier of the object the model presents; null by default.
    virtual qvtl::QvID ID() const;
    /// The object with this identifier and kind as a boost::any holding its shared pointer.
    virtual boost::any Object(const qvtl::QvID& id, int dataType) const;
    /// The timeline-level object (layer, clip or track) that the object or tree row belongs to;
    /// kind 1000 takes the kind from the tree row.
    virtual boost::any OwnerObject(const qvtl::QvID& id, int dataType) const;
    /// The object of the top-level tree row that holds the object `id` (for a composite shot: the
    /// layer the object belongs to); empty by default.
    virtual boost::any TopLevelObject(const qvtl::QvID& id, int dataType) const;
    /// The layer that holds the object `id`: TopLevelObject cast to a layer. An empty answer or
    /// an object of another type throws boost::bad_any_cast.
    std::shared_ptr<ledra::AbstractLayer> GetLayer(const qvtl::QvID& id, int dataType) const;
    /// The 3D model instance `Object(id, dataType)` holds; boost::bad_any_cast for anything
    /// else, an empty answer included.
    std::shared_ptr<ledra::Model3DAssetInstance> GetModel3DAssetInstance(const qvtl::QvID& id, int dataType) const;
    /// The emitter (root emitter system) `Object(id, dataType)` holds; boost::bad_any_cast for
    /// anything else.
    std::shared_ptr<pyxa::RootEmitterSystem> GetRootEmitterSystem(const qvtl::QvID& id, int dataType) const;
    /// The mobile emitter (free emitter system) `Object(id, dataType)` holds; boost::bad_any_cast
    /// for anything else.
    std::shared_ptr<pyxa::FreeEmitterSystem> GetFreeEmitterSystem(const qvtl::QvID& id, int dataType) const;
    /// The tree row of an object identifier; empty when the model keeps no row for it (and for
    /// models without rows).
    virtual std::shared_ptr<TreeItem> TreeItemForID(const qvtl::QvID& id) const;

    /// Dispatches the message: hooks and unblocked observers in registration order, then the
    /// broadcast to the other models of the document. Keeps no reference to the message.
    void Notify(Message& message);
    /// Hands the command to the command processor of the model's document, which takes it (and
    /// deletes it when it is refused or its first redo throws). Throws std::bad_weak_ptr, having
    /// deleted the command, when the document is gone.
    static void Push(const std::shared_ptr<CommonModel>& model, std::unique_ptr<AbstractCommand> command);
    static void Push(const std::shared_ptr<CommonModel>& model, AbstractCommand* command);

    std::shared_ptr<KespDocument> Document() const;
    /// The document's current project; the document must be alive (std::bad_weak_ptr otherwise).
    const std::shared_ptr<ledra::Project>& Project() const;
    int ModelKind() const;
    int DispatchMode() const;
    void SetDispatchMode(int mode);
    const QHash<int, QList<qvtl::QvID>>& Selection() const;

    /// The object held by `Object(id, dataType)`; boost::bad_any_cast when it holds anything else.
    template <class T>
    std::shared_ptr<T> ObjectAs(const qvtl::QvID& id, int dataType) const
    {
        return boost::any_cast<std::shared_ptr<T>>(Object(id, dataType));
    }
    /// The motion path with this identifier (asked with kind 1604).
    template <class T>
    std::shared_ptr<T> ObjectAs(const qvtl::QvID& id) const
    {
        return ObjectAs<T>(id, 1604);
    }

protected:
    virtual void BeforeNotify(const Message& message);
    virtual void AfterNotify(const Message& message);
    /// A message that another model of the document broadcast.
    virtual void OnBroadcastMessage(const Message& message);

private:
    friend class Observer;

    void HandleBroadcast(const Message& message);
    void AddObserver(Observer* observer);
    void RemoveObserver(Observer* observer);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
