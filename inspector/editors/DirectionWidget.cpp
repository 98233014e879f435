/*
 * Builds a grid of mutually exclusive tool buttons from a constant table and keeps the chosen
 * direction beside them. The table and the button array share one index, which is how a direction
 * is turned back into its button. A click stores the direction bound to that button and emits the
 * signal, while Qt handles the checked state. SetDirection takes the opposite path: it finds the
 * button, stores the value, checks the button and emits the signal itself.
 */
#include "inspector/editors/DirectionWidget.h"
#include "widgets/ThemeIcons.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVariant>

#include <array>

namespace kesp::ui::common {
namespace {

struct ButtonSpec {
    DirectionWidget::Direction direction;
    const char* objectName;
    int row;
    int column;
    const char* image;
    // Marked for extraction in the table and translated when the button is built. Both places must
    // use the context "DirectionWidget", or the lookup falls back to the source text.
    const char* toolTip;
};

// In the order the buttons are created and added to the grid.
const std::array<ButtonSpec, 9> kButtons = {{
    {DirectionWidget::TopLeft, "toolButtonDirectionNW", 0, 0, "top-left",
     QT_TRANSLATE_NOOP("DirectionWidget", "Top Left")},
    {DirectionWidget::Left, "toolButtonDirectionW", 1, 0, "left", QT_TRANSLATE_NOOP("DirectionWidget", "Left")},
    {DirectionWidget::BottomLeft, "toolButtonDirectionSW", 2, 0, "bottom-left",
     QT_TRANSLATE_NOOP("DirectionWidget", "Bottom Left")},
    {DirectionWidget::TopRight, "toolButtonDirectionNE", 0, 2, "top-right",
     QT_TRANSLATE_NOOP("DirectionWidget", "Top Right")},
    {DirectionWidget::Center, "toolButtonDirectionCenter", 1, 1, "center",
     QT_TRANSLATE_NOOP("DirectionWidget", "Center")},
    {DirectionWidget::Top, "toolButtonDirectionN", 0, 1, "top", QT_TRANSLATE_NOOP("DirectionWidget", "Top")},
    {DirectionWidget::Right, "toolButtonDirectionE", 1, 2, "right", QT_TRANSLATE_NOOP("DirectionWidget", "Right")},
    {DirectionWidget::BottomRight, "toolButtonDirectionSE", 2, 2, "bottom-right",
     QT_TRANSLATE_NOOP("DirectionWidget", "Bottom Right")},
    {DirectionWidget::Bottom, "toolButtonDirectionS", 2, 1, "bottom", QT_TRANSLATE_NOOP("DirectionWidget", "Bottom")},
}};

} // namespace

struct DirectionWidget::Private {
    QGridLayout* gridLayout = nullptr;
    // Entry i belongs to kButtons[i]; ButtonOf relies on this pairing.
    std::array<QToolButton*, 9> buttons{};
    DirectionWidget::Direction direction = DirectionWidget::Center;

    // Searches the table because enum values are not table positions: Left has the value 8 but
    // sits at index 1. A value missing from the table gives null.
    QToolButton* ButtonOf(DirectionWidget::Direction value) const
    {
        for (size_t i = 0; i < kButtons.size(); ++i) {
            if (kButtons[i].direction == value)
                return buttons[i];
        }
        return nullptr;
    }
};

DirectionWidget::DirectionWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // Known by name to item delegates and widget mappers that read the user property.
    qRegisterMetaType<Direction>("kesp::ui::common::DirectionWidget::Direction");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DirectionWidget"));
    resize(117, 114);
    d->gridLayout = new QGridLayout(this);
    d->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    d->gridLayout->setSpacing(0);
    d->gridLayout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& spec = kButtons[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(spec.objectName));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        // Exclusivity covers sibling buttons with the same parent, so checking one unchecks the
        // previous one, and clicking the checked one leaves it checked.
        button->setAutoExclusive(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setArrowType(Qt::LeftArrow);
        button->setProperty("icon-only", true);
        ThemeIcons::SetIconImage(button, QString::fromLatin1(spec.image));
        button->setProperty("no-background", true);
        // Must agree with the initial value of Private::direction, otherwise the grid and
        // CurrentDirection would differ until the first choice.
        button->setChecked(spec.direction == Center);
        button->setToolTip(QCoreApplication::translate("DirectionWidget", spec.toolTip));
        d->gridLayout->addWidget(button, spec.row, spec.column);
        d->buttons[i] = button;
        const Direction value = spec.direction;
        connect(button, &QToolButton::clicked, this, [this, value] {
            d->direction = value;
            emit DirectionChanged(value);
        });
    }
    // The spacers sit in row 3 and column 3, just outside the buttons' cells 0 to 2, and take up
    // spare room so that the buttons stay packed at the top left.
    d->gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    d->gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
}

DirectionWidget::~DirectionWidget() = default;

DirectionWidget::Direction DirectionWidget::CurrentDirection() const { return d->direction; }

void DirectionWidget::SetDirection(Direction direction)
{
    // Looked up before anything is stored, so an unknown value leaves both the direction and the
    // checked button as they were.
    QToolButton* button = d->ButtonOf(direction);
    if (!button)
        return;
    d->direction = direction;
    // setChecked does not fire clicked, so the handler from the constructor does not run and the
    // signal below goes out once.
    button->setChecked(true);
    emit DirectionChanged(direction);
}

} // namespace kesp::ui::common
