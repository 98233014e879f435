/*
 * Builds a column of tool buttons and binds it to the viewer's shared actions, which hold the real
 * checked state. Switching a tool action on or off, from wherever it happens, lands in
 * OnToolActionToggled, which updates the two mask buttons and then reports the tool that went on;
 * the orbit pair has a second handler of its own. The number stored as an action's data ties
 * everything together, as it picks the icon and is the value sent out as the tool mode. Double
 * clicks take a separate path through an event filter. Nothing is bound until SetActions is
 * called.
 */
#include "viewer/panels/ViewerToolBar.h"
#include "widgets/ThemeIcons.h"

#include "viewer/actions/ViewerActionRecords.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::viewer {

namespace {

// The two orbit tools' action codes, which also serve as the values of the button's "orbit"
// property.
constexpr int kOrbitSelected = 1011;
constexpr int kOrbitClicked = 1012;

// Gives 0 for a null action and for data that is missing or not a number; 0 matches none of the
// codes tested below, so the mask buttons then keep their icon and action.
int Code(const QAction* action)
{
    bool ok = false;
    const int code = action ? action->data().toInt(&ok) : 0;
    return ok ? code : 0;
}

// Buttons take no focus, so a click on the bar leaves the keyboard where it was. Auto-exclusive
// buttons are exclusive among those with the same parent: one tool mode at a time, while the two
// option buttons can both be on.
QToolButton* MakeButton(QWidget* parent, const char* name, const char* iconImage, bool autoExclusive)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setAutoExclusive(autoExclusive);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-only", true);
    button->setProperty("no-background", true);
    // The mask buttons pass null here and get their icon in SetActions.
    if (iconImage)
        common::ThemeIcons::SetIconImage(button, QString::fromLatin1(iconImage));
    return button;
}

/// Sets a style-sheet property and has the style read it again.
void Repolish(QWidget* widget)
{
    // A style sheet does not look at a dynamic property again when it changes, so the widget has
    // to be unpolished and polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void SetIconImage(QToolButton* button, const char* name)
{
    common::ThemeIcons::SetIconImage(button, QString::fromLatin1(name));
}

} // namespace

// The pointers are borrowed: the widgets belong to their Qt parents and the spacer to its layout,
// so destroying the form deletes none of them.
struct ViewerToolBar::Form {
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* widgetToolModes = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QToolButton* toolButtonPointer = nullptr;
    QToolButton* toolButtonHand = nullptr;
    QToolButton* toolButtonText = nullptr;
    QToolButton* toolButtonMaskShape = nullptr;
    QToolButton* toolButtonMaskPen = nullptr;
    QToolButton* toolButtonCameraOrbit = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QWidget* widgetOptions = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QToolButton* toolButtonGrid = nullptr;
    QToolButton* toolButtonVectorPath = nullptr;

    void SetupUi(QWidget* bar)
    {
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("ViewerToolbar"));
        bar->resize(102, 268);
        verticalLayout_3 = new QVBoxLayout(bar);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(4, 4, 4, 4);

        widgetToolModes = new QWidget(bar);
        widgetToolModes->setObjectName(QStringLiteral("widgetToolModes"));
        verticalLayout = new QVBoxLayout(widgetToolModes);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        toolButtonPointer = MakeButton(widgetToolModes, "toolButtonPointer", "pointer", true);
        toolButtonHand = MakeButton(widgetToolModes, "toolButtonHand", "hand", true);
        toolButtonText = MakeButton(widgetToolModes, "toolButtonText", "font", true);
        toolButtonMaskShape = MakeButton(widgetToolModes, "toolButtonMaskShape", nullptr, true);
        toolButtonMaskPen = MakeButton(widgetToolModes, "toolButtonMaskPen", nullptr, true);
        toolButtonCameraOrbit = MakeButton(widgetToolModes, "toolButtonCameraOrbit", "camera-orbit", true);
        // With a delayed popup a short click triggers the default action and a held press opens
        // the menu of the button's actions.
        toolButtonCameraOrbit->setPopupMode(QToolButton::DelayedPopup);
        for (QToolButton* button : {toolButtonPointer, toolButtonHand, toolButtonText, toolButtonMaskShape,
                                    toolButtonMaskPen, toolButtonCameraOrbit})
            verticalLayout->addWidget(button);
        verticalLayout_3->addWidget(widgetToolModes);

        // Takes the spare height, which keeps the tools at the top and the options at the bottom.
        verticalSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_3->addItem(verticalSpacer);

        widgetOptions = new QWidget(bar);
        widgetOptions->setObjectName(QStringLiteral("widgetOptions"));
        verticalLayout_2 = new QVBoxLayout(widgetOptions);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(2);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        toolButtonGrid = MakeButton(widgetOptions, "toolButtonGrid", "grid", false);
        toolButtonVectorPath = MakeButton(widgetOptions, "toolButtonVectorPath", "vector-path", false);
        verticalLayout_2->addWidget(toolButtonGrid);
        verticalLayout_2->addWidget(toolButtonVectorPath);
        verticalLayout_3->addWidget(widgetOptions);

        QMetaObject::connectSlotsByName(bar);
    }
};

ViewerToolBar::ViewerToolBar(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Form>())
{
    ui->SetupUi(this);
    // Gives style rules on the property a value to match before an orbit action has been toggled.
    ui->toolButtonCameraOrbit->setProperty("orbit", kOrbitSelected);
    // Limited to the tool mode buttons, so double clicks on the grid and motion path buttons are
    // not reported.
    for (QToolButton* button : ui->widgetToolModes->findChildren<QToolButton*>())
        button->installEventFilter(this);
}

ViewerToolBar::~ViewerToolBar() = default;

// Does nothing for null actions and skips single actions that are null. The steps are ordered:
// default actions first, then the icons and the tooltip, because setDefaultAction overwrites a
// button's icon and tooltip with the action's own.
void ViewerToolBar::SetActions(const std::shared_ptr<ViewerActions>& actions)
{
    if (!actions)
        return;
    const ViewerActions::Private& m = actions->Members();
    const ToolActions& tools = m.toolActions;

    const auto setDefault = [](QToolButton* button, QAction* action) {
        if (action)
            button->setDefaultAction(action);
    };
    const auto addAll = [](QToolButton* button, std::initializer_list<QAction*> list) {
        for (QAction* action : list) {
            if (action)
                button->addAction(action);
        }
    };
    setDefault(ui->toolButtonPointer, tools.selectionToolAction);
    setDefault(ui->toolButtonHand, tools.translateToolAction);
    setDefault(ui->toolButtonText, tools.textToolAction);
    // Added before the default is set, so the menu keeps the order of this list; setDefaultAction
    // would otherwise append its action itself.
    addAll(ui->toolButtonMaskShape,
           {tools.rectangleMaskToolAction, tools.roundedRectMaskToolAction, tools.ellipseMaskToolAction,
            tools.polygonMaskToolAction, tools.starMaskToolAction});
    setDefault(ui->toolButtonMaskShape, tools.rectangleMaskToolAction);
    addAll(ui->toolButtonMaskPen, {tools.freehandMaskToolAction, tools.freehandPathToolAction});
    setDefault(ui->toolButtonMaskPen, tools.freehandMaskToolAction);
    addAll(ui->toolButtonCameraOrbit, {tools.orbitSelectedLayersToolAction, tools.orbitClickedPointToolAction});
    setDefault(ui->toolButtonCameraOrbit, tools.orbitSelectedLayersToolAction);
    setDefault(ui->toolButtonGrid, m.viewOptions.floorPlaneAction);
    setDefault(ui->toolButtonVectorPath, m.viewOptions.showMotionPathAction);

    if (tools.group) {
        for (QAction* action : tools.group->actions()) {
            // Drops the connections of an earlier call, so that a tool is not reported twice. This
            // also cuts the orbit connections made to this bar, which is why those are made after
            // the loop.
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::toggled, this, [this, action](bool on) { OnToolActionToggled(action, on); });
        }
        // The orbit button follows the last orbit tool, switched on or off.
        for (QAction* orbit : {tools.orbitSelectedLayersToolAction.data(), tools.orbitClickedPointToolAction.data()}) {
            if (!orbit)
                continue;
            // The guarded pointer reads null once the action is deleted, a case OnOrbitToggled
            // accepts.
            QPointer<QAction> guarded(orbit);
            connect(orbit, &QAction::toggled, this, [this, guarded] { OnOrbitToggled(guarded); });
        }
    }

    SetIconImage(ui->toolButtonMaskShape, "mask-square-menu");
    // With no action and code 0 this changes neither icon nor default action and just composes the
    // tooltip.
    UpdateMaskShapeButton(nullptr, 0, false);
    SetIconImage(ui->toolButtonMaskPen, "pen-menu");

    // A button shows and hides with its default action.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        // Listens to all of the button's actions, since any of them may be the default later, but
        // reads the visibility from the one that is the default at that moment.
        for (QAction* action : button->actions()) {
            connect(action, &QAction::changed, button, [button] {
                if (QAction* shown = button->defaultAction())
                    button->setVisible(shown->isVisible());
            });
        }
    }
}

// Watches without consuming: the button still gets the event. The mode sent is that of the
// button's current default action, so a mask button last set to the action with code 1005 reports
// 1005; an action without data reports nothing.
bool ViewerToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            const QVariant data = button->defaultAction() ? button->defaultAction()->data() : QVariant();
            if (data.isValid())
                emit ToolModeButtonWasDoubleClicked(static_cast<ViewerToolMode>(data.toInt()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The mask buttons see both directions of a toggle and are updated before the signal goes out.
// Switching a tool off emits nothing, so a change from one tool to another is reported once, for
// the new one.
void ViewerToolBar::OnToolActionToggled(QAction* action, bool on)
{
    const int code = Code(action);
    UpdateMaskShapeButton(action, code, on);
    UpdateMaskPenButton(action, code, on);
    if (on)
        emit ToolModeChanged(static_cast<ViewerToolMode>(code));
}

// Lets the button take over the shape chosen from its menu. Code 1006 switched on gives the
// polygon icon, makes that action the default and puts its tooltip in the first line; code 1009
// falls through the switch and changes neither icon nor default.
void ViewerToolBar::UpdateMaskShapeButton(QAction* action, int code, bool on)
{
    QToolButton* button = ui->toolButtonMaskShape;
    switch (code) {
    case 1004: SetIconImage(button, "mask-square-menu"); break;
    case 1005: SetIconImage(button, "mask-circle-menu"); break;
    case 1006: SetIconImage(button, "mask-polygon-menu"); break;
    case 1007: SetIconImage(button, "mask-rounded-rect-menu"); break;
    case 1008: SetIconImage(button, "mask-star-menu"); break;
    default: break;
    }
    if (action && on && code >= 1004 && code <= 1008)
        button->setDefaultAction(action);
    // Composed after a possible change of default action, which would have replaced the text with
    // the action's bare tooltip.
    const QString tip = button->defaultAction() ? button->defaultAction()->toolTip() : QString();
    button->setToolTip(tr("%1\nDouble Click to Fill the Selection\nClick-Hold for More Shapes").arg(tip));
}

// The same takeover for codes 1009 and 1010, without a composed tooltip.
void ViewerToolBar::UpdateMaskPenButton(QAction* action, int code, bool on)
{
    QToolButton* button = ui->toolButtonMaskPen;
    switch (code) {
    case 1009: SetIconImage(button, "pen-menu"); break;
    case 1010: SetIconImage(button, "freehand-path-menu"); break;
    default: break;
    }
    if (action && on && (code == 1009 || code == 1010))
        button->setDefaultAction(action);
}

// Runs when an orbit action goes on and when it goes off, so the button keeps showing the last
// orbit tool after another kind of tool is chosen. Code 1012 sets the property to 1012; other
// codes give 1011.
void ViewerToolBar::OnOrbitToggled(QAction* action)
{
    QToolButton* button = ui->toolButtonCameraOrbit;
    if (!action) {
        button->setDefaultAction(nullptr);
        return;
    }
    button->setProperty("orbit", Code(action) == kOrbitClicked ? kOrbitClicked : kOrbitSelected);
    Repolish(button);
    button->setDefaultAction(action);
}

} // namespace kesp::ui::viewer
