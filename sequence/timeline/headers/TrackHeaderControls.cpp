#include "sequence/timeline/headers/TrackHeaderControls.h"

#include "commands/LockTracksCmd.h"
#include "commands/SetFieldCmd.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "sequence/SequenceModel.h"

#include <QDebug>
#include <QInputDialog>
#include <QStyle>
#include <QToolButton>

#include <set>

namespace kesp::ui::sequence::TrackHeaderControls {

QToolButton* MakeSwitch(QWidget* parent, const char* objectName, const char* style, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("special-style", QString::fromLatin1(style));
    button->setProperty("icon-only", true);
    button->setProperty("flip-icon", true);
    return button;
}

void SetSelected(QWidget* widget, bool selected)
{
    if (!widget)
        return;
    widget->setProperty("selected", selected);
    widget->style()->polish(widget);
}

std::optional<QString> AskTrackName(const QString& title, const QString& label, const QString& current)
{
    QInputDialog dialog(nullptr, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = dialog.textValue();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

void PushTrackField(const std::shared_ptr<SequenceModel>& model, int kind,
                    const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int field, bool value)
{
    common::CommonModel::Push(
        model,
        new common::SetFieldCmd(model, kind, boost::any(track), field, boost::any(value), boost::any(), nullptr));
}

void PushTrackName(const std::shared_ptr<SequenceModel>& model, int kind,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, const QString& name)
{
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, kind, boost::any(track), 2050,
                                                      boost::any(name.toStdWString()), boost::any(), nullptr));
}

void PushTrackLock(const std::shared_ptr<SequenceModel>& model,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, bool lock)
{
    common::CommonModel::Push(model, new common::LockTracksCmd(model, {track}, lock));
}

void Guarded(const char* where, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("%s: %s", where, error.what());
    }
}

} // namespace kesp::ui::sequence::TrackHeaderControls
