#pragma once

#include "common/settings/ShortcutCommand.h"

#include <QKeySequence>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The key field of one command on the shortcut page: shows the command's first key, records
/// a new one while the page has it recording (every key press is taken, Escape included) and
/// offers Clear and Reset. Further keys of the command are kept and never shown. A command whose
/// first key is not editable is locked: it shows a lock and is never changed here.
class ShortcutInputWidget : public QWidget {
    Q_OBJECT

public:
    ShortcutInputWidget(const std::shared_ptr<ShortcutCommand>& command, QWidget* parent);
    ~ShortcutInputWidget() override;

    const std::shared_ptr<ShortcutCommand>& Command() const;
    /// What the field shows: the command's first key, or what is being recorded.
    QKeySequence DisplayedSequence() const;
    bool IsLocked() const;
    bool IsRecording() const;
    void SetRecording(bool recording);
    bool HasConflict() const;
    void SetConflict(bool conflict);

    /// Enabled unless locked or at the defaults.
    void UpdateResetButton();
    /// Stops recording: a rejected key gives way to the command's first key again, otherwise the
    /// shown key becomes the command's first key.
    void EndRecording();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void SignalShortcutCleared(kesp::ui::common::ShortcutInputWidget* widget);
    void SignalShortcutReset(kesp::ui::common::ShortcutInputWidget* widget);
    void SignalShortcutEdited(kesp::ui::common::ShortcutInputWidget* widget, QKeySequence shortcut);

public slots:
    void ClearShortcut();
    void ResetShortcut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Show(const QKeySequence& sequence);
    QKeySequence FirstKey() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
