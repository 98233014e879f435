#include "common/CommonModel.h"

#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/Message.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <algorithm>

namespace kesp::ui::common {

struct CommonModel::Private {
    int modelKind = 0;
    std::weak_ptr<KespDocument> document;
    int dispatchMode = DispatchBroadcast;
    // Whether this model hears the document's change messages itself (then it is one of the
    // hub's receivers).
    bool hearsBroadcasts = false;
    std::vector<Observer*> observers;
    QHash<int, QList<qvtl::QvID>> selection;
    // Observers removed while a delivery walks the list leave a null slot, so that the walk
    // neither skips the next observer nor calls one that has gone; the slots are dropped once
    // the outermost delivery ends.
    int deliveryDepth = 0;
    bool hasEmptySlots = false;
};

struct CommonModel::Observer::Private {
    std::weak_ptr<CommonModel> model;
    bool blocked = false;
};

// ---- CommonModel ---------------------------------------------------------------------------

CommonModel::CommonModel(int modelKind, const std::shared_ptr<KespDocument>& document)
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
    d->modelKind = modelKind;
    d->document = document;
    if (document && document->Signals())
        d->hearsBroadcasts = static_cast<bool>(
            connect(document->Signals().get(), &KespSignals::BroadcastMessage, this, &CommonModel::HandleBroadcast));
}

CommonModel::~CommonModel() = default;

qvtl::QvID CommonModel::ID() const { return qvtl::QvID::Null(); }

boost::any CommonModel::Object(const qvtl::QvID&, int) const { return boost::any(); }

boost::any CommonModel::OwnerObject(const qvtl::QvID&, int) const { return boost::any(); }

boost::any CommonModel::TopLevelObject(const qvtl::QvID&, int) const { return boost::any(); }

std::shared_ptr<TreeItem> CommonModel::TreeItemForID(const qvtl::QvID&) const { return nullptr; }

std::shared_ptr<ledra::AbstractLayer> CommonModel::GetLayer(const qvtl::QvID& id, int dataType) const
{
    return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(TopLevelObject(id, dataType));
}

std::shared_ptr<ledra::Model3DAssetInstance> CommonModel::GetModel3DAssetInstance(const qvtl::QvID& id,
                                                                                  int dataType) const
{
    return boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(Object(id, dataType));
}

std::shared_ptr<pyxa::RootEmitterSystem> CommonModel::GetRootEmitterSystem(const qvtl::QvID& id, int dataType) const
{
    return boost::any_cast<std::shared_ptr<pyxa::RootEmitterSystem>>(Object(id, dataType));
}

std::shared_ptr<pyxa::FreeEmitterSystem> CommonModel::GetFreeEmitterSystem(const qvtl::QvID& id, int dataType) const
{
    return boost::any_cast<std::shared_ptr<pyxa::FreeEmitterSystem>>(Object(id, dataType));
}

void CommonModel::Notify(Message& message)
{
    if (d->dispatchMode != DispatchSilent) {
        BeforeNotify(message);
        const int kind = message.Type();
        if (kind == 10)
            d->selection = static_cast<const SelectionChangedMsg&>(message).selection;
        if (kind >= 1 && kind <= 10) {
            struct DepthGuard {
                Private* p;
                explicit DepthGuard(Private* p_)
                    : p(p_)
                {
                    ++p->deliveryDepth;
                }
                ~DepthGuard()
                {
                    if (--p->deliveryDepth == 0 && p->hasEmptySlots) {
                        p->observers.erase(std::remove(p->observers.begin(), p->observers.end(), nullptr),
                                           p->observers.end());
                        p->hasEmptySlots = false;
                    }
                }
            } guard(d.get());
            for (std::size_t i = 0; i < d->observers.size(); ++i) {
                Observer* observer = d->observers[i];
                if (observer && !observer->IsBlocked())
                    observer->OnMessage(message);
            }
        }
        AfterNotify(message);
    }

    if (message.origin == nullptr) {
        message.origin = this;
        if (message.broadcast && d->dispatchMode == DispatchBroadcast) {
            if (const auto document = d->document.lock()) {
                // Sent on only when some receiver is not this model, which ignores its own.
                const auto& hub = document->Signals();
                if (hub && hub->BroadcastReceivers() > (d->hearsBroadcasts ? 1 : 0))
                    emit hub->BroadcastMessage(message);
            }
        }
    }
}

void CommonModel::Push(const std::shared_ptr<CommonModel>& model, AbstractCommand* command)
{
    const std::shared_ptr<KespDocument> document = model ? model->d->document.lock() : nullptr;
    if (!document) {
        delete command;
        throw std::bad_weak_ptr();
    }
    document->CommandProcessor().Push(command);
}

void CommonModel::Push(const std::shared_ptr<CommonModel>& model, std::unique_ptr<AbstractCommand> command)
{
    Push(model, command.release());
}

std::shared_ptr<KespDocument> CommonModel::Document() const { return d->document.lock(); }

const std::shared_ptr<ledra::Project>& CommonModel::Project() const
{
    const auto document = d->document.lock();
    if (!document)
        throw std::bad_weak_ptr();
    // The reference is into the document's record, which outlives this local reference.
    return document->Project();
}

int CommonModel::ModelKind() const { return d->modelKind; }

int CommonModel::DispatchMode() const { return d->dispatchMode; }

void CommonModel::SetDispatchMode(int mode) { d->dispatchMode = mode; }

const QHash<int, QList<qvtl::QvID>>& CommonModel::Selection() const { return d->selection; }

void CommonModel::BeforeNotify(const Message&) { }

void CommonModel::AfterNotify(const Message&) { }

void CommonModel::OnBroadcastMessage(const Message&) { }

void CommonModel::HandleBroadcast(const Message& message)
{
    if (message.origin == this || d->dispatchMode == DispatchSilent)
        return;
    OnBroadcastMessage(message);
}

void CommonModel::AddObserver(Observer* observer)
{
    if (std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void CommonModel::RemoveObserver(Observer* observer)
{
    const auto it = std::find(d->observers.begin(), d->observers.end(), observer);
    if (it == d->observers.end())
        return;
    if (d->deliveryDepth > 0) {
        *it = nullptr;
        d->hasEmptySlots = true;
    } else {
        d->observers.erase(it);
    }
}

// ---- CommonModel::Observer -----------------------------------------------------------------

CommonModel::Observer::Observer()
    : d(std::make_unique<Private>())
{
}

CommonModel::Observer::~Observer()
{
    // Only the list is left here: a hook call would reach a half-destroyed subclass.
    if (const auto model = d->model.lock())
        model->RemoveObserver(this);
}

void CommonModel::Observer::ObservedModelChanged(const std::shared_ptr<CommonModel>&,
                                                 const std::shared_ptr<CommonModel>&)
{
}

void CommonModel::Observer::Detach()
{
    const std::shared_ptr<CommonModel> oldModel = d->model.lock();
    if (!oldModel)
        return;
    oldModel->RemoveObserver(this);
    d->model.reset();
    ObservedModelChanged(oldModel, nullptr);
}

bool CommonModel::Observer::IsBlocked() const { return d->blocked; }

void CommonModel::Observer::SetBlocked(bool blocked) { d->blocked = blocked; }

void CommonModel::Observer::SetObservedModel(const std::shared_ptr<CommonModel>& model)
{
    std::shared_ptr<CommonModel> oldModel = d->model.lock();
    if (oldModel == model)
        return;
    if (oldModel)
        oldModel->RemoveObserver(this);
    d->model = model;
    if (model)
        model->AddObserver(this);
    ObservedModelChanged(oldModel, model);
}

std::shared_ptr<CommonModel> CommonModel::Observer::ObservedModel() const { return d->model.lock(); }

// ---- CommonModel::Observer::BlockGuard -----------------------------------------------------

CommonModel::Observer::BlockGuard::BlockGuard(Observer* observer)
{
    if (observer && !observer->IsBlocked()) {
        observer->SetBlocked(true);
        m_observer = observer;
    }
}

CommonModel::Observer::BlockGuard::~BlockGuard()
{
    if (m_observer)
        m_observer->SetBlocked(false);
}

} // namespace kesp::ui::common
