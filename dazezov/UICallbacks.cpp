/*
 * Carries out what plugins ask of the editor: property visibility and values, key frames, layers,
 * the playhead, popup menus and initialization. Some requests are emitted as signals and finished
 * in slots of the same object, so they run on its thread; others act directly in the calling
 * thread. Property requests reach the TimelineModel through the instance's services, find rows by
 * key or identifier, and ask the model for the object behind a row. Edits are mostly pushed as
 * commands. A missing model makes ModelOf throw, which the guarded layer calls swallow, while the
 * slots that need a model return quietly.
 */
#include "dazezov/UICallbacks.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/MergePropertyCmd.h"
#include "commands/MoveLayerCmd.h"
#include "commands/PropertyEditing.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/CommonModelCmd.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/NearlyEqual.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/gl/QvContextTurns.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMetaType>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace kesp::ui::common::PluginHost {

namespace {

/// The DataType field of the key frame's temporal parts.
constexpr int KeyFrameIncomingPoint = 4002;
constexpr int KeyFrameOutgoingPoint = 4003;
constexpr int KeyFrameTemporalType = 4004;
constexpr int PluginUIEntryType = 2800;
constexpr int PluginUIStateField = 6000;
/// Static values of properties with these render options ask for a new frame at once.
constexpr int RenderOnStaticCommit = 3;

// All texts are looked up in the "QObject" translation context. Qt returns the source text when
// that context has no translation for it.
QString Translated(const std::string& text) { return QCoreApplication::translate("QObject", text.c_str()); }

/// The model that serves the services, or an error when it is gone.
std::shared_ptr<TimelineModel> ModelOf(const PluginServicesPtr& services)
{
    // The caller gets a shared pointer and so keeps the model alive for the whole request, even if
    // the services lose it meanwhile.
    std::shared_ptr<TimelineModel> model = services ? services->Model() : nullptr;
    if (!model)
        throw std::runtime_error("Plugin services are not available.");
    return model;
}

std::shared_ptr<TimelineModel> Resolve(ledra::AbstractPluginInstance& instance)
{
    return ModelOf(GetPluginServices(instance));
}

// Kind and object belong together: a command given this object must be given this kind too. Both
// keep their empty defaults until FindPropertyObject has found both rows.
struct PropertyObject {
    int type = TypeNone;
    boost::any object;
};

/// The object that holds the property's row, or nothing when the index has no row for it.
bool FindPropertyObject(const TimelineModel& model, const qvtl::QvID& instanceID, const std::string& name,
                        PropertyObject& found)
{
    // Two steps lead to the object: the key gives the property's row, and that row's owner
    // identifier gives the object's row. The model is then asked with the object row's own
    // identifier and kind, so the caller need not know the kind beforehand.
    const PropertyIndex& index = model.Rows();
    const auto row = index.FindByKey(TreeItem::MakePropertyKey(instanceID, name));
    if (!row)
        return false;
    const auto objectRow = index.FindByID(row->OwnerID());
    if (!objectRow)
        return false;
    found.type = objectRow->Kind();
    found.object = model.Object(objectRow->ID(), objectRow->Kind());
    return true;
}

// Callers pass a newly allocated command and do not touch or delete it afterwards.
void PushOn(const std::shared_ptr<TimelineModel>& model, AbstractCommand* command)
{
    CommonModel::Push(model, command);
}

// Runs one layer or asset edit: every error leaves the project as it was.
template <typename Edit>
void Guarded(const Edit& edit)
{
    // Only exceptions derived from std::exception stop here. The layer calls resolve the model
    // inside the edit, so missing services end as quietly as a failed command does.
    try {
        edit();
    } catch (const std::exception&) {
    }
}

} // namespace

UICallbacks::UICallbacks()
    : QObject(nullptr)
{
    // A queued emission stores copies of its arguments, which Qt can do only for types registered
    // with its meta-type system. Without these lines, calls from other threads would not be
    // delivered. A new argument type in a signal needs its own registration.
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    qRegisterMetaType<ledra::AbstractPlugin::PluginType>("ledra::AbstractPlugin::PluginType");
    qRegisterMetaType<PluginServicesPtr>("PluginServicesPtr");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<ledra::TimeMs>("ledra::TimeMs");
    qRegisterMetaType<ledra::PropertyValue>("ledra::PropertyValue");
    qRegisterMetaType<std::function<void(bool)>>("std::function<void(bool)>");

    // These connections use Qt's automatic mode: the slot runs at once when emitted from this
    // object's thread, and later through that thread's event loop when emitted from another. Code
    // in the slots may therefore count on the object's thread, but a caller elsewhere may not
    // count on the work being done on return.
    connect(this, &UICallbacks::CallbackSetPropertyIsVisible, this, &UICallbacks::OnSetPropertyIsVisible);
    connect(this, &UICallbacks::CallbackNotifyPropertyChanged, this, &UICallbacks::OnNotifyPropertyChanged);
    connect(this, &UICallbacks::CallbackSetDefaultPropertyValue, this, &UICallbacks::OnSetDefaultPropertyValue);
    connect(this, &UICallbacks::CallbackCommitPropertyValue, this, &UICallbacks::OnCommitPropertyValue);
    // The emitting thread waits until the slot has returned. Emitting this signal from the
    // object's own thread would deadlock, which is why InitializePlugin tests the thread first.
    connect(this, &UICallbacks::CallbackInitializePlugin, this, &UICallbacks::OnInitializePlugin,
            Qt::BlockingQueuedConnection);
    connect(this, &UICallbacks::CallbackUpdateDazezovDisplays, this, &UICallbacks::OnUpdateDazezovDisplays);
}

UICallbacks::~UICallbacks() = default;

void UICallbacks::SetUpdateDazezovDisplaysCallback(std::function<void(bool)> callback)
{
    m_updateDazezovDisplaysCallback = std::move(callback);
}

void UICallbacks::RefreshDocumentEffectLists(const std::weak_ptr<KespDocument>& document,
                                             bool hasFinishedLoadingDazezov)
{
    // The document may close before the refresh arrives. Locking once keeps it alive until the
    // signal has been emitted.
    const std::shared_ptr<KespDocument> alive = document.lock();
    if (!alive)
        return;
    // The new menu is in place before the panels hear of the change.
    alive->CreateEffectTreeMenu();
    if (const std::shared_ptr<KespSignals>& hub = alive->Signals())
        emit hub->PluginListChanged(hasFinishedLoadingDazezov);
}

void UICallbacks::AttachServices(ledra::AbstractPluginInstance& instance)
{
    // A new services object is made for each call, so two instances attached here do not share
    // one.
    instance.SetHostServices(std::make_shared<UIServices>());
}

// Reads the visible bit straight from the row in the calling thread. An unknown property raises
// boost::bad_any_cast instead of giving false, so callers can tell "hidden" from "not there" but
// must be ready for the exception.
bool UICallbacks::PropertyFlag(ledra::AbstractPluginInstance& instance, const char* name)
{
    const auto model = Resolve(instance);
    const auto row = model->Rows().FindByKey(TreeItem::MakePropertyKey(instance.ID(), name));
    if (!row)
        throw boost::bad_any_cast();
    return (row->State() & TreeItem::StateVisible) != 0;
}

void UICallbacks::SetPropertyIsVisible(ledra::AbstractPluginInstance& instance, const char* name, bool isVisible)
{
    // The services travel with the signal because the slot receives no instance, only its
    // identifier. The name is copied into a string, since the caller's characters may be gone by
    // the time a queued slot runs. For the same reason PropertyFlag may still give the old value
    // right after this call on another thread.
    const PluginServicesPtr services = GetPluginServices(instance);
    emit CallbackSetPropertyIsVisible(instance.ID(), services, std::string(name), isVisible);
}

void UICallbacks::SetPropertyUIState(ledra::AbstractPluginInstance& instance, const char* name, int32_t state)
{
    const PluginServicesPtr services = GetPluginServices(instance);
    const auto model = ModelOf(services);
    // The entry is updated before the message goes out, so a listener that reads message.object
    // sees the new state. Unlike the visibility change, this happens in the calling thread, and a
    // missing model throws.
    const std::shared_ptr<PropertyUIState> entry = services->UIState(instance.ID(), name);
    entry->state = state;
    FieldChangeMsg message;
    message.broadcast = true;
    message.type = PluginUIEntryType;
    message.id = instance.ID();
    message.object = entry;
    message.field = PluginUIStateField;
    message.marker = 1;
    model->Notify(message);
}

void UICallbacks::NotifyPropertyChanged(ledra::AbstractPluginInstance& instance, const char* name)
{
    const PluginServicesPtr services = GetPluginServices(instance);
    const auto plugin = instance.Plugin();
    // An instance without a plugin sends -1 as its type instead of failing here. The slot needs
    // the type to work out under which kind to ask the model for the object.
    const auto type = plugin ? plugin->Type() : ledra::AbstractPlugin::PluginType(-1);
    emit CallbackNotifyPropertyChanged(instance.ID(), type, services, std::string(name));
}

void UICallbacks::BeginTransaction(ledra::AbstractPluginInstance& instance, const char* text)
{
    const auto model = Resolve(instance);
    CommandProcessor* processor = CommonModelCmd::ProcessorOf(model);
    // No transaction is opened for a model without a command processor or without an undo stack.
    // The text is read as UTF-8.
    if (processor && processor->UndoStack())
        processor->BeginTransaction(QString::fromUtf8(text));
}

void UICallbacks::EndTransaction(ledra::AbstractPluginInstance& instance)
{
    const auto model = Resolve(instance);
    if (CommandProcessor* processor = CommonModelCmd::ProcessorOf(model))
        processor->EndTransaction();
}

void UICallbacks::CommitPropertyValue(ledra::AbstractPluginInstance& instance, const qvtl::QvID& instanceID,
                                      const char* name, ledra::TimeMs time, const ledra::PropertyValue& value,
                                      bool forceKeyframe, bool useMergePropertyCmd)
{
    // The instance supplies only the services. The value goes to the object named by instanceID,
    // which may differ from the instance's own identifier.
    const PluginServicesPtr services = GetPluginServices(instance);
    emit CallbackCommitPropertyValue(instanceID, services, std::string(name), time, value, forceKeyframe,
                                     useMergePropertyCmd);
}

void UICallbacks::SetDefaultPropertyValue(ledra::AbstractPluginInstance& instance, const qvtl::QvID& instanceID,
                                          const char* name, const ledra::PropertyValue& value)
{
    const PluginServicesPtr services = GetPluginServices(instance);
    emit CallbackSetDefaultPropertyValue(instanceID, services, std::string(name), value);
}

void UICallbacks::SetKeyFrameTemporalType(ledra::AbstractPluginInstance& instance, const char* name, ledra::TimeMs time,
                                          ledra::KeyFrame::KeyFrameTemporalType type)
{
    const auto properties = instance.Properties();
    // IsStatic is tested before the key frame list is asked for, so a property without animation
    // ends here. A time that holds no key frame is ignored without an error.
    if (!properties || properties->IsStatic(name) || !properties->KeyFrames(name).Exists(time))
        return;
    const auto model = Resolve(instance);
    const ledra::KeyFrameList& list = properties->KeyFrames(name);
    const ledra::KeyFramePtr keyFrame = list.At(time);
    // This test comes before the transaction, so a list that cannot interpolate over time does not
    // open one with nothing in it.
    if (!list.CanTemporallyInterpolate())
        return;
    // The transaction spans up to three commands: the type, the incoming point and the outgoing
    // point. If the type already matches and only the incoming point differs, a single command is
    // pushed.
    CommandTransaction transaction(model, Translated("Set Keyframe Temporal Type"));
    if (type != keyFrame->TemporalType())
        PushOn(model,
               new SetFieldCmd(model, TypeKeyFrame, keyFrame, KeyFrameTemporalType, type, boost::any(), nullptr));
    // The default points are worked out for the requested type, which is passed in rather than
    // read from the key frame. They can differ from the current ones even when the type itself
    // stays the same, so they are compared in every case.
    const auto points = ledra::KeyFrameHelper::CalculateDefaultTemporalControlPoints(keyFrame->Time(), type, list);
    // Coordinates are compared with a tolerance, so rounding noise alone does not push a command.
    // A difference in either x or y is enough.
    const auto differs = [](const ledra::KeyFrame::TemporalControlPoint& a,
                            const ledra::KeyFrame::TemporalControlPoint& b) {
        return !NearlyEqual(a.x, b.x) || !NearlyEqual(a.y, b.y);
    };
    if (differs(keyFrame->TemporalIncomingControlPoint(), points.first)) {
        PushOn(
            model,
            new SetFieldCmd(model, TypeKeyFrame, keyFrame, KeyFrameIncomingPoint, points.first, boost::any(), nullptr));
        keyFrame->SetTemporalIncomingInfluence(ledra::KeyFrame::DefaultTemporalIncomingInfluence(type));
    }
    if (differs(keyFrame->TemporalOutgoingControlPoint(), points.second)) {
        PushOn(model,
               new SetFieldCmd(model, TypeKeyFrame, keyFrame, KeyFrameOutgoingPoint, points.second, boost::any(),
                               nullptr));
        keyFrame->SetTemporalOutgoingInfluence(ledra::KeyFrame::DefaultTemporalOutgoingInfluence(type));
    }
}

void UICallbacks::RemoveKeyFrame(ledra::AbstractPluginInstance& instance, const char* name, ledra::TimeMs time)
{
    const auto properties = instance.Properties();
    if (!properties || properties->IsStatic(name) || !properties->KeyFrames(name).Exists(time))
        return;
    const auto model = Resolve(instance);
    const ledra::KeyFramePtr keyFrame = properties->KeyFrames(name).At(time);
    // A key frame the model has not seen has no row to name its object: nothing to undo then.
    const auto row = model->FindKeyFrameEntry(keyFrame);
    if (!row)
        return;
    // The command needs the object's kind as well as the object. Both are reached from the key
    // frame's row through its owner, where RemoveKeyFrames starts from the property's key instead.
    const auto objectRow = model->Rows().FindByID(row->OwnerID());
    if (!objectRow)
        return;
    const boost::any object = model->Object(objectRow->ID(), objectRow->Kind());
    PushOn(model, new RemoveKeyFrameCmd(model, objectRow->Kind(), object, name, keyFrame, nullptr, true));
}

void UICallbacks::RemoveKeyFrames(ledra::AbstractPluginInstance& instance, const char* name)
{
    const auto model = Resolve(instance);
    CommandTransaction transaction(model, Translated("Remove Keyframe(s)"));
    PropertyObject owner;
    if (!FindPropertyObject(*model, instance.ID(), name, owner))
        return;
    const auto properties = instance.Properties();
    const ledra::KeyFrameList& list = properties->KeyFrames(name);
    // Key frames are named by identifier here rather than by time, and each is fetched just before
    // its own removal command is made. An empty list pushes nothing.
    for (const qvtl::QvID& id : list.Identifiers())
        PushOn(model, new RemoveKeyFrameCmd(model, owner.type, owner.object, name, list.GetByID(id), nullptr, true));
}

void UICallbacks::CopyKeyFrames(ledra::AbstractPluginInstance& instance, const char* source, ledra::TimeMs sourceTime,
                                const char* target, ledra::TimeMs targetTime)
{
    const auto properties = instance.Properties();
    // A missing source is an error for the caller, whereas RemoveKeyFrame quietly ignores the same
    // conditions. Both tests come before the transaction, so a failed copy opens none.
    if (properties->IsStatic(source))
        throw std::runtime_error("source property is not animated");
    if (!properties->KeyFrames(source).Exists(sourceTime))
        throw std::runtime_error("source keyframe does not exist");
    const ledra::KeyFramePtr keyFrame = properties->KeyFrames(source).At(sourceTime);
    const auto model = Resolve(instance);
    CommandTransaction transaction(model, Translated("Copy Keyframe(s)"));
    PropertyObject owner;
    if (!FindPropertyObject(*model, instance.ID(), target, owner))
        return;
    const ledra::KeyFrameList& targetList = properties->KeyFrames(target);
    // The target time must be free before the copy goes in. With a key frame already at 500 and a
    // target time of 500, the old one is removed first and the copy inserted second, both within
    // the same transaction. With nothing at 500 only the insertion is pushed.
    if (targetList.Exists(targetTime))
        PushOn(
            model,
            new RemoveKeyFrameCmd(model, owner.type, owner.object, target, targetList.At(targetTime), nullptr, true));
    PushOn(model,
           new InsertKeyFrameCmd(model, owner.type, owner.object, target,
                                 ledra::KeyFrame::Copy(targetTime, keyFrame, 0), nullptr, true));
}

void UICallbacks::RenderControls(ledra::AbstractPluginInstance& instance)
{
    // A call from any other thread is dropped, not queued, so a plugin that works in the
    // background gets no redraw from it.
    if (QThread::currentThread() != thread())
        return;
    const auto model = Resolve(instance);
    if (const auto document = model->Document())
        emit document->Signals()->RenderControls();
}

// Builds a menu from entries separated by '|', with '/' marking submenus and '-' a separator, and
// returns the position of the chosen entry. Separators take a position but submenu titles do not:
// for "A|-|B/C" the results are 0 for A and 2 for C. Null text counts as an empty list.
int UICallbacks::ShowPopupMenu(const char* entries)
{
    QMenu menu;
    std::vector<QAction*> items;
    // Holds the submenu path of the previous entry, outermost first, so that neighbours with the
    // same prefix share their menus.
    std::vector<std::pair<std::string, QMenu*>> chain;
    for (const std::string& entry : SplitNonEmpty(entries ? entries : "", '|')) {
        const std::vector<std::string> parts = SplitNonEmpty(entry, '/');
        // An entry of separators alone names nothing: it is skipped like an empty one.
        if (parts.empty())
            continue;
        QMenu* current = &menu;
        // A top-level entry ends the current path. In "X/a|b|X/c" the second X therefore becomes a
        // new submenu below b, while in "X/a|X/c" both entries land in one X.
        if (parts.size() == 1)
            chain.clear();
        for (std::size_t level = 0; level + 1 < parts.size(); ++level) {
            // The known path is followed as long as its names agree. For "A/B/x|A/C/y" the second
            // entry reuses A, then finds B where it needs C.
            if (level < chain.size() && chain[level].first == parts[level]) {
                current = chain[level].second;
                continue;
            }
            // Everything from the first differing level down is forgotten before the new submenu
            // is added. In the example above B is dropped and C is created under A, so a deeper
            // name left from the old path cannot be matched by mistake.
            chain.resize(level);
            current = current->addMenu(Translated(parts[level]));
            chain.emplace_back(parts[level], current);
        }
        if (parts.back() == "-")
            items.push_back(current->addSeparator());
        else
            items.push_back(current->addAction(Translated(parts.back())));
    }
    // The call blocks until the menu closes and gives null when it is dismissed, which becomes -1.
    // The actions belong to the local menu, so the position must be found before it goes out of
    // scope.
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == chosen)
            return static_cast<int>(i);
    }
    return -1;
}

void UICallbacks::AddAsset(ledra::AbstractPluginInstance& instance, std::shared_ptr<void>,
                           std::shared_ptr<ledra::AbstractAsset> asset)
{
    Guarded([&] { AssetUtilities::RegisterAsset(Resolve(instance), nullptr, asset, 0, 1); });
}

void UICallbacks::InsertLayer(ledra::AbstractPluginInstance& instance,
                              std::shared_ptr<ledra::CompositionAsset> composition,
                              std::shared_ptr<ledra::AbstractLayer> layer)
{
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model, new InsertLayerCmd(model, layer, composition, 0));
    });
}

void UICallbacks::RemoveLayer(ledra::AbstractPluginInstance& instance,
                              std::shared_ptr<ledra::CompositionAsset> composition,
                              std::shared_ptr<ledra::AbstractLayer> layer)
{
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model, new RemoveLayerCmd(model, layer, composition, {}, nullptr));
    });
}

void UICallbacks::SetLayerStartFrame(ledra::AbstractPluginInstance& instance,
                                     std::shared_ptr<ledra::AbstractLayer> layer, int32_t frame)
{
    // An unchanged frame returns before a command is made, so repeating the same value leaves no
    // step behind. The other layer field setters follow the same rule.
    if (!layer || layer->StartFrame() == frame)
        return;
    Guarded([&] {
        const auto model = Resolve(instance);
        // The field command is addressed by the layer's own data type, which depends on the kind
        // of layer. The int casts fix the type of both stored numbers, which matters because
        // boost::any gives a value back only under its exact type.
        PushOn(model,
               new SetFieldCmd(model, DataUtilities::LayerDataType(layer->Type()), layer, FieldLayerStart, int(frame),
                               int(layer->StartFrame()), nullptr));
    });
}

void UICallbacks::SetLayerEndFrame(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                                   int32_t frame)
{
    if (!layer || layer->EndFrame() == frame)
        return;
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model,
               new SetFieldCmd(model, DataUtilities::LayerDataType(layer->Type()), layer, FieldLayerEnd, int(frame),
                               int(layer->EndFrame()), nullptr));
    });
}

void UICallbacks::SetLayerDimensions(ledra::AbstractPluginInstance& instance,
                                     std::shared_ptr<ledra::AbstractLayer> layer, int32_t dimensionType)
{
    // The dimension type arrives as a plain number and is cast to the enumeration unchanged, so
    // the caller must pass one of its values.
    if (!layer || static_cast<int32_t>(layer->Dimensions()) == dimensionType)
        return;
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model,
               new SetLayerDimensionsCmd(model, layer, static_cast<ledra::LayerDimensions>(dimensionType), nullptr));
    });
}

void UICallbacks::SetLayerParent(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                                 std::shared_ptr<ledra::AbstractLayer> parent)
{
    // No comparison with the present parent is made here, and a null parent is handed to the
    // command as it is.
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model, new SetParentLayerCmd(model, layer, parent, nullptr));
    });
}

void UICallbacks::SetLayerVisible(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                                  bool visible)
{
    if (!layer || layer->IsVisible() == visible)
        return;
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model,
               new SetFieldCmd(model, DataUtilities::LayerDataType(layer->Type()), layer, FieldLayerVisibility, visible,
                               layer->IsVisible(), nullptr));
    });
}

void UICallbacks::SetLayerName(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                               std::wstring name)
{
    if (!layer || layer->Name() == name)
        return;
    Guarded([&] {
        const auto model = Resolve(instance);
        PushOn(model,
               new SetFieldCmd(model, DataUtilities::LayerDataType(layer->Type()), layer, FieldLayerName, name,
                               boost::any(), nullptr));
    });
}

void UICallbacks::MoveLayer(ledra::AbstractPluginInstance& instance,
                            std::shared_ptr<ledra::CompositionAsset> composition,
                            std::shared_ptr<ledra::AbstractLayer> layer, int32_t index)
{
    Guarded([&] {
        const auto model = Resolve(instance);
        // The composition is tested first because the target below is counted from its layers.
        // With four layers, index -1 becomes 3. An empty composition gives 0, since size() - 1
        // would wrap round to a huge unsigned number. A zero or positive index is passed on
        // without an upper limit.
        if (!composition)
            return;
        // A negative index means the last place, counted without the moved layer.
        const uint64_t target = index < 0 ? (composition->Layers().empty() ? 0 : composition->Layers().size() - 1)
                                          : static_cast<uint64_t>(index);
        PushOn(model, new MoveLayerCmd(model, layer, composition, target));
    });
}

void UICallbacks::SetPlayhead(ledra::AbstractPluginInstance& instance, int32_t frame)
{
    Guarded([&] {
        const auto model = Resolve(instance);
        // Audio scrubbing is switched off for this one move and restored by the destructor below.
        // If it was already off, the preference is not written at all.
        const bool playAudio = KespUserPref::PlayAudioDuringScrub();
        if (playAudio)
            KespUserPref::SetPlayAudioDuringScrub(false);
        // The preference comes back also when the move fails.
        struct Restore {
            bool on;
            ~Restore()
            {
                if (on)
                    KespUserPref::SetPlayAudioDuringScrub(true);
            }
        } restore{playAudio};
        model->SetPlayheadFrame(frame, false);
    });
}

void UICallbacks::CallLater(const std::shared_ptr<ledra::AbstractPluginInstance>& instance, int32_t delay)
{
    Guarded([&] {
        // The timer holds weak pointers, so a pending call does not keep a removed instance alive.
        // When the instance is gone by then, the timer does nothing.
        const std::weak_ptr<ledra::AbstractPluginInstance> weakInstance = instance;
        const std::weak_ptr<ledra::AbstractPlugin> weakPlugin = instance ? instance->Plugin() : nullptr;
        QTimer::singleShot(delay, [weakInstance, weakPlugin] {
            if (const auto alive = weakInstance.lock()) {
                // Guarded has long returned when the timer fires, so the callback needs its own
                // handler to keep exceptions out of the event loop.
                try {
                    alive->OnTimer();
                } catch (const std::exception&) {
                }
            }
        });
    });
}

void UICallbacks::InitializePlugin(std::shared_ptr<ledra::AbstractPlugin> plugin)
{
    // On this object's own thread the call returns without initializing anything, because the
    // blocking signal would wait for itself.
    if (QThread::currentThread() == thread())
        return;
    // The call blocks until the GUI thread has run it, which may need a turn to draw.
    qvtl::gl::QvContextTurns::Pause pause;
    // The pause above must last until this emission returns, as the calling thread stands still
    // for all of that time.
    emit CallbackInitializePlugin(plugin);
}

void UICallbacks::UpdateDazezovDisplays(bool hasFinishedLoadingDazezov)
{
    // The callback travels as an argument. A queued call keeps its own copy, so setting another
    // callback later does not change calls already waiting.
    emit CallbackUpdateDazezovDisplays(m_updateDazezovDisplaysCallback, hasFinishedLoadingDazezov);
}

void UICallbacks::OnSetPropertyIsVisible(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                         const std::string& propertyName, bool isVisible)
{
    // The slots that work on the model catch their own errors, because Qt does not support
    // exceptions passing through its event loop.
    try {
        const auto model = pluginServices ? pluginServices->Model() : nullptr;
        if (!model)
            return;
        const PropertyIndex& index = model->Rows();
        const auto row = index.FindByKey(TreeItem::MakePropertyKey(pluginInstanceID, propertyName));
        if (!row)
            return;
        const auto objectRow = index.FindByID(row->OwnerID());
        // A row already in the wanted state ends the work, and its ancestors are then not examined
        // either.
        if (row->IsVisible() == isVisible)
            return;
        // The row changes before its ancestors are examined, since each of them is judged by the
        // current state of its children. Hiding the last shown row of a group hides the group, and
        // that in turn may hide the object row above it.
        row->SetVisible(isVisible, model);
        // A group or object row stays shown exactly while one of its children is.
        for (auto ancestor = row->Parent(); ancestor && ancestor->RowKindOf() != TreeItem::RowRoot;
             ancestor = ancestor->Parent()) {
            bool visible = false;
            for (const auto& child : ancestor->Children())
                visible = visible || (child && child->IsVisible());
            if (ancestor->IsVisible() != visible)
                ancestor->SetVisible(visible, model);
            // The walk ends after the object's own row, so rows above that object are left alone.
            // If the owner row was not found, the walk runs on until the root, which is never
            // changed.
            if (ancestor == objectRow)
                break;
        }
    } catch (const std::exception&) {
    }
}

void UICallbacks::OnNotifyPropertyChanged(const qvtl::QvID& pluginInstanceID,
                                          ledra::AbstractPlugin::PluginType pluginType,
                                          const PluginServicesPtr& pluginServices, const std::string& propertyName)
{
    try {
        const auto model = pluginServices ? pluginServices->Model() : nullptr;
        if (!model)
            return;
        const DataType type = DataUtilities::PluginDataType(pluginType);
        const boost::any object = model->Object(pluginInstanceID, type);
        // The cast serves only as a check: it throws when the object is empty or not an effect
        // instance, and the handler below then drops the notification before a message is built.
        boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object);
        PropertyChangeMsg message;
        message.broadcast = true;
        message.type = type;
        message.id = DataUtilities::ObjectID(type, object);
        message.object = object;
        message.property = propertyName;
        message.marker = 1;
        model->Notify(message);
    } catch (...) {
    }
}

void UICallbacks::OnSetDefaultPropertyValue(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                            const std::string& propertyName, const ledra::PropertyValue& value)
{
    try {
        const auto model = pluginServices ? pluginServices->Model() : nullptr;
        if (!model)
            return;
        const auto objectRow = model->Rows().FindByID(pluginInstanceID);
        if (!objectRow)
            return;
        const boost::any object = model->Object(pluginInstanceID, objectRow->Kind());
        // The default is written straight to the property manager, with no command pushed. An
        // object without a property manager is left untouched.
        if (const auto properties = DataUtilities::PropertyManager(objectRow->Kind(), object))
            properties->SetDefaultValue(propertyName, value);
    } catch (const std::exception&) {
    }
}

// Chooses the edit from the property's state. A static property gets a new static value, unless a
// key frame is forced and the property can animate. In that case, or when it is already animated,
// the value goes into a key frame at the given time.
void UICallbacks::OnCommitPropertyValue(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                        const std::string& propertyName, int time, const ledra::PropertyValue& value,
                                        bool forceKeyframe, bool useMergePropertyCmd)
{
    try {
        const auto model = pluginServices ? pluginServices->Model() : nullptr;
        if (!model)
            return;
        const PropertyIndex& index = model->Rows();
        const auto objectRow = index.FindByID(pluginInstanceID);
        if (!objectRow)
            return;
        const auto row = index.FindByKey(TreeItem::MakePropertyKey(pluginInstanceID, propertyName));
        if (!row)
            return;
        const int type = objectRow->Kind();
        const boost::any object = model->Object(pluginInstanceID, type);
        // A merge request is settled before the static and key frame tests, so forceKeyframe and
        // the row's no-undo flag have no effect on it.
        if (useMergePropertyCmd) {
            PushOn(model, new MergePropertyCmd(model, type, object, propertyName, row->Label(), time, value));
            return;
        }
        const auto properties = DataUtilities::PropertyManager(type, object);
        if (!properties)
            return;
        if (properties->IsStatic(propertyName) && !(forceKeyframe && properties->CanAnimate(propertyName))) {
            // Rows marked ItemNoUndo are written directly instead of through a command. This
            // branch also asks for a new frame itself, and does so only after the value has been
            // stored.
            if (row->ItemFlags() & TreeItem::ItemNoUndo) {
                PropertyEditing::SetStaticValueAndNotify(type, object, propertyName, value, model.get());
                if (properties->RenderOptionsFlags(propertyName) == RenderOnStaticCommit) {
                    if (const auto document = model->Document())
                        emit document->Signals()->RequestRender();
                }
            } else {
                PushOn(model,
                       new SetPropertyCmd(model, type, object, propertyName, row->Label(), value, nullptr, false));
            }
            return;
        }
        const ledra::KeyFrameList& list = properties->KeyFrames(propertyName);
        // With key frames at 0 and 1000, a commit at 1000 changes the value of the existing one,
        // while a commit at 500 inserts another with the list's default temporal type. A forced
        // key frame on a static property takes this path too.
        if (list.Exists(time)) {
            const ledra::KeyFramePtr keyFrame = list.At(time);
            PushOn(model,
                   new SetKeyFrameDataCmd(model, nullptr, type, object, propertyName, keyFrame->ID(),
                                          SetKeyFrameDataCmd::FieldValue, value, keyFrame->Value()));
        } else {
            PushOn(model,
                   new InsertKeyFrameCmd(model, type, object, propertyName,
                                         ledra::KeyFrame::Create(time, value, list.DefaultTemporalType()), nullptr,
                                         true));
        }
    } catch (const std::exception&) {
    }
}

// Runs on this object's thread while the thread that called InitializePlugin waits, so a slow
// initialization holds up both.
void UICallbacks::OnInitializePlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    if (plugin)
        plugin->Initialize(false);
}

void UICallbacks::OnUpdateDazezovDisplays(const std::function<void(bool)>& callback, bool hasFinishedLoadingDazezov)
{
    // Calling an empty std::function would throw, so an unset callback is skipped.
    if (callback)
        callback(hasFinishedLoadingDazezov);
}

} // namespace kesp::ui::common::PluginHost
