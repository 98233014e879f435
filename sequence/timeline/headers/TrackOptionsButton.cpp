/*
 * Builds a tool button whose menu holds three exclusive groups of checkable entries, each entry
 * carrying its setting's integer code as action data. A pick travels from the group's triggered
 * signal to Choose, which checks the code, writes it to the sequence and then notifies the model.
 * In the other direction OnMessage takes a field change, reads the current value back from the
 * sequence and has Check tick the matching entry. Without a model, or with a model that has no
 * sequence, both directions do nothing.
 */
#include "sequence/timeline/headers/TrackOptionsButton.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceModel.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include <initializer_list>
#include <utility>

namespace kesp::ui::sequence {

namespace {

// The texts arrive as untranslated literals, marked with QT_TRANSLATE_NOOP by the caller, and are
// translated here, so both places must use the same context name. `owner` owns the group and the
// group owns the actions; the menu only displays them.
QActionGroup* MakeGroup(QObject* owner, QMenu* menu, std::initializer_list<std::pair<const char*, int>> entries)
{
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (const auto& [text, value] : entries) {
        // An action constructed with a group as its parent joins that group by itself, which is
        // what makes the entries mutually exclusive.
        auto* action = new QAction(QCoreApplication::translate("TrackOptionsButton", text), group);
        action->setCheckable(true);
        action->setData(value);
        menu->addAction(action);
    }
    return group;
}

/// Whether `value` is one of the group's entries.
bool InGroup(const QActionGroup* group, int value)
{
    for (QAction* action : group->actions()) {
        bool converted = false;
        // toInt returns 0 for data that is not a number, so without the `converted` test such an
        // entry would match a value of 0.
        if (action->data().toInt(&converted) == value && converted)
            return true;
    }
    return false;
}

} // namespace

TrackOptionsButton::TrackOptionsButton(QWidget* parent)
    : QToolButton(parent)
{
    // Video and audio share this table, and the mode menu reuses the same numbers: 1001 is
    // "Medium" in a size group but "Start/End" in the mode group. A code therefore has a meaning
    // only together with its field.
    const std::initializer_list<std::pair<const char*, int>> sizes = {
        {QT_TRANSLATE_NOOP("TrackOptionsButton", "Small"), 1000},
        {QT_TRANSLATE_NOOP("TrackOptionsButton", "Medium"), 1001},
        {QT_TRANSLATE_NOOP("TrackOptionsButton", "Large"), 1002},
        {QT_TRANSLATE_NOOP("TrackOptionsButton", "Extra Large"), 1003}};
    m_videoMenu = new QMenu(QCoreApplication::translate("TrackOptionsButton", "Video Size"), this);
    m_videoSizes = MakeGroup(this, m_videoMenu, sizes);
    m_audioMenu = new QMenu(QCoreApplication::translate("TrackOptionsButton", "Audio Size"), this);
    m_audioSizes = MakeGroup(this, m_audioMenu, sizes);
    m_modeMenu = new QMenu(QCoreApplication::translate("TrackOptionsButton", "Preview Mode"), this);
    m_modes = MakeGroup(this, m_modeMenu,
                        {{QT_TRANSLATE_NOOP("TrackOptionsButton", "None"), 1000},
                         {QT_TRANSLATE_NOOP("TrackOptionsButton", "Start/End"), 1001},
                         {QT_TRANSLATE_NOOP("TrackOptionsButton", "Full"), 1002}});
    auto* top = new QMenu(this);
    top->addMenu(m_videoMenu);
    top->addMenu(m_audioMenu);
    top->addMenu(m_modeMenu);
    // setMenu does not take ownership; the menu is freed with the button because the button is its
    // parent.
    setMenu(top);
    setPopupMode(QToolButton::InstantPopup);

    // triggered is emitted for a user's pick but not for setChecked, so the ticks that Check sets
    // do not come back here as new choices.
    connect(m_videoSizes, &QActionGroup::triggered, this,
            [this](QAction* a) { Choose(common::FieldSequenceVideoTrackPreviewSize, a); });
    connect(m_audioSizes, &QActionGroup::triggered, this,
            [this](QAction* a) { Choose(common::FieldSequenceAudioTrackPreviewSize, a); });
    connect(m_modes, &QActionGroup::triggered, this,
            [this](QAction* a) { Choose(common::FieldSequenceTrackPreviewMode, a); });
}

// Clears the model while the menu members still exist and OnMessage still resolves to this class;
// in a base destructor neither would hold.
TrackOptionsButton::~TrackOptionsButton() { SetModel(nullptr); }

void TrackOptionsButton::Choose(int field, QAction* action)
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || !action)
        return;
    bool converted = false;
    const int value = action->data().toInt(&converted);
    // Every field other than the two sizes counts as the preview mode, here and in the setter
    // chain below, so a further setting needs a branch in both. Example: 1003 is accepted for
    // either size, but refused for the mode, whose entries end at 1002.
    QActionGroup* group = field == common::FieldSequenceVideoTrackPreviewSize ? m_videoSizes
        : field == common::FieldSequenceAudioTrackPreviewSize                 ? m_audioSizes
                                                                              : m_modes;
    // A value outside the table would make every later row layout fail: it is not stored.
    if (!converted || !group || !InGroup(group, value))
        return;
    // Lives until the function returns and so covers both the setter and the Notify call.
    common::CommonModel::Observer::BlockGuard block(this);
    if (field == common::FieldSequenceVideoTrackPreviewSize)
        sequence->SetSequenceVideoTrackPreviewSize(value);
    else if (field == common::FieldSequenceAudioTrackPreviewSize)
        sequence->SetSequenceAudioTrackPreviewSize(value);
    else
        sequence->SetSequenceTrackPreviewMode(value);
    // Built and sent after the setter has run, because an observer may read the value from the
    // sequence, as OnMessage does, and must find the new one.
    common::FieldChangeMsg message;
    message.type = common::TypeSequence;
    message.id = sequence->ID();
    message.object = sequence;
    message.field = field;
    message.marker = 1;
    message.broadcast = true;
    model->Notify(message);
}

// The group is exclusive, so checking one entry unchecks the previous one. If no entry matches,
// the old check mark stays.
void TrackOptionsButton::Check(QActionGroup* group, int value)
{
    if (!group)
        return;
    for (QAction* action : group->actions()) {
        bool converted = false;
        if (action->data().toInt(&converted) == value && converted) {
            action->setChecked(true);
            return;
        }
    }
}

void TrackOptionsButton::OnMessage(const common::Message& message)
{
    if (message.Type() != common::MsgFieldChange)
        return;
    common::CommonModel::Observer::BlockGuard block(this);
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    // The cast is valid only because of the type test at the top. Just the field number is used
    // from the message; the value comes from the sequence.
    switch (static_cast<const common::FieldChangeMsg&>(message).field) {
    case common::FieldSequenceTrackPreviewMode: Check(m_modes, sequence->SequenceTrackPreviewMode()); break;
    case common::FieldSequenceVideoTrackPreviewSize:
        Check(m_videoSizes, sequence->SequenceVideoTrackPreviewSize());
        break;
    case common::FieldSequenceAudioTrackPreviewSize:
        Check(m_audioSizes, sequence->SequenceAudioTrackPreviewSize());
        break;
    default: break;
    }
}

} // namespace kesp::ui::sequence
