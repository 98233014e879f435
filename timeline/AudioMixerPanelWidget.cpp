/*
 * Draws an audio mixer as a row of strips, with the master strip last, and turns user edits into
 * undo commands. The panel rebuilds its strips when its model changes and then keeps them in step
 * with insert, remove and move messages, after first passing each message to the existing strips.
 * A strip holds its model and track weakly, reads their state in Refresh with widget signals
 * blocked, and writes edits through ModifyMixer. This one-way split keeps a refresh from pushing a
 * command of its own. A new strip needs its model before its track, because SetTrack does the
 * refresh that fills it.
 */
#include "timeline/AudioMixerPanelWidget.h"

#include "commands/MergePropertyCmd.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "inspector/editors/AudioBalanceEditorWidget.h"
#include "inspector/editors/AudioLevelEditorWidget.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/PlaybackEngine.h"
#include "timeline/SequencePlaybackEngine.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kesp::ui::common {

namespace {

// IsStripField lists this value and the next one again as plain numbers, so a change here must be
// made there too, or the buttons stop following changes made elsewhere.
constexpr int FieldMuted = 2001;
constexpr int FieldSolo = 2002;
constexpr int FieldTimelineKind = 11000;
constexpr int KindEditingSequence = 1200;
/// Level in dB and balance from -1 to +1; tracks that carry neither keep a linear gain and a pan.
const char* const LevelKey = "audioLevel";
const char* const BalanceKey = "stereoBalance";
const char* const GainKey = "volume";
const char* const PanKey = "pan";

/// The key of the track's level and whether it is a linear gain rather than decibels.
std::pair<const char*, bool> LevelKeyOf(const ledra::AbstractSequenceTrack& track)
{
    const auto& properties = track.Properties();
    // The gain key is chosen only when the decibel key is absent and the gain is present. A track
    // with both uses decibels, and a track with neither also gets the decibel key, so callers that
    // read must still test HasProperty.
    if (properties && !properties->HasProperty(LevelKey) && properties->HasProperty(GainKey))
        return {GainKey, true};
    return {LevelKey, false};
}

// Follows the same precedence as LevelKeyOf, but the value needs no conversion: whichever key is
// found, the number goes unchanged between the property and the balance editor.
const char* BalanceKeyOf(const ledra::AbstractSequenceTrack& track)
{
    const auto& properties = track.Properties();
    if (properties && !properties->HasProperty(BalanceKey) && properties->HasProperty(PanKey))
        return PanKey;
    return BalanceKey;
}

/// The lowest level the mixer shows, for a gain of 0.
constexpr double MinimumDecibels = -60.0;

// A gain of 1 gives 0 dB and 0.5 gives about -6.02 dB. A gain of 0.0005 would be about -66 dB and
// is raised to -60. Zero and negative gains never reach the logarithm, which has no finite value
// for them.
double GainToDecibels(double gain)
{
    return gain > 0.0 ? std::max(20.0 * std::log10(gain), MinimumDecibels) : MinimumDecibels;
}

// Inverse of GainToDecibels above the floor: -20 dB gives 0.1. At -60 dB or lower the result is
// exactly 0 rather than 0.001, so the bottom of the scale is true silence. A very small gain shown
// as -60 is therefore written back as 0 if the level is applied.
double DecibelsToGain(double decibels) { return decibels <= MinimumDecibels ? 0.0 : std::pow(10.0, decibels / 20.0); }

/// The fields of a track whose change the strip shows.
bool IsStripField(int field)
{
    static const int fields[] = {1203, 1204, 1205, 2001, 2002, 2050, 2052, 5550};
    return std::find(std::begin(fields), std::end(fields), field) != std::end(fields);
}

// The timeline kind is stored in the project's metadata under the project's own ID. A missing
// model, document, project or value counts as "not the current timeline".
bool SequenceIsCurrentTimeline(const std::shared_ptr<CommonModel>& model)
{
    const auto document = model ? model->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    // HasIntegerValue is asked first, so a project without the entry yields false and its value is
    // not read.
    const auto& metadata = project->Metadata();
    return metadata.HasIntegerValue(project->ID(), FieldTimelineKind)
        && metadata.IntegerValue(project->ID(), FieldTimelineKind) == KindEditingSequence;
}

// boost::any_cast matches the exact stored type and does not convert between shared pointers to
// base and derived classes, so both forms are tried. The pointer form of the cast returns null on
// a mismatch instead of throwing. A track of another kind, or an any holding something else, gives
// a null result.
std::shared_ptr<ledra::AudioTrack> TrackOf(const boost::any& object)
{
    if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AudioTrack>>(&object))
        return *track;
    if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&object))
        return std::dynamic_pointer_cast<ledra::AudioTrack>(*track);
    return nullptr;
}

// Property values are variants. A double is narrowed to float, and an alternative that is neither
// float nor double reads as 0.
float FloatOf(const ledra::PropertyValue& value)
{
    if (const float* f = boost::get<float>(&value))
        return *f;
    if (const double* d = boost::get<double>(&value))
        return float(*d);
    return 0.0f;
}

QToolButton* StripButton(QWidget* parent, const char* name, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setText(text);
    button->setToolTip(toolTip);
    // Clicking the button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("stop-playback", false);
    button->setProperty("small-no-padding", true);
    return button;
}

} // namespace

// ---- one strip

AudioMixingTrackWidget::AudioMixingTrackWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioMixingTrackWidget"));
    resize(185, 356);
    setProperty("special-style", QStringLiteral("composition-time"));
    setProperty("stop-playback", false);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(6, 6, 6, 6);

    auto* meters = new QHBoxLayout();
    meters->setObjectName(QStringLiteral("horizontalLayoutMeters"));
    meters->setContentsMargins(0, 0, 0, 6);
    m_level = new AudioLevelEditorWidget(this);
    m_level->setObjectName(QStringLiteral("audioLevelEditor"));
    m_level->setMinimumSize(20, 0);
    meters->addWidget(m_level);
    m_meters = new AudioMetersWidget(this);
    m_meters->setObjectName(QStringLiteral("meters"));
    QSizePolicy meterPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    meterPolicy.setHorizontalStretch(1);
    m_meters->setSizePolicy(meterPolicy);
    m_meters->setMinimumHeight(100);
    m_meters->setFocusPolicy(Qt::NoFocus);
    m_meters->setProperty("stop-playback", false);
    meters->addWidget(m_meters);
    vertical->addLayout(meters);

    auto* balance = new QHBoxLayout();
    balance->setObjectName(QStringLiteral("horizontalLayoutAudioBalance"));
    balance->setSpacing(0);
    balance->setContentsMargins(0, 0, 0, 0);
    m_balance = new AudioBalanceEditorWidget(this);
    m_balance->setObjectName(QStringLiteral("audioBalanceEditor"));
    m_balance->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    balance->addWidget(m_balance);
    balance->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(balance);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayoutButtons"));
    buttons->setSpacing(1);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_mute = StripButton(this, "toolButtonMute", tr("Mute"), tr("Mute Track"));
    m_solo = StripButton(this, "toolButtonSolo", tr("Solo"), tr("Solo Track"));
    buttons->addWidget(m_mute);
    buttons->addWidget(m_solo);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_animation = new QToolButton(this);
    m_animation->setObjectName(QStringLiteral("toolButtonEnableAnimation"));
    m_animation->setCheckable(true);
    m_animation->setChecked(false);
    m_animation->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_animation->setArrowType(Qt::LeftArrow);
    m_animation->setText(tr("Tool Button"));
    m_animation->setToolTip(tr("Enable/Disable Animation"));
    m_animation->setProperty("icon-only", true);
    m_animation->setProperty("special-style", QStringLiteral("mixerTrackEnableAnimation"));
    m_animation->setProperty("flip-icon", true);
    buttons->addWidget(m_animation);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    vertical->addLayout(buttons);

    m_name = new kivo::InLineEdit(QStringLiteral("<Audio 2>"), this);
    m_name->setObjectName(QStringLiteral("lineEditName"));
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setAlignment(Qt::AlignCenter);
    vertical->addWidget(m_name);
    // The button row sets the strip's width: its size hint plus the left and right margins, 6 + 6
    // pixels. It must be computed after the buttons are added, since the hint depends on them.
    setFixedWidth(buttons->sizeHint().width() + vertical->contentsMargins().left()
                  + vertical->contentsMargins().right());

    // Both timers are single shot and are restarted by each further move, so a drag during
    // playback yields one command 100 ms after it pauses. An active timer also means "an edit is
    // pending", which Refresh checks before overwriting the editor.
    m_levelTimer = new QTimer(this);
    m_levelTimer->setSingleShot(true);
    m_levelTimer->setInterval(100);
    m_balanceTimer = new QTimer(this);
    m_balanceTimer->setSingleShot(true);
    m_balanceTimer->setInterval(100);
    connect(m_level, &AudioLevelEditorWidget::ValueChanged, this, [this] {
        if (SequenceIsPlaying())
            m_levelTimer->start();
        else
            ApplyLevel();
    });
    connect(m_balance, &AudioBalanceEditorWidget::ValueChanged, this, [this] {
        if (SequenceIsPlaying())
            m_balanceTimer->start();
        else
            ApplyBalance();
    });
    connect(m_levelTimer, &QTimer::timeout, this, &AudioMixingTrackWidget::ApplyLevel);
    connect(m_balanceTimer, &QTimer::timeout, this, &AudioMixingTrackWidget::ApplyBalance);
    // clicked is used rather than toggled because setChecked does not emit it. Refresh can thus
    // set the button states without sending a command.
    connect(m_mute, &QToolButton::clicked, this, [this](bool checked) { SetField(FieldMuted, checked); });
    connect(m_solo, &QToolButton::clicked, this, [this](bool checked) { SetField(FieldSolo, checked); });
    connect(m_animation, &QToolButton::clicked, this, &AudioMixingTrackWidget::SetAnimated);
}

AudioMixingTrackWidget::~AudioMixingTrackWidget() = default;

// A null model is stored but leaves the widgets as they are. The Refresh here has an effect only
// if a track is already set.
void AudioMixingTrackWidget::SetModel(const std::shared_ptr<TimelineModel>& model)
{
    m_model = model;
    if (!model)
        return;
    m_meters->SetDocument(model->Document());
    Refresh();
}

// The index is the track's position for the meter, and the panel passes -1 for the master. Called
// again on a move with the same track, to give the meter its new position.
void AudioMixingTrackWidget::SetTrack(const std::shared_ptr<ledra::AudioTrack>& track, int index)
{
    m_track = track;
    const bool master = track && track->IsMaster();
    m_meters->SetUseMaster(master);
    m_meters->SetTrackIndex(index);
    m_mute->setVisible(!master);
    m_solo->setVisible(!master);
    m_balance->setVisible(!master);
    Refresh();
}

void AudioMixingTrackWidget::mousePressEvent(QMouseEvent* event)
{
    // The base handler marks the event as ignored, which would pass the press on to the parent
    // widget. The accept must therefore come after it, so that the press ends at the strip.
    QWidget::mousePressEvent(event);
    event->accept();
}

// Field and key frame messages are not compared with this strip's track, so they may refresh a
// strip that did not change; this costs only a re-read. Property messages are filtered by track
// ID.
void AudioMixingTrackWidget::OnMessage(const Message& message)
{
    const auto track = m_track.lock();
    if (const auto* field = dynamic_cast<const FieldChangeMsg*>(&message)) {
        // The meter observes sound only while the editing sequence is the current timeline, so it
        // is registered or unregistered when the timeline kind changes.
        if (field->field == FieldTimelineKind) {
            if (SequenceIsCurrentTimeline(m_model.lock()))
                m_meters->RegisterMeterObserver();
            else
                m_meters->UnregisterMeterObserver();
        } else if (IsStripField(field->field)) {
            Refresh();
        }
    } else if (const auto* property = dynamic_cast<const PropertyChangeMsg*>(&message)) {
        if (track && property->id == track->ID())
            Refresh();
    } else if (dynamic_cast<const KeyFrameMsg*>(&message)) {
        Refresh();
    }
}

// Converts the playhead frame to milliseconds using the model's settings, dropping any fraction.
// Reads and commands both use this time, so an edit lands at the moment whose value the strip
// shows. Without a model the time is 0.
int AudioMixingTrackWidget::PlayheadTime() const
{
    const auto model = m_model.lock();
    if (!model)
        return 0;
    ledra::KespTime time(model->Settings());
    time.SetFrame(model->PlayheadFrame());
    return int(time.Milliseconds());
}

void AudioMixingTrackWidget::Refresh()
{
    const auto model = m_model.lock();
    const auto track = m_track.lock();
    if (!model || !track)
        return;
    const int t = PlayheadTime();
    const auto& properties = track->Properties();
    // The keys are looked up afresh on each refresh, so a track that gains or loses a property is
    // read under the right one next time.
    const auto [levelKey, linear] = LevelKeyOf(*track);
    const char* balanceKey = BalanceKeyOf(*track);
    // While the timer runs, the editor holds a value the user has set but which is not yet in the
    // model. Writing the model's older value here would lose it, because ApplyLevel reads the
    // editor when the timer fires. By then the single-shot timer is inactive, so later refreshes
    // update the editor again.
    if (!m_levelTimer->isActive() && properties && properties->HasProperty(levelKey)) {
        const QSignalBlocker block(m_level);
        const double level = FloatOf(properties->ValueAtTime(levelKey, false, t));
        // The editor works in decibels, so a linear gain is converted: a stored volume of 0.1 is
        // shown as -20.
        m_level->SetValue(linear ? GainToDecibels(level) : level);
    }
    {
        const QSignalBlocker blockMute(m_mute);
        const QSignalBlocker blockSolo(m_solo);
        const QSignalBlocker blockAnimation(m_animation);
        m_mute->setChecked(track->IsMuted());
        m_solo->setChecked(track->IsSolo());
        // Animation counts as on when the level property exists and is not static. A track without
        // the property shows the button unchecked.
        m_animation->setChecked(properties && properties->HasProperty(levelKey) && !properties->IsStatic(levelKey));
    }
    // Same guard as for the level, with its own timer: a pending balance move does not hold back
    // the level, nor the other way round.
    if (!m_balanceTimer->isActive() && properties && properties->HasProperty(balanceKey)) {
        const QSignalBlocker block(m_balance);
        m_balance->SetValue(FloatOf(properties->ValueAtTime(balanceKey, false, t)));
    }
    const QString name = QString::fromStdWString(track->Name());
    {
        const QSignalBlocker block(m_name);
        m_name->setText(name);
    }
    m_name->setToolTip(name);
    setToolTip(name);
    // A locked track keeps its mix.
    setEnabled(!track->IsLocked());
}

// Any other kind of playback engine fails the cast and counts as not playing, so level and balance
// edits are then applied at once.
bool AudioMixingTrackWidget::SequenceIsPlaying() const
{
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto engine =
        document ? std::dynamic_pointer_cast<SequencePlaybackEngine>(document->PlaybackEngine()) : nullptr;
    return engine && engine->IsPlaying();
}

// The choice depends on whether the document has a sequence engine, not on whether it is playing.
// The callers' lambdas refer to their local variables, so the change is valid only until the call
// returns and must not be kept for later.
void AudioMixingTrackWidget::ModifyMixer(const std::function<void()>& change)
{
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (const auto engine =
            document ? std::dynamic_pointer_cast<SequencePlaybackEngine>(document->PlaybackEngine()) : nullptr)
        engine->ModifyMixer(change);
    else
        change(); // no sequence engine: nothing plays, the change is made as when idle
}

// Runs directly from the editor or from the timer. Value and playhead time are both read now, so
// after a delayed move the command uses the playhead at the moment the timer fires, not at the
// moment of the drag. If the model or track has gone in the meantime, nothing is pushed.
void AudioMixingTrackWidget::ApplyLevel()
{
    const auto model = m_model.lock();
    const auto track = m_track.lock();
    if (!model || !track)
        return;
    const int t = PlayheadTime();
    const auto [key, linear] = LevelKeyOf(*track);
    const float value = float(linear ? DecibelsToGain(m_level->Value()) : m_level->Value());
    // key is a structured binding, which C++17 does not allow a lambda to capture by reference
    // implicitly, so it is copied with an init capture.
    ModifyMixer([&, key = key] {
        CommonModel::Push(model,
                          new MergePropertyCmd(model, TypeAudioTrack,
                                               boost::any(std::shared_ptr<ledra::AbstractSequenceTrack>(track)), key,
                                               tr("Level"), t, ledra::PropertyValue(value)));
    });
}

// Works like ApplyLevel but without a unit conversion. The property name is resolved inside the
// change, when the command is built.
void AudioMixingTrackWidget::ApplyBalance()
{
    const auto model = m_model.lock();
    const auto track = m_track.lock();
    if (!model || !track)
        return;
    const int t = PlayheadTime();
    const float value = float(m_balance->Value());
    ModifyMixer([&] {
        CommonModel::Push(model,
                          new MergePropertyCmd(model, TypeAudioTrack,
                                               boost::any(std::shared_ptr<ledra::AbstractSequenceTrack>(track)),
                                               BalanceKeyOf(*track), tr("Balance"), t, ledra::PropertyValue(value)));
    });
}

// Shared by mute and solo, which differ only in the field number. No timer is involved: a click is
// applied at once, even during playback.
void AudioMixingTrackWidget::SetField(int field, bool value)
{
    const auto model = m_model.lock();
    const auto track = m_track.lock();
    if (!model || !track)
        return;
    ModifyMixer([&] {
        CommonModel::Push(model,
                          new SetFieldCmd(model, TypeAudioTrack,
                                          boost::any(std::shared_ptr<ledra::AbstractSequenceTrack>(track)), field,
                                          boost::any(value), boost::any(), nullptr));
    });
}

// Switching on writes the level now shown in the editor as a linear key frame at the playhead.
// Switching off removes the key frames, passing the playhead time along with the ValueAtTime mode.
// Both act on the level only; the balance is not touched.
void AudioMixingTrackWidget::SetAnimated(bool animated)
{
    const auto model = m_model.lock();
    const auto track = m_track.lock();
    if (!model || !track)
        return;
    const int t = PlayheadTime();
    // boost::any remembers the exact type it was given, so the track is upcast explicitly to the
    // abstract track pointer, as in the other commands here.
    const boost::any object{std::shared_ptr<ledra::AbstractSequenceTrack>(track)};
    const auto [key, linear] = LevelKeyOf(*track);
    // The editor shows decibels, so a track with a linear gain needs the value converted back
    // before it is stored: -20 becomes 0.1.
    const float value = float(linear ? DecibelsToGain(m_level->Value()) : m_level->Value());
    ModifyMixer([&, key = key] {
        if (animated) {
            CommonModel::Push(model,
                              new InsertAndMergePropertyCmd(model, TypeAudioTrack, object, key, tr("Level"), t,
                                                            ledra::PropertyValue(value),
                                                            ledra::KeyFrame::TemporalLinear));
        } else {
            auto* command = new RemoveAllKeyFramesCmd(model, nullptr);
            RemoveAllKeyFramesCmd::Build(command, TypeAudioTrack, object, key, RemoveAllKeyFramesCmd::ValueAtTime, t);
            CommonModel::Push(model, command);
        }
    });
}

// ---- the panel

AudioMixerPanelWidget::AudioMixerPanelWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioMixerPanelWidget"));
    resize(400, 300);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("mainLayout"));
    main->setSpacing(6);
    main->setContentsMargins(5, 5, 5, 5);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFrameShadow(QFrame::Plain);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setProperty("stop-playback", false);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contents->setProperty("fill-background", QStringLiteral("panel"));
    // The strips become children of this layout's parent widget inside the scroll area, not of the
    // panel itself. MakeStrip relies on that through parentWidget().
    m_layout = new QHBoxLayout(contents);
    m_layout->setObjectName(QStringLiteral("layout"));
    m_layout->setSpacing(5);
    m_layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(contents);
    main->addWidget(scroll);
}

AudioMixerPanelWidget::~AudioMixerPanelWidget() = default;

void AudioMixerPanelWidget::ModelChanged(const std::shared_ptr<CommonModel>&, const std::shared_ptr<CommonModel>&)
{
    Rebuild();
}

AudioMixingTrackWidget* AudioMixerPanelWidget::MakeStrip(const std::shared_ptr<ledra::AudioTrack>& track, int index)
{
    auto* strip = new AudioMixingTrackWidget(m_layout->parentWidget());
    // If the panel's model is not a TimelineModel the cast gives null, and the strip then stays
    // unfilled because Refresh returns early.
    strip->SetModel(std::dynamic_pointer_cast<TimelineModel>(Model()));
    strip->SetTrack(track, index);
    return strip;
}

// Starts from nothing: the old strips are deleted first, so a model of another kind or a document
// without a sequence leaves the panel empty. The trailing spacer is not a strip and survives in
// the layout.
void AudioMixerPanelWidget::Rebuild()
{
    for (AudioMixingTrackWidget* strip : m_strips) {
        m_layout->removeWidget(strip);
        delete strip;
    }
    m_strips.clear();
    const auto model = Model();
    if (!model || model->ModelKind() != CommonModel::ModelEditingSequence)
        return;
    const auto document = model->Document();
    const auto project = document ? document->Project() : nullptr;
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return;
    const auto& tracks = sequence->AudioTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto* strip = MakeStrip(tracks[i], int(i));
        m_strips.push_back(strip);
        // Inserting at an explicit position, rather than appending, keeps the strips to the left
        // of a spacer left by an earlier rebuild.
        m_layout->insertWidget(int(i), strip);
    }
    // The master is not in the list of audio tracks and gets index -1. It goes in last, at the
    // position equal to the number of tracks.
    auto* master = MakeStrip(sequence->AudioMasterTrack(), -1);
    m_strips.push_back(master);
    m_layout->insertWidget(int(tracks.size()), master);
    // Adds the spacer only once. With 3 tracks and the master the layout holds 4 items on the
    // first rebuild, and 4 < 5 adds it; on a later rebuild the kept spacer makes 5, so no second
    // one is added.
    if (m_layout->count() < int(tracks.size()) + 2)
        m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Positions come from the sequence's track list, not from the order of m_strips, which a move does
// not change. The master and tracks not found in the list keep the index they have.
void AudioMixerPanelWidget::RenumberMeters()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return;
    const auto& tracks = sequence->AudioTracks();
    for (AudioMixingTrackWidget* strip : m_strips) {
        const auto track = strip->Track();
        const auto at = std::find(tracks.begin(), tracks.end(), track);
        if (track && !track->IsMaster() && at != tracks.end())
            strip->Meters()->SetTrackIndex(int(at - tracks.begin()));
    }
}

void AudioMixerPanelWidget::OnMessage(const Message& message)
{
    // Existing strips get the message before the panel changes its own list, so this loop never
    // runs over a list being modified, and a strip made below does not receive the message that
    // created it.
    for (AudioMixingTrackWidget* strip : m_strips)
        strip->OnMessage(message);
    if (const auto* insert = dynamic_cast<const InsertMsg*>(&message)) {
        if (insert->type != TypeAudioTrack)
            return;
        const auto track = TrackOf(insert->object);
        if (!track)
            return;
        auto* strip = MakeStrip(track, int(insert->index));
        // m_strips includes the master at its end after a rebuild. With 2 tracks it has 3 entries,
        // so inserting at index 2 puts the new strip just before the master. An index past the end
        // is limited to the size, which keeps the iterator valid.
        const auto at = std::min<std::size_t>(insert->index, m_strips.size());
        m_strips.insert(m_strips.begin() + std::ptrdiff_t(at), strip);
        m_layout->insertWidget(int(insert->index), strip);
        RenumberMeters();
    } else if (const auto* remove = dynamic_cast<const RemoveMsg*>(&message)) {
        if (remove->type != TypeAudioTrack)
            return;
        const auto track = TrackOf(remove->object);
        const auto at = std::find_if(m_strips.begin(), m_strips.end(), [&](AudioMixingTrackWidget* strip) {
            // A strip matches by track pointer or by ID, so the message works even when its object
            // yields no track. The null test comes first: without it, a null track from the
            // message would equal that of a strip whose track is gone, and the ID call would have
            // no object.
            return strip->Track() && (strip->Track() == track || strip->Track()->ID() == remove->id);
        });
        if (at == m_strips.end())
            return;
        AudioMixingTrackWidget* strip = *at;
        // The strip leaves the list before it is deleted, so RenumberMeters does not meet a
        // dangling pointer.
        m_strips.erase(at);
        m_layout->removeWidget(strip);
        delete strip;
        RenumberMeters();
    } else if (const auto* move = dynamic_cast<const MoveMsg*>(&message)) {
        if (move->type != TypeAudioTrack)
            return;
        const auto track = TrackOf(move->object);
        const auto at = std::find_if(m_strips.begin(), m_strips.end(), [&](AudioMixingTrackWidget* strip) {
            return strip->Track() && (strip->Track() == track || strip->Track()->ID() == move->id);
        });
        if (at == m_strips.end())
            return;
        AudioMixingTrackWidget* strip = *at;
        // The strip is taken out before it is inserted again, so the new index counts positions
        // without it. Moving A to 2 in A, B, C, master first leaves B, C, master, then gives B, C,
        // A, master.
        m_layout->removeWidget(strip);
        strip->SetTrack(strip->Track(), int(move->newIndex));
        m_layout->insertWidget(int(move->newIndex), strip);
        RenumberMeters();
    } else if (const auto* field = dynamic_cast<const FieldChangeMsg*>(&message)) {
        // The panel as a whole is shown or hidden here; its strips stay in place and have already
        // switched their meter observers in the loop above.
        if (field->field == FieldTimelineKind)
            setVisible(SequenceIsCurrentTimeline(Model()));
    }
}

} // namespace kesp::ui::common
