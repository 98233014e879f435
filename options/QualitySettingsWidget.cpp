/*
 * Edits the render switches of the quality profiles in a tree and tells the renderer's listeners
 * when a profile in use has changed. Reload reads the profiles into a map by id and builds the
 * tree, whose items carry the same id as owner. The delegate's getter and setter use that id to
 * find the profile and the item's key to find the switch, so edits change the map alone. Commit
 * stores the map and compares the paused and playback profiles with copies taken when the page was
 * opened.
 */
#include "options/QualitySettingsWidget.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/EditorDescriptors.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeItemDelegate.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QVBoxLayout>

#include <unordered_map>

namespace kesp::ui::common {

namespace {

// Sets the order of the groups in the tree and of the writes in Commit, and names the settings
// groups that RestoreDefaults removes.
const char* const kProfileKeys[] = {"fastest", "quick", "draft", "final"};

// One row per switch, in the stored order.
const struct {
    const char* label;
    const char* key;
    // A pointer to member lets this one table drive the tree rows, the getter, the setter and the
    // comparison.
    bool RenderProfile::*value;
} kSwitches[] = {
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "2D Dazezov"), "profile-2d-effects-rendering",
     &RenderProfile::twoDDazezov},
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "Lights"), "profile-lights", &RenderProfile::lights},
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "Shadows"), "profile-shadows", &RenderProfile::shadows},
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "Reflections"), "profile-reflections", &RenderProfile::reflections},
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "Motion Blur"), "profile-motion-blur", &RenderProfile::motionBlur},
    {QT_TRANSLATE_NOOP("QualitySettingsWidget", "Depth of Field"), "profile-depth-of-field",
     &RenderProfile::depthOfField},
};

constexpr int kGroupKind = 1000;
constexpr int kGroupFlags = 4099;
constexpr int kSwitchFlags = 3;

QString Tr(const char* text) { return QCoreApplication::translate("QualitySettingsWidget", text); }

// Compares just the switches of the table; a different id, name or key does not count as a change.
bool SameSwitches(const RenderProfile& a, const RenderProfile& b)
{
    for (const auto& row : kSwitches)
        if (a.*row.value != b.*row.value)
            return false;
    return true;
}

} // namespace

struct QualitySettingsWidget::Private {
    std::weak_ptr<KespSignals> signalHub;
    // This copy and the playback one are not refreshed by Reload, so a Commit after
    // RestoreDefaults still compares with the state at opening.
    RenderProfile paused;
    RenderProfile playback;
    // The edited copies. Pointers handed out by ProfileOf point into this map and become invalid
    // when Reload clears it.
    std::unordered_map<qvtl::QvID, RenderProfile, qvtl::QvID::Hash> profiles;
    PropertyTree* tree = nullptr;
    QPointer<PropertyTreeItemModel> model;
    std::shared_ptr<TreeItem> root;

    void SetupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("QualitySettingsWidget"));
        page->resize(805, 358);
        page->setProperty("fill-background", QStringLiteral("panel"));
        auto* layout = new QVBoxLayout(page);
        auto* label =
            new QLabel(Tr("Select render options for playback and paused quality profiles used in the Viewer."), page);
        label->setObjectName(QStringLiteral("label"));
        label->setProperty("special-style", QStringLiteral("property-label"));
        layout->addWidget(label);
        tree = new PropertyTree(page);
        tree->setObjectName(QStringLiteral("treeView"));
        tree->setRootIsDecorated(true);
        tree->setHeaderHidden(true);
        tree->setProperty("special-style", QString());
        layout->addWidget(tree);
    }

    // Works for a group and for its switch rows alike, since both carry the profile's id. The
    // result is null for a missing item or an owner that is not in the map.
    RenderProfile* ProfileOf(const std::shared_ptr<TreeItem>& item)
    {
        if (!item)
            return nullptr;
        const auto found = profiles.find(item->OwnerID());
        return found == profiles.end() ? nullptr : &found->second;
    }
};

QualitySettingsWidget::QualitySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    if (document)
        d->signalHub = document->Signals();
    d->paused = KespUserPref::QualityProfile(ProfileTypePaused);
    d->playback = KespUserPref::QualityProfile(ProfileTypePlayback);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);

    d->root = TreeItem::CreateRoot();
    d->model = new PropertyTreeItemModel(this);
    d->model->SetRootItem(d->root);
    d->tree->SetSourceModel(d->model);
    d->tree->SetOptions(PropertyTree::OptionPersistentEditors);
    d->tree->setUniformRowHeights(false);
    d->tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    d->tree->header()->setResizeContentsPrecision(-1);

    const auto getter = [this](const std::shared_ptr<TreeItem>& item, const std::string& key) -> boost::any {
        const RenderProfile* profile = d->ProfileOf(item);
        for (const auto& row : kSwitches)
            if (profile && key == row.key)
                return profile->*row.value;
        // An item without a profile, or a key outside the table, reads as switched on.
        return true;
    };
    const auto setter = [this](const std::shared_ptr<TreeItem>& item, const boost::any& value, const std::string& key) {
        RenderProfile* profile = d->ProfileOf(item);
        // The pointer form of any_cast gives null instead of throwing when the value is not a
        // bool, and the edit is then ignored.
        const bool* on = boost::any_cast<bool>(&value);
        for (const auto& row : kSwitches)
            if (profile && on && key == row.key)
                profile->*row.value = *on;
    };
    // Installed before Reload, so that the row editors opened there come from this delegate and
    // read the profiles through the getter.
    auto* delegate = new PropertyTreeItemDelegate(d->tree, this, getter, setter, 50);
    d->tree->setItemDelegate(delegate);
    Reload();
}

QualitySettingsWidget::~QualitySettingsWidget() = default;

void QualitySettingsWidget::Reload()
{
    // The items and the map are emptied together, because the items find their profiles by id in
    // that map.
    d->root->RemoveAllChildren();
    d->profiles.clear();
    for (const char* key : kProfileKeys) {
        const RenderProfile profile = KespUserPref::RenderProfileSettings(QString::fromLatin1(key));
        d->profiles[profile.id] = profile;
        const std::shared_ptr<TreeItem> group = TreeItem::CreateGroupItem(profile.name, kGroupKind, kGroupFlags);
        group->SetOwnerID(profile.id);
        for (const auto& row : kSwitches)
            group->AppendChild(
                TreeItem::CreatePropertyItem(profile.id, Tr(row.label), row.key, kivo::BooleanEditor{}, kSwitchFlags));
        d->root->AppendChild(group);
    }
    // The root is handed over again now that its children have been rebuilt. Expanding and opening
    // editors come afterwards, as they concern the new rows.
    d->model->SetRootItem(d->root);
    d->tree->expandAll();
    d->tree->OpenAllRowEditors();
}

void QualitySettingsWidget::Commit()
{
    // The map has no fixed order, so the outer loop over the keys gives the writes a stable one.
    // An entry whose key is not in the list is not written.
    for (const char* key : kProfileKeys)
        for (const auto& entry : d->profiles)
            if (entry.second.key == QLatin1String(key))
                KespUserPref::SetRenderProfileSettings(entry.second);
    // The profiles are stored by now; without a hub just the notifications are left out.
    const std::shared_ptr<KespSignals> hub = d->signalHub.lock();
    if (!hub)
        return;
    // Read again after the writes, so it reflects what was stored. If the paused profile is
    // "draft", turning off shadows in "final" leaves the two sides equal and sends nothing, while
    // doing so in "draft" sends the signal.
    if (!SameSwitches(KespUserPref::QualityProfile(ProfileTypePaused), d->paused))
        emit hub->RenderQualityChanged(ProfileTypePaused);
    if (!SameSwitches(KespUserPref::QualityProfile(ProfileTypePlayback), d->playback))
        emit hub->RenderQualityChanged(ProfileTypePlayback);
}

void QualitySettingsWidget::RestoreDefaults()
{
    QSettings settings;
    // Gives for example "Options/Profiles/draft"; QSettings removes a group together with the keys
    // below it.
    for (const char* key : kProfileKeys)
        settings.remove(QStringLiteral("Options/Profiles/%1").arg(QString::fromLatin1(key)));
    // Flushes the removals to the storage before Reload reads the profiles back.
    settings.sync();
    Reload();
}

} // namespace kesp::ui::common
