/*
 * Builds two sets of quality and resolution menus, one per profile type, and puts parts of both
 * into the button's drop-down menu. A choice travels in one direction: the triggered action is
 * stored in the preferences, then announced on the document's hub. The button listens to that same
 * hub, so its own choices and those announced by others both end in `Synchronize`, which reads the
 * check marks back from the preferences. The label is taken from the checked playback resolution.
 */
#include "widgets/PlaybackQualityButton.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/RenderQualityProfile.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <array>

namespace kesp::ui::common {
namespace {

const QString kProfilesGroup = QStringLiteral("Options/Profiles");

// One profile type's menus: quality actions "Final", "Draft", "Quick", "Fastest" and
// resolution actions "Antialiased" (3), "Full" (2), "1/2" (1), "1/4" (0).
struct ProfileMenuSet {
    // 0 is playback, 1 is paused. It selects the preference keys and the menu titles, so it must
    // be set before `Build`.
    int profileType = 0;
    // Null until a document is set; until then a choice is stored but not announced.
    QPointer<KespSignals> signalHub;
    QPointer<QMenu> qualityMenu;
    QPointer<QMenu> resolutionMenu;
    QPointer<QActionGroup> qualityGroup;
    QPointer<QActionGroup> resolutionGroup;
    std::array<QPointer<QAction>, 4> quality;
    std::array<QPointer<QAction>, 4> resolution;

    QString QualityKey() const
    {
        return profileType == 0 ? QStringLiteral("PlaybackQualityProfile") : QStringLiteral("PausedQualityProfile");
    }
    QString DownsampleKey() const
    {
        return profileType == 0 ? QStringLiteral("PlaybackDownsampleMode") : QStringLiteral("PausedDownsampleMode");
    }

    // Called once per set, and only when the set is at its final address: the connections below
    // capture `this`. The menus and groups belong to `owner`.
    void Build(QWidget* owner)
    {
        const bool playback = profileType == 0;
        qualityMenu = new QMenu(playback ? PlaybackQualityButton::tr("Playback Quality")
                                         : PlaybackQualityButton::tr("Paused Quality"),
                                owner);
        resolutionMenu = new QMenu(playback ? PlaybackQualityButton::tr("Playback Resolution")
                                            : PlaybackQualityButton::tr("Paused Resolution"),
                                   owner);
        qualityGroup = new QActionGroup(owner);
        qualityGroup->setExclusive(true);
        resolutionGroup = new QActionGroup(owner);
        resolutionGroup->setExclusive(true);
        // This list and `names` below need as many entries as the action arrays, four, because the
        // loops run over the arrays' size.
        const RenderQualityProfile profiles[] = {RenderQualityProfile::Final(), RenderQualityProfile::Draft(),
                                                 RenderQualityProfile::Quick(), RenderQualityProfile::Fastest()};
        for (size_t i = 0; i < quality.size(); ++i) {
            // An action whose parent is an action group joins that group by itself, which makes
            // the four choices exclude one another.
            quality[i] = new QAction(profiles[i].name, qualityGroup);
            quality[i]->setCheckable(true);
            // The key, not the translated or displayed name, is what gets stored and what
            // `Synchronize` compares.
            quality[i]->setData(profiles[i].key);
            qualityMenu->addAction(quality[i]);
        }
        const QString names[] = {PlaybackQualityButton::tr("Antialiased"), PlaybackQualityButton::tr("Full"),
                                 PlaybackQualityButton::tr("1/2"), PlaybackQualityButton::tr("1/4")};
        for (size_t i = 0; i < resolution.size(); ++i) {
            resolution[i] = new QAction(names[i], resolutionGroup);
            resolution[i]->setCheckable(true);
            // Turns the position into the stored mode, best first: "Antialiased" at 0 gives 3,
            // "1/2" at 2 gives 1, "1/4" at 3 gives 0.
            resolution[i]->setData(3 - static_cast<int>(i));
            resolutionMenu->addAction(resolution[i]);
        }
        QObject::connect(qualityGroup, &QActionGroup::triggered, owner, [this](QAction* action) {
            // Stored before it is announced: the button's own handler reads the preferences again
            // and would otherwise bring back the old check mark.
            KespUserPref::SetValue(kProfilesGroup, QualityKey(), action->data().toString());
            if (signalHub)
                emit signalHub->RenderQualityChanged(static_cast<ProfileType>(profileType));
        });
        QObject::connect(resolutionGroup, &QActionGroup::triggered, owner, [this](QAction* action) {
            KespUserPref::SetValue(kProfilesGroup, DownsampleKey(), action->data().toInt());
            if (signalHub)
                emit signalHub->DownsampleResolutionChanged(static_cast<ProfileType>(profileType));
        });
    }

    // Sets the check marks from the preferences. `setChecked` does not raise `triggered`, so
    // nothing is written back or announced and no loop arises with the hub.
    void Synchronize()
    {
        // The stored text as it is: an unknown name checks nothing (the profile reader would
        // fall back to "final").
        const QString key = KespUserPref::Contains(kProfilesGroup, QualityKey())
            ? KespUserPref::Value(kProfilesGroup, QualityKey()).toString()
            : KespUserPref::QualityProfile(profileType).key;
        for (const QPointer<QAction>& action : quality)
            action->setChecked(action->data().toString() == key);
        const int mode = KespUserPref::DownsampleMode(profileType);
        for (const QPointer<QAction>& action : resolution)
            action->setChecked(action->data().toInt() == mode);
    }

    // Null when no resolution is checked.
    QAction* CheckedResolution() const
    {
        for (const QPointer<QAction>& action : resolution) {
            if (action->isChecked())
                return action;
        }
        return nullptr;
    }
};

} // namespace

struct PlaybackQualityButton::Private {
    QPointer<QMenu> menu;
    // Indexed by profile type. The array lives in the heap-allocated `Private`, so the sets keep
    // their addresses.
    ProfileMenuSet sets[2];
    // Kept so that `SetDocument` can drop the links to the previous hub; connections to lambdas
    // cannot be made unique by `Qt::UniqueConnection`.
    QMetaObject::Connection resolutionConnection;
    QMetaObject::Connection qualityConnection;
};

PlaybackQualityButton::PlaybackQualityButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
    for (int type = 0; type < 2; ++type) {
        d->sets[type].profileType = type;
        d->sets[type].Build(this);
    }
    d->menu = new QMenu(this);
    ProfileMenuSet& playback = d->sets[0];
    ProfileMenuSet& paused = d->sets[1];
    // Index 0, "Antialiased", is left out here and is offered only by the menu from
    // `ResolutionMenu(0)`. The other three are the same action objects in both menus, so their
    // check marks always agree.
    d->menu->addAction(playback.resolution[1]);
    d->menu->addAction(playback.resolution[2]);
    d->menu->addAction(playback.resolution[3]);
    d->menu->addSeparator();
    d->menu->addMenu(playback.qualityMenu);
    d->menu->addMenu(paused.resolutionMenu);
    d->menu->addMenu(paused.qualityMenu);

    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setProperty("special-style", QStringLiteral("with-menu"));
    setToolTip(tr("Playback Resolution"));
    setMenu(d->menu);
    // Must come before `UpdateText`, which takes the label from the checked action.
    Synchronize();
    UpdateText();
}

PlaybackQualityButton::~PlaybackQualityButton() = default;

// Any type other than 0 or 1 gives null.
QMenu* PlaybackQualityButton::QualityMenu(int profileType) const
{
    return (profileType == 0 || profileType == 1) ? d->sets[profileType].qualityMenu.data() : nullptr;
}

QMenu* PlaybackQualityButton::ResolutionMenu(int profileType) const
{
    return (profileType == 0 || profileType == 1) ? d->sets[profileType].resolutionMenu.data() : nullptr;
}

void PlaybackQualityButton::Synchronize()
{
    for (ProfileMenuSet& set : d->sets)
        set.Synchronize();
}

void PlaybackQualityButton::UpdateText()
{
    // A stored mode outside 0..3 checks nothing and the text stays as it was.
    if (QAction* checked = d->sets[0].CheckedResolution())
        setText(checked->text());
}

// A null document, or one without a hub, changes nothing: the hub set earlier stays in use.
void PlaybackQualityButton::SetDocument(const std::shared_ptr<KespDocument>& document)
{
    if (!document || !document->Signals())
        return;
    KespSignals* hub = document->Signals().get();
    for (ProfileMenuSet& set : d->sets)
        set.signalHub = hub;
    // Without this, a second call would leave the old hub driving the button too. On the first
    // call the handles are empty and nothing happens.
    disconnect(d->resolutionConnection);
    disconnect(d->qualityConnection);
    // A choice made in this button's menus comes back here as well, which is how its label gets
    // updated. A change of the paused resolution only refreshes check marks.
    d->resolutionConnection = connect(hub, &KespSignals::DownsampleResolutionChanged, this, [this](ProfileType type) {
        Synchronize();
        if (type == ProfileTypePlayback)
            UpdateText();
    });
    // The label shows no quality, so the check marks are enough.
    d->qualityConnection =
        connect(hub, &KespSignals::RenderQualityChanged, this, [this](ProfileType) { Synchronize(); });
}

} // namespace kesp::ui::common
