/*
 * Builds a menu that exports the current timeline and picks the default export preset. The export
 * commands are process-wide actions shared by the menu instances, while the preset submenu belongs
 * to one menu and is rebuilt from its preset manager's signals. ModelChanged must run first: it
 * records the document the shared actions work on, creates them if needed and fills the menu. A
 * triggered command looks the timeline up again through ExportableTimeline, the same test that
 * sets the enabled state, then creates a task. OnMessage repeats that test when the timeline kind,
 * a clip or a layer changes.
 */
#include "exportpanel/ExportTimelineMenu.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportFrameAction.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>

#include <boost/any.hpp>

namespace kesp::ui::exporter {

namespace {

// Both keys are read from the metadata stored under the project's own ID. The kind entry is
// compared with the two Kind values below; the ID entry names the current timeline.
constexpr int KeyTimelineKind = 11000;
constexpr int KeyTimelineID = 11001;
constexpr int KindSequence = 1200;
constexpr int KindComposition = 1404;

/// The six export actions every menu shows, made once, and the document they export from.
struct SharedActions {
    // Guarded pointers, because qApp owns the actions: they turn null when the actions are
    // destroyed instead of dangling in this static object.
    QPointer<QAction> toFile;
    QPointer<ExportFrameAction> frame;
    QPointer<QAction> nowInOut;
    QPointer<QAction> nowContents;
    QPointer<QAction> queueInOut;
    QPointer<QAction> queueContents;
    // Weak, so these process-wide actions don't keep a closed document alive. ModelChanged
    // overwrites it, so a command exports from the document most recently given to any of the
    // menus, not necessarily the menu that was clicked.
    std::weak_ptr<common::KespDocument> document;
};

SharedActions& Shared()
{
    static SharedActions actions;
    return actions;
}

// The context string must match the one in the QT_TRANSLATE_NOOP calls below, or the marked texts
// would not be found in the translation.
QString Text(const char* text) { return QCoreApplication::translate("ExportTimelineMenu", text); }

/// Whether the current timeline has something to export: the editing sequence when it holds
/// clips, or a composite shot with layers; `source` (when given) receives it. With a non-null
/// `changedTimeline`, also false unless that is the current one.
bool ExportableTimeline(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID& changedTimeline,
                        ExportTaskManager::TaskSource* source)
{
    if (!project)
        return false;
    const ledra::ProjectMetadata& metadata = project->Metadata();
    // Both entries must exist before either is read; a project that lacks one has nothing to
    // export.
    if (!metadata.HasIntegerValue(project->ID(), KeyTimelineKind)
        || !metadata.HasQvIDValue(project->ID(), KeyTimelineID))
        return false;
    const qvtl::QvID current = metadata.QvIDValue(project->ID(), KeyTimelineID);
    // A null `changedTimeline` switches this comparison off, so the callers that pass null ask
    // about whatever timeline is current.
    if (!changedTimeline.IsNull() && changedTimeline != current)
        return false;
    if (current.IsNull())
        return false;
    const int kind = metadata.IntegerValue(project->ID(), KeyTimelineKind);
    if (kind == KindSequence) {
        // The sequence comes straight from the project; the current ID is not used to look it up,
        // unlike the composite shot below.
        const auto sequence = project->Sequence();
        if (!sequence || sequence->IsEmpty())
            return false;
        // `source` is written just before returning true, so on a false result the caller's value
        // is untouched.
        if (source)
            *source = ExportTaskManager::SequenceSource{sequence, nullptr};
        return true;
    }
    if (kind != KindComposition)
        return false;
    // The cast gives null both when no asset has this ID and when the asset is of another kind, so
    // one test covers the two cases.
    auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(current));
    if (!shot || shot->Layers().empty())
        return false;
    if (source)
        *source = ExportTaskManager::CompositionSource{shot, nullptr};
    return true;
}

void UpdateActionsEnabled(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID& changedTimeline)
{
    const bool enabled = ExportableTimeline(project, changedTimeline, nullptr);
    const SharedActions& shared = Shared();
    // The frame action is left out: it is not started through ExportCurrentTimeline and receives
    // the model itself in ModelChanged. The pointers are null until a menu has created the
    // actions, hence the test in the loop.
    for (QAction* action : {shared.toFile.data(), shared.nowInOut.data(), shared.nowContents.data(),
                            shared.queueInOut.data(), shared.queueContents.data()}) {
        if (action)
            action->setEnabled(enabled);
    }
}

// The common end of the export commands: `area` is 1 for In-to-Out and 0 for Contents or To File,
// and `startNow` separates Export Now from Add to Queue. An empty `outputPath` means that the user
// was not asked for one.
void ExportCurrentTimeline(int area, bool startNow, const QString& outputPath)
{
    const auto document = Shared().document.lock();
    if (!document)
        return;
    const auto& manager = document->ExportTaskManager();
    ExportTaskManager::TaskSource source;
    // The timeline is tested again at the moment of the command, so the enabled state is not
    // relied on, and this call also fills `source`.
    if (!manager || !ExportableTimeline(document->Project(), qvtl::QvID::Null(), &source))
        return;
    const ExportTaskPtr task = manager->CreateTask(source, area, nullptr, outputPath);
    if (!task)
        return;
    // The export panel is brought up for queued tasks too, and before an immediate start.
    if (const auto& hub = document->SignalSlotController()) {
        emit hub->SignalOpenPanelFromType(common::PanelTypeExport);
        emit hub->SignalSetPanelActive(common::PanelTypeExport);
    }
    if (startNow)
        manager->StartTaskNow(task);
}

void ExportToFile()
{
    const auto document = Shared().document.lock();
    // Each step passes null on, so a missing document, manager or default preset all end at the
    // one test below, before any dialog opens.
    const auto presets = document ? document->ExportPresetManager() : nullptr;
    const ExportPresetPtr preset = presets ? presets->DefaultPreset() : nullptr;
    if (!preset)
        return;
    const QString desktop = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    const QString start = common::FileUtilities::TemporarySavePath(QStringLiteral("ExportToFileDirectory"),
                                                                   QStringLiteral("RecentFolders"), desktop);
    QWidget* parent = QApplication::activeWindow();
    // A preset without a file extension asks for a folder, the others for a file name with the
    // preset's filter. Both dialogs return an empty string on cancel.
    const QString path = preset->FileExtension().isEmpty()
        ? QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::DontResolveSymlinks)
        : QFileDialog::getSaveFileName(parent, QString(), start, preset->FileFilter(), nullptr,
                                       QFileDialog::DontResolveSymlinks);
    if (path.isEmpty())
        return;
    // Stored after the cancel test, so a cancelled dialog leaves the remembered folder alone. For
    // a chosen file "/clips/a.mov" the value is "/clips". SetValue takes the group first and the
    // key second, the reverse of TemporarySavePath above.
    common::KespUserPref::SetValue(QStringLiteral("RecentFolders"), QStringLiteral("ExportToFileDirectory"),
                                   QFileInfo(path).absoluteDir().absolutePath());
    ExportCurrentTimeline(0, true, path);
}

QAction* MakeShared(const char* text, void (*handler)(), common::ShortcutsController* shortcuts, quint32 command,
                    const qvtl::QvID& context)
{
    // Owned by qApp rather than by a menu, because QMenu::clear() deletes actions that the menu
    // owns, and the other menus still show this one.
    auto* action = new QAction(Text(text), qApp);
    QObject::connect(action, &QAction::triggered, qApp, [handler] { handler(); });
    if (shortcuts)
        shortcuts->RegisterAction(command, action, context);
    return action;
}

} // namespace

ExportTimelineMenu::ExportTimelineMenu(QWidget* parent)
    : QMenu(parent)
{
}

ExportTimelineMenu::~ExportTimelineMenu() = default;

void ExportTimelineMenu::ModelChanged(const std::shared_ptr<common::CommonModel>&,
                                      const std::shared_ptr<common::CommonModel>& newModel)
{
    // The shared actions survive this, as the menu does not own them; they are added again below.
    clear();
    // Without this, a second call with the same manager would connect the slots twice and rebuild
    // the preset list twice per signal.
    if (const auto previous = m_presetManager.lock())
        disconnect(previous.get(), nullptr, this, nullptr);
    m_presetManager.reset();
    if (!newModel)
        return;
    const auto document = newModel->Document();
    if (!document)
        return;
    m_presetManager = document->ExportPresetManager();
    SharedActions& shared = Shared();
    shared.document = document;

    auto* now = new QMenu(Text("Export Now"), this);
    auto* queue = new QMenu(Text("Add to Queue"), this);
    // One pointer stands for the whole set, since the six actions are made together and have the
    // same owner. The shortcuts are therefore registered once, with the `m_context` of the menu
    // that got here first.
    if (!shared.toFile) {
        common::ShortcutsController* shortcuts = document->ShortcutsController().get();
        // QT_TRANSLATE_NOOP only marks the text for extraction and returns it unchanged;
        // MakeShared does the translation.
        shared.toFile =
            MakeShared(QT_TRANSLATE_NOOP("ExportTimelineMenu", "To File..."), &ExportToFile, shortcuts, 100, m_context);
        auto* frame = new ExportFrameAction(nullptr);
        frame->setParent(qApp);
        frame->setText(Text("Frame..."));
        if (shortcuts)
            shortcuts->RegisterAction(105, frame, m_context);
        shared.frame = frame;
        // A lambda without captures converts to the plain function pointer that MakeShared takes,
        // so area and start mode are fixed inside it.
        shared.nowInOut = MakeShared(
            QT_TRANSLATE_NOOP("ExportTimelineMenu", "In-to-Out Area"), [] { ExportCurrentTimeline(1, true, {}); },
            shortcuts, 101, m_context);
        shared.nowContents = MakeShared(
            QT_TRANSLATE_NOOP("ExportTimelineMenu", "Contents"), [] { ExportCurrentTimeline(0, true, {}); }, shortcuts,
            102, m_context);
        shared.queueInOut = MakeShared(
            QT_TRANSLATE_NOOP("ExportTimelineMenu", "In-to-Out Area"), [] { ExportCurrentTimeline(1, false, {}); },
            shortcuts, 103, m_context);
        shared.queueContents = MakeShared(
            QT_TRANSLATE_NOOP("ExportTimelineMenu", "Contents"), [] { ExportCurrentTimeline(0, false, {}); }, shortcuts,
            104, m_context);
    }
    addAction(shared.toFile);
    // Done on each model change, not just at creation, since the shared frame action would
    // otherwise stay with the model of an earlier call.
    if (shared.frame)
        shared.frame->SetModel(newModel);
    addAction(shared.frame);
    addSeparator();
    now->addAction(shared.nowInOut);
    now->addAction(shared.nowContents);
    addMenu(now);
    queue->addAction(shared.queueInOut);
    queue->addAction(shared.queueContents);
    addMenu(queue);
    addSeparator();
    m_presetMenu = addMenu(Text("Default Preset"));
    // Needs `m_presetMenu` and `m_presetManager` to be set already; with no menu it returns, and
    // with no manager it shows "None".
    PopulatePresetMenu();

    if (const auto presets = m_presetManager.lock()) {
        connect(presets.get(), &ExportPresetManager::PresetsWereReloaded, this,
                &ExportTimelineMenu::PopulatePresetMenu);
        connect(presets.get(), &ExportPresetManager::PresetWasAdded, this, &ExportTimelineMenu::PopulatePresetMenu);
        connect(presets.get(), &ExportPresetManager::PresetWasEdited, this, &ExportTimelineMenu::PopulatePresetMenu);
        connect(presets.get(), &ExportPresetManager::PresetWasRemoved, this, &ExportTimelineMenu::PopulatePresetMenu);
        // A new default just moves the check mark. Rebuilding here would delete the group while it
        // may still be delivering the click that set the default.
        connect(presets.get(), &ExportPresetManager::DefaultPresetWasSet, this,
                &ExportTimelineMenu::CheckDefaultPreset);
    }
    // Last, because the shared actions must exist before their enabled state can be set.
    UpdateActionsEnabled(document->Project(), qvtl::QvID::Null());
}

void ExportTimelineMenu::PopulatePresetMenu()
{
    if (!m_presetMenu)
        return;
    // The map is emptied before the group is deleted, since its keys refer to actions that the
    // group owns and destroys.
    m_presets.clear();
    delete m_presetGroup;
    m_presetGroup = new QActionGroup(m_presetMenu);
    m_presetGroup->setExclusive(true);
    const auto manager = m_presetManager.lock();
    const std::vector<ExportPresetPtr> presets = manager ? manager->Presets() : std::vector<ExportPresetPtr>();
    if (presets.empty()) {
        // The "None" entry belongs to the menu, not to the group, so deleting the group does not
        // remove it; clearing the menu here and at the end does.
        m_presetMenu->clear();
        m_presetMenu->addAction(Text("None"));
        return;
    }
    const ExportPresetPtr defaultPreset = manager->DefaultPreset();
    bool separated = false;
    for (const ExportPresetPtr& preset : presets) {
        // One separator goes before the first user-created preset. With built-in A and B followed
        // by user presets C and D, the menu reads A, B, separator, C, D. The order is the
        // manager's; nothing is sorted here.
        if (preset->IsUserCreated() && !separated) {
            auto* separator = new QAction(m_presetGroup);
            separator->setSeparator(true);
            m_presetGroup->addAction(separator);
            separated = true;
        }
        QString text = preset->DisplayName();
        // A single ampersand in a menu text marks a mnemonic and is not displayed, so "Cut & Mix"
        // must be passed as "Cut && Mix".
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = m_presetGroup->addAction(text);
        entry->setCheckable(true);
        QFont font;
        font.setItalic(preset->IsUserCreated());
        entry->setFont(font);
        m_presets[entry] = preset;
        entry->setChecked(defaultPreset && defaultPreset == preset);
    }
    // Connected on every rebuild because the group is new each time; the earlier connection ended
    // with the earlier group.
    connect(m_presetGroup, &QActionGroup::triggered, this, &ExportTimelineMenu::OnPresetTriggered);
    m_presetMenu->clear();
    m_presetMenu->addActions(m_presetGroup->actions());
}

void ExportTimelineMenu::OnPresetTriggered(QAction* action)
{
    const auto manager = m_presetManager.lock();
    if (!manager)
        return;
    const auto found = m_presets.find(action);
    if (found == m_presets.end())
        return;
    // The map holds presets weakly, so an entry whose preset has since been destroyed does
    // nothing.
    if (const ExportPresetPtr preset = found->second.lock())
        manager->SetDefaultPreset(preset);
}

void ExportTimelineMenu::CheckDefaultPreset(const ExportPresetPtr& preset)
{
    if (!preset)
        return;
    // The exclusive group unchecks the previous entry by itself. A preset that is not listed
    // leaves the check mark where it was. setChecked() does not emit triggered(), so this cannot
    // loop back into OnPresetTriggered.
    for (const auto& [action, entry] : m_presets) {
        if (action && entry.lock() == preset)
            action->setChecked(true);
    }
}

void ExportTimelineMenu::OnMessage(const common::Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    const std::shared_ptr<ledra::Project>& project = model->Project();
    // Of the field changes, just the timeline kind matters here; the null ID makes the test judge
    // the current timeline, whichever it is.
    if (message.Type() == common::MsgFieldChange) {
        if (static_cast<const common::FieldChangeMsg&>(message).field == KeyTimelineKind)
            UpdateActionsEnabled(project, qvtl::QvID::Null());
        return;
    }
    int type = 0;
    // Points into the message, so it is valid only during this call. The casts below rely on
    // Type() to tell the message's real class.
    const boost::any* object = nullptr;
    if (message.Type() == common::MsgInsert) {
        type = static_cast<const common::InsertMsg&>(message).type;
        object = &static_cast<const common::InsertMsg&>(message).object;
    } else if (message.Type() == common::MsgRemove) {
        type = static_cast<const common::RemoveMsg&>(message).type;
        object = &static_cast<const common::RemoveMsg&>(message).object;
    } else {
        return;
    }
    // Decides which pointer type is expected in the object: 1204 is read as a sequence object,
    // 1503 as a layer, and 1508 is ignored.
    const bool clip = type == 1203 || type == 1204;
    const bool layer = type >= 1500 && type <= 1507;
    if (!clip && !layer)
        return;
    // A message whose object is not of the kind it announces is the sender's fault; it must
    // not end the program.
    try {
        // any_cast needs the exact stored type: a shared_ptr to a derived class would throw just
        // as an unrelated object would. Senders must store the base-class pointer.
        const qvtl::QvID timeline = clip
            ? boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(*object)->ParentSequenceID()
            : boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(*object)->ParentCompositionID();
        UpdateActionsEnabled(project, timeline);
    } catch (const boost::bad_any_cast&) {
        // One warning per run, so a sender that repeats the mistake does not flood the log. The
        // actions keep their enabled state in this case.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("The export menu ignored a change message whose object is not of its announced kind.");
        }
    }
}

} // namespace kesp::ui::exporter
