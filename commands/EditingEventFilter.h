#pragma once

#include <QObject>

namespace kesp::ui::common {

/// Bounds one interactive edit (a drag, a scrub, a held arrow key): open from construction until
/// the application sees a mouse release, a focus loss, a context menu, an application state
/// change or the release of an arrow key that is not an auto-repeat; then closed for good.
/// Installed on the application object while open. GUI thread only.
class EditingEventFilter : public QObject {
    Q_OBJECT

public:
    EditingEventFilter();
    ~EditingEventFilter() override;

    bool IsOpen() const { return m_open; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Close();

    bool m_open = true;
};

} // namespace kesp::ui::common
