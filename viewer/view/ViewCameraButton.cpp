/*
 * Builds the camera menu from a fixed table and keeps the button's look in step with one number,
 * the view type. Menu choices arrive in `OnEntry`, which passes them to `SetViewType` and then
 * announces them; code that mirrors outside state calls `SetViewType` directly, which emits
 * nothing and so cannot loop back.
 */
#include "viewer/view/ViewCameraButton.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStyle>

namespace kesp::ui::viewer {

namespace {

// `text` is the untranslated source string, looked up by `tr` in the constructor; `viewType` is
// cast to `ViewType` there.
struct Entry {
    const char* text;
    int viewType;
};

// A null text is a separator.
const Entry kEntries[] = {
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Active Camera"), 1},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Perspective"), 2},
    {nullptr, 0},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Front"), 3},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Back"), 4},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Left"), 5},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Right"), 6},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Top"), 7},
    {QT_TRANSLATE_NOOP("kesp::ui::viewer::ViewCameraButton", "Bottom"), 8},
    {nullptr, 0},
};

} // namespace

int ViewTypeOfAction(const QAction& action)
{
    // Separators carry no data, so `toInt` fails on them and the result is 0.
    QVariant data = action.data();
    if (data.userType() == qMetaTypeId<ledra::PanelRenderState::ViewType>())
        return static_cast<int>(data.value<ledra::PanelRenderState::ViewType>());
    bool ok = false;
    const int type = data.toInt(&ok);
    return ok ? type : 0;
}

ViewCameraButton::ViewCameraButton(QWidget* parent)
    : QToolButton(parent)
{
    static const int registered = qRegisterMetaType<ledra::PanelRenderState::ViewType>();
    Q_UNUSED(registered);
    setCursor(Qt::ArrowCursor);
    setPopupMode(QToolButton::InstantPopup);
    setProperty("special-style", QStringLiteral("camera-menu"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);

    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    for (const Entry& entry : kEntries) {
        // A QActionGroup parent takes the action in by itself, separators too, so the group's list
        // keeps the table's order for the menu.
        auto* action = new QAction(m_group);
        if (!entry.text) {
            action->setSeparator(true);
            continue;
        }
        action->setText(tr(entry.text));
        action->setCheckable(true);
        action->setData(QVariant::fromValue(static_cast<ledra::PanelRenderState::ViewType>(entry.viewType)));
        if (entry.viewType == 1)
            m_activeCamera = action;
    }
    m_menu = new QMenu(this);
    m_menu->addActions(m_group->actions());
    // Reset stays outside the exclusive group: it cannot take the check mark and does not reach
    // `OnEntry`.
    m_reset = m_menu->addAction(tr("Reset Current View"));
    connect(m_group, &QActionGroup::triggered, this, &ViewCameraButton::OnEntry);
    connect(m_reset, &QAction::triggered, this,
            [this] { emit ResetView(static_cast<ledra::PanelRenderState::ViewType>(m_viewType)); });
    SetViewType(0);
}

void ViewCameraButton::SetViewType(int viewType)
{
    m_viewType = viewType;
    if (viewType != 0) {
        setMenu(m_menu);
        // The button takes its text from the menu's action, so `setTitle` below is what changes
        // the caption.
        setDefaultAction(m_menu->menuAction());
        for (QAction* action : m_group->actions()) {
            if (action->isSeparator() || ViewTypeOfAction(*action) != viewType)
                continue;
            action->setChecked(true);
            m_menu->setTitle(tr("%1").arg(action->text()));
            break;
        }
    } else {
        setMenu(nullptr);
        setDefaultAction(nullptr);
        setText(tr("2D"));
    }
    setProperty("has-menu", menu() != nullptr);
    // Style sheet rules that test `has-menu` are matched again only when the widget is repolished.
    style()->unpolish(this);
    style()->polish(this);
}

void ViewCameraButton::OnEntry(QAction* action)
{
    if (!action)
        return;
    const int type = ViewTypeOfAction(*action);
    // Choosing the checked entry again still triggers the group; it is dropped here.
    if (type == m_viewType)
        return;
    SetViewType(type);
    emit ViewTypeChanged(static_cast<ledra::PanelRenderState::ViewType>(type));
}

} // namespace kesp::ui::viewer
