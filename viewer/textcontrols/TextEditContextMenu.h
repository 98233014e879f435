#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;

namespace kesp::ledra {
class TextBox;
}

namespace kesp::ui::viewer {

class TimelineProxy;

/// A control's context menu that runs itself: `Show` builds it, runs it at the pointer and
/// performs the chosen entry before it returns.
class AbstractContextMenu : public QObject {
    Q_OBJECT

public:
    ~AbstractContextMenu() override;
    virtual void Show() = 0;
};

/// The context menu of a text box being edited on the canvas: "Cut", "Copy" and "Paste" of the
/// selected text, the conversion between point and paragraph text and, for paragraph text, the
/// box's "Properties". A restricted menu (a template's text shown through an asset clip) offers
/// the clipboard entries only. Every change is one undo step. GUI thread.
class TextEditContextMenu : public AbstractContextMenu {
    Q_OBJECT

public:
    TextEditContextMenu(const std::shared_ptr<TimelineProxy>& proxy, std::shared_ptr<ledra::TextBox> box);
    ~TextEditContextMenu() override;

    void SetRestricted(bool restricted) { m_restricted = restricted; }
    bool IsRestricted() const { return m_restricted; }

    /// The entries as they stand now: "Cut" and "Copy" only with a selection, "Paste" only with
    /// text or text tokens on the clipboard.
    std::unique_ptr<QMenu> BuildMenu() const;
    /// Does what the entry of a menu from `BuildMenu` says; nothing for a disabled entry or
    /// none.
    void Perform(const QAction* chosen);
    void Show() override;

    /// The box switched to the other mode in one undo step "Convert Text Box Mode"; a box whose
    /// four extents are all zero takes those of its laid-out text.
    void ConvertMode();
    /// Applies the size accepted in the properties dialog: one undo step when it differs from
    /// the box's, none otherwise.
    void ApplySize(float width, float height);

private:
    std::weak_ptr<TimelineProxy> m_proxy;
    std::shared_ptr<ledra::TextBox> m_box;
    bool m_restricted = false;
};

} // namespace kesp::ui::viewer
