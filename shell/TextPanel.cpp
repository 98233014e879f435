/*
 * Hosts the text editor of the current timeline and hands keys typed into the panel on to the
 * viewer. keyPressEvent filters a key, makes the viewer the active panel, leaves a copy of the key
 * on the timeline model and then notifies the model.
 */
#include "shell/TextPanel.h"

#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "shell/CurrentTimeline.h"
#include "shell/ShortcutScope.h"
#include "text/TextPanelWidget.h"

#include <QKeyEvent>

namespace kesp::ui {

namespace {

// Keys that reach the text editing although they type no printable character.
bool IsEditingKey(int key)
{
    return ShortcutScope::IsOneOf(key,
                                  {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backspace, Qt::Key_Insert,
                                   Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right,
                                   Qt::Key_Down});
}

} // namespace

const qvtl::QvID& TextPanel::ViewerID()
{
    static const qvtl::QvID id(FindPanelType(common::PanelTypeViewer)->id);
    return id;
}

TextPanel::TextPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeText, CurrentTimeline::KindsBoth, parent)
{
}

TextPanel::~TextPanel() = default;

QWidget* TextPanel::CreateContent() { return new common::TextPanelWidget(this); }

void TextPanel::keyPressEvent(QKeyEvent* event)
{
    // Every key is taken here; the base handling never runs.
    event->accept();
    auto* content = qobject_cast<common::TextPanelWidget*>(Content());
    const auto timeline = content ? std::dynamic_pointer_cast<common::TimelineModel>(content->Model()) : nullptr;
    if (!timeline || !content->CurrentTextBox())
        return;
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    // A lone Shift, for one, has empty text and is no editing key. The pending key is then
    // overwritten with a None event, so that an earlier key does not stay behind on the model.
    if (!printable && !IsEditingKey(event->key())) {
        timeline->KeyEvent() = QKeyEvent(QEvent::None, 0, Qt::NoModifier, QString());
        return;
    }
    if (const auto windowSystem = Model())
        windowSystem->PostPanelChange(ViewerID(), WindowSystemModel::FieldActivePanel);
    // The key has to be stored before Notify runs, since the message itself carries no key and a
    // receiver can only find it on the model.
    timeline->KeyEvent() =
        QKeyEvent(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(), ushort(event->count()));
    common::FieldChangeMsg replay;
    replay.type = 2206;
    replay.id = ID();
    replay.field = 1800;
    timeline->Notify(replay);
}

} // namespace kesp::ui
