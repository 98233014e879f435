/*
 * Offers the label entries, hidden "select matching" entries for the keyboard, and commands to
 * edit labels or select matching ones. SetModel binds the menu to a manager, whose IsDirty signal
 * makes RefreshLabels rewrite the existing actions in place. An Update call works out the label
 * that a set of objects has in common and sets the check mark and the matching command from it.
 * Activating an entry only emits a signal carrying its label; the menu assigns nothing itself.
 */
#include "widgets/ColorLabelMenu.h"

#include "common/ColorLabelManager.h"
#include "engines/ledra/assets/AssetList.h"
#include "widgets/ColorLabelMetaTypes.h"

#include <QActionGroup>
#include <QPainter>
#include <QPointer>

namespace kesp::ui::common {

// The groups have no Qt parent and are owned here; the actions made through them die with them.
// The Edit Labels and Select Matching Labels actions belong to the menu instead.
struct ColorLabelMenu::Private {
    std::weak_ptr<ColorLabelManager> service;
    std::unique_ptr<QActionGroup> labels;
    std::unique_ptr<QActionGroup> selection;
    QPointer<QAction> mixed;
    QPointer<QAction> editLabels;
    QPointer<QAction> selectMatching;
    /// The keys given while the menu is open, with `KeysWhileOpen`.
    std::vector<std::pair<QPointer<QAction>, QKeySequence>> keysWhileOpen;
    bool onlyWhileOpen = false;

    // Either sets the key for good or, with KeysWhileOpen, only notes it for GiveKeys. The choice
    // is made at each call, so onlyWhileOpen must be set before the first one.
    void SetShortcut(QAction* action, const QString& keys)
    {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (onlyWhileOpen)
            keysWhileOpen.emplace_back(action, QKeySequence(keys));
        else
            action->setShortcut(QKeySequence(keys));
    }
    // Does nothing when the keys were set for good, as the list is then empty.
    void GiveKeys(bool on)
    {
        for (const auto& [action, keys] : keysWhileOpen)
            if (action)
                action->setShortcut(on ? keys : QKeySequence());
    }
};

namespace {

constexpr int kLabelCount = 16;
// One digit key for each of the first nine labels; 0 belongs to "None", and later labels have no
// key.
constexpr int kShortcutCount = 9;

QPixmap LabelIcon(const QColor& color)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // Both corners are included, so this fills 12 by 12 pixels and leaves a clear border of 2 on
    // every side.
    painter.fillRect(QRect(QPoint(2, 2), QPoint(13, 13)), color);
    return icon;
}

// Null has several causes: an entry without data, one that stands for no label, or one whose label
// has gone.
ColorLabelPtr LabelOfAction(const QAction* action)
{
    const QVariant data = action->data();
    if (!data.canConvert<ColorLabelWeakPtr>())
        return nullptr;
    return data.value<ColorLabelWeakPtr>().lock();
}

} // namespace

ColorLabelMenu::ColorLabelMenu(QWidget* parent, KeyScope keys)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
    d->onlyWhileOpen = keys == KeysWhileOpen;
    RegisterColorLabelMetaTypes();
    setTitle(tr("Label"));
    setProperty("special-style", QStringLiteral("color-label"));
    menuAction()->setIconVisibleInMenu(true);

    d->labels = std::make_unique<QActionGroup>(nullptr);
    d->labels->setExclusive(true);
    // An exclusive group shows one checked action at a time. Checking this invisible one clears
    // the mark from the entries the user can see.
    d->mixed = d->labels->addAction(QStringLiteral("<MIXED>"));
    d->mixed->setCheckable(true);
    d->mixed->setChecked(true);
    d->mixed->setEnabled(false);
    d->mixed->setVisible(false);
    QPixmap transparent(16, 16);
    transparent.fill(Qt::transparent);
    QAction* none = d->labels->addAction(QIcon(transparent), tr("None"));
    none->setData(QVariant::fromValue(ColorLabelWeakPtr()));
    none->setCheckable(true);
    d->SetShortcut(none, QStringLiteral("0"));
    for (int i = 1; i <= kLabelCount; ++i) {
        // Placeholder text, kept until RefreshLabels fills the entry. The order of creation
        // matters, because RefreshLabels finds entries by position: the mixed entry is 0, "None"
        // is 1 and the first label is 2.
        QAction* entry = d->labels->addAction(QStringLiteral("<Label %1>").arg(i));
        entry->setCheckable(true);
        if (i <= kShortcutCount)
            d->SetShortcut(entry, QString::number(i));
    }

    d->selection = std::make_unique<QActionGroup>(nullptr);
    d->selection->setExclusive(false);
    QAction* selectNone = d->selection->addAction(QStringLiteral("<Label Selection None>"));
    selectNone->setData(QVariant::fromValue(ColorLabelWeakPtr()));
    d->SetShortcut(selectNone, QStringLiteral("Alt+0"));
    for (int i = 1; i <= kShortcutCount; ++i)
        d->SetShortcut(d->selection->addAction(QStringLiteral("<Label Selection %1>").arg(i)),
                       QStringLiteral("Alt+%1").arg(i));

    addActions(d->labels->actions());
    addActions(d->selection->actions());
    addSeparator();
    d->editLabels = addAction(tr("Edit Labels..."));
    addSeparator();
    d->selectMatching = addAction(tr("Select Matching Labels"));
    d->selectMatching->setData(QVariant::fromValue(ColorLabelWeakPtr()));
    d->SetShortcut(d->selectMatching, QStringLiteral("Alt+M"));
    d->selectMatching->setEnabled(false);

    // Qt emits triggered when an action is activated but not on setChecked, so moving the check
    // mark from SetCheckedLabel announces nothing.
    connect(d->labels.get(), &QActionGroup::triggered, this,
            [this](QAction* action) { emit ColorLabelWasChanged(LabelOfAction(action)); });
    connect(d->selection.get(), &QActionGroup::triggered, this,
            [this](QAction* action) { emit SelectMatchingLabels(LabelOfAction(action)); });
    connect(d->editLabels, &QAction::triggered, this, [this] {
        if (const auto service = d->service.lock())
            emit service->EditColorLabels();
    });
    connect(d->selectMatching, &QAction::triggered, this,
            [this] { emit SelectMatchingLabels(LabelOfAction(d->selectMatching)); });
    // The selection entries are hidden from the open menu. They become visible again when it
    // closes, since Qt disables the shortcut of an invisible action.
    connect(this, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : d->selection->actions())
            action->setVisible(false);
        d->GiveKeys(true);
    });
    connect(this, &QMenu::aboutToHide, this, [this] {
        for (QAction* action : d->selection->actions())
            action->setVisible(true);
        d->GiveKeys(false);
    });
}

ColorLabelMenu::~ColorLabelMenu() = default;

void ColorLabelMenu::SetModel(const std::shared_ptr<ColorLabelManager>& service)
{
    // A manager that has already gone reads as null here, and Qt dropped its connections when it
    // was destroyed.
    const auto stored = d->service.lock();
    if (stored == service)
        return;
    if (stored)
        disconnect(stored.get(), nullptr, this, nullptr);
    d->service = service;
    if (service)
        connect(service.get(), &ColorLabelManager::IsDirty, this, &ColorLabelMenu::RefreshLabels);
    RefreshLabels();
}

void ColorLabelMenu::RefreshLabels()
{
    const auto service = d->service.lock();
    if (!service)
        return;
    const QList<QAction*> labelActions = d->labels->actions();
    const QList<QAction*> selectionActions = d->selection->actions();
    const auto& labels = service->Labels();
    // Only as many entries are rewritten as there are labels, up to 16. The actions themselves
    // stay, so their check marks and keys survive a refresh.
    for (int i = 0; i < kLabelCount && std::size_t(i) < labels.size(); ++i) {
        const ColorLabelPtr& label = labels.at(std::size_t(i));
        if (!label)
            continue;
        // Skips the mixed entry and "None": label 0 goes to action 2.
        QAction* entry = labelActions.at(2 + i);
        entry->setText(fontMetrics().elidedText(label->Name(), Qt::ElideMiddle, 250));
        entry->setIcon(QIcon(LabelIcon(label->Color())));
        entry->setIconVisibleInMenu(true);
        entry->setData(QVariant::fromValue(ColorLabelWeakPtr(label)));
        // This group has only "None" in front, so label 0 goes to action 1, the one with Alt+1.
        if (i < kShortcutCount)
            selectionActions.at(1 + i)->setData(QVariant::fromValue(ColorLabelWeakPtr(label)));
    }
}

void ColorLabelMenu::SetCheckedLabel(const ColorLabelPtr& label)
{
    if (d->service.expired())
        return;
    for (QAction* action : d->labels->actions()) {
        if (LabelOfAction(action) == label) {
            action->setChecked(true);
            menuAction()->setIcon(action->icon());
            return;
        }
    }
    // Reached when no entry carries the label, for example when it is the seventeenth in the
    // manager's list.
    d->mixed->setChecked(true);
    menuAction()->setIcon(QIcon());
}

// Returns false when the manager has gone or there are no objects, and true otherwise, even if the
// labels differ. Labels A, A give A as the common label; A, B end the loop with null.
template <class Objects, class LabelOf>
bool ColorLabelMenu::UpdateWith(const Objects& objects, LabelOf labelOf)
{
    if (d->service.expired())
        return false;
    // Cleared before the test for an empty set, so that the command cannot keep the label of an
    // earlier selection.
    d->selectMatching->setData(QVariant::fromValue(ColorLabelWeakPtr()));
    d->selectMatching->setEnabled(false);
    if (objects.empty())
        return false;
    d->mixed->setChecked(true);
    ColorLabelPtr common;
    for (const auto& object : objects) {
        const ColorLabelPtr label = object ? labelOf(object) : nullptr;
        if (!common)
            common = label;
        else if (label != common) {
            common = nullptr;
            break;
        }
    }
    SetCheckedLabel(common);
    if (common) {
        d->selectMatching->setData(QVariant::fromValue(ColorLabelWeakPtr(common)));
        d->selectMatching->setEnabled(true);
    }
    return true;
}

bool ColorLabelMenu::Update(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers,
                            const ledra::AssetList& assets)
{
    // The lock keeps the manager alive during the whole call. If it yields null, UpdateWith
    // returns before it calls the lambda, so the pointer is not used.
    const auto service = d->service.lock();
    return UpdateWith(layers, [&](const auto& layer) { return service->LabelForLayer(layer, assets); });
}

bool ColorLabelMenu::Update(const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& objects)
{
    const auto service = d->service.lock();
    return UpdateWith(objects, [&](const auto& object) { return service->LabelForSequenceObject(object); });
}

// The list includes the invisible mixed entry at index 0, so a caller finds "None" at index 1.
QList<QAction*> ColorLabelMenu::LabelActions() const { return d->labels->actions(); }

QList<QAction*> ColorLabelMenu::SelectionActions() const { return d->selection->actions(); }

QAction* ColorLabelMenu::EditLabelsAction() const { return d->editLabels; }

QAction* ColorLabelMenu::SelectMatchingAction() const { return d->selectMatching; }

} // namespace kesp::ui::common
