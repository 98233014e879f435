#include "dialogs/EffectTreeMenu.h"

#include "common/EffectMenuTree.h"
#include "common/KespSignals.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/rows/TreeItem.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "dazezov/DazezovActions.h"
#include "dazezov/EffectTreeItemDelegate.h"
#include "dazezov/EffectTreeItemModel.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace kesp::ui::common {

namespace {

constexpr int kFolderDataType = 2000;
constexpr int kSearchDelay = 250;
constexpr int kPopupClick = 3;
constexpr int kStarColumn = 2;
// Room beside the star in its cell, in pixels.
constexpr int kStarMargin = 8;

bool IsStar(const QModelIndex& index)
{
    return index.column() == kStarColumn && index.data(Qt::DisplayRole).type() == QVariant::Bool;
}

/// The menu's delegate draws the favourite star of each effect row and takes its click itself, so
/// that no widget is opened per row each time the menu is filtered. A click asks for the change
/// like the browser's star button does: for the whole selection when the row is selected.
class EffectMenuItemDelegate : public effects::EffectTreeItemDelegate {
public:
    using effects::EffectTreeItemDelegate::EffectTreeItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == kStarColumn)
            return nullptr;
        return effects::EffectTreeItemDelegate::createEditor(parent, option, index);
    }

    /// Only a name is ever edited here; the other two columns have no widgets.
    bool OpensRowEditor(const QModelIndex& index) const override { return index.column() == 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 0 || (!IsStar(index) && index.column() != 1)) {
            effects::EffectTreeItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (!IsStar(index)) {
            // The empty column: only its background (the row's selection or hover), without
            // laying out a text and an icon that are not there.
            if (!cell.text.isEmpty() || !cell.icon.isNull()
                || (cell.features & QStyleOptionViewItem::HasCheckIndicator)) {
                effects::EffectTreeItemDelegate::paint(painter, option, index);
                return;
            }
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
            return;
        }
        // The star's cell holds no text: its background, then the star.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

        const bool favourite = index.data(Qt::DisplayRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRectF box = StarRect(option.rect);
        QPolygonF star;
        const QPointF centre = box.center();
        const qreal outer = box.width() / 2.0;
        for (int i = 0; i < 10; ++i) {
            const qreal radius = i % 2 ? outer * 0.45 : outer;
            const qreal angle = -M_PI / 2.0 + i * M_PI / 5.0;
            star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        const QPalette& palette = option.palette;
        const QColor line = hovered ? palette.color(QPalette::Highlight) : palette.color(QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(line, 1.0));
        painter->setBrush(favourite ? QBrush(line) : Qt::NoBrush);
        painter->drawPolygon(star);
        painter->restore();
    }

    /// The columns after the name hold no text: the empty one takes no width, the star's cell is
    /// a square of the text's height. Their heights are left to the name, which gives the row's.
    /// The header sizes these columns to their contents from up to a thousand rows at each
    /// layout, so they are answered without reading the model.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 1)
            return QSize(0, 0);
        if (index.column() == kStarColumn)
            return QSize(option.fontMetrics.height() + kStarMargin, 0);
        return effects::EffectTreeItemDelegate::sizeHint(option, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!IsStar(index))
            return effects::EffectTreeItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            RequestChange(index, !index.data(Qt::DisplayRole).toBool());
            return true;
        }
        default: return false;
        }
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (!IsStar(index) || event->type() != QEvent::ToolTip)
            return effects::EffectTreeItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(),
                           index.data(Qt::DisplayRole).toBool()
                               ? effects::EffectTreeItemDelegate::tr("Remove from Favorites")
                               : effects::EffectTreeItemDelegate::tr("Add to Favorites"),
                           view);
        return true;
    }

private:
    static QRectF StarRect(const QRect& cell)
    {
        const qreal side = std::max(6, std::min(cell.width(), cell.height()) - 6);
        return QRectF(cell.center().x() - side / 2.0 + 0.5, cell.center().y() - side / 2.0 + 0.5, side, side);
    }

    void RequestChange(const QModelIndex& index, bool state)
    {
        const QModelIndexList indices = FavoriteTargets(index);
        if (!indices.isEmpty())
            emit RequestFavoriteDataChange(indices, state);
    }
};

} // namespace

struct EffectTreeMenu::Private {
    kivo::SearchLineEdit* lineEdit = nullptr;
    QToolButton* pinButton = nullptr;
    PropertyTree* tree = nullptr;
    std::shared_ptr<TreeItem> root;
    QPointer<effects::EffectTreeItemModel> model;
    qvtl::QvID target = qvtl::QvID::Null();
    std::weak_ptr<AnalyticsReportQueue> reporter;
    std::shared_ptr<effects::DazezovActions> actions;
    std::weak_ptr<KespSignals> signalHub;
    std::shared_ptr<effects::DazezovFavoritesManager> favourites;
    bool closeAfterInsert = true;

    QModelIndex Current() const
    {
        const QModelIndexList rows =
            tree->selectionModel() ? tree->selectionModel()->selectedRows(0) : QModelIndexList();
        return rows.isEmpty() ? QModelIndex() : rows.first();
    }
};

EffectTreeMenu::EffectTreeMenu()
    : QWidget(nullptr)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("EffectTreeMenu"));
    resize(247, 193);
    setWindowOpacity(1.0);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("menuFrame"));
    frame->setProperty("special-style", QStringLiteral("effect-tree"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSizeConstraint(QLayout::SetFixedSize);
    auto* searchFrame = new QFrame(frame);
    searchFrame->setObjectName(QStringLiteral("searchFrame"));
    searchFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    searchFrame->setFrameShape(QFrame::StyledPanel);
    searchFrame->setFrameShadow(QFrame::Raised);
    auto* searchLayout = new QHBoxLayout(searchFrame);
    searchLayout->setObjectName(QStringLiteral("horizontalLayout"));
    searchLayout->setSpacing(0);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    d->lineEdit = new kivo::SearchLineEdit(searchFrame);
    d->lineEdit->setObjectName(QStringLiteral("lineEdit"));
    d->lineEdit->setMinimumSize(0, 0);
    d->lineEdit->setFocusPolicy(Qt::StrongFocus);
    d->lineEdit->setFrame(false);
    d->lineEdit->setPlaceholderText(tr("Search..."));
    searchLayout->addWidget(d->lineEdit);
    d->pinButton = new QToolButton(searchFrame);
    d->pinButton->setObjectName(QStringLiteral("pinButton"));
    d->pinButton->setFocusPolicy(Qt::NoFocus);
    d->pinButton->setCheckable(true);
    d->pinButton->setArrowType(Qt::LeftArrow);
    d->pinButton->setProperty("special-style", QStringLiteral("control-panel-pin"));
    d->pinButton->setProperty("icon-only", true);
    d->pinButton->setProperty("no-background", true);
    searchLayout->addWidget(d->pinButton);
    frameLayout->addWidget(searchFrame);
    d->tree = new PropertyTree(frame);
    d->tree->setObjectName(QStringLiteral("treeView"));
    d->tree->setFocusPolicy(Qt::NoFocus);
    d->tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->tree->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    d->tree->setAutoScroll(false);
    d->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->tree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    d->tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->tree->setRootIsDecorated(true);
    d->tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->tree->setMouseTracking(true);
    d->tree->header()->setVisible(false);
    d->tree->header()->setMinimumSectionSize(20);
    d->tree->header()->setDefaultSectionSize(200);
    d->tree->header()->setStretchLastSection(false);
    frameLayout->addWidget(d->tree);
    outer->addWidget(frame);

    d->lineEdit->installEventFilter(this);
    d->tree->installEventFilter(this);
    d->tree->viewport()->installEventFilter(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    connect(d->pinButton, &QToolButton::clicked, this, [this](bool checked) { d->closeAfterInsert = !checked; });
}

EffectTreeMenu::~EffectTreeMenu()
{
    // The view lets go of the model before the model goes.
    if (d->tree)
        d->tree->SetSourceModel(nullptr);
}

int EffectTreeMenu::Rebuild(const std::weak_ptr<AnalyticsReportQueue>& usageReporter,
                            const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                            const std::weak_ptr<KespSignals>& signalHub,
                            const std::shared_ptr<ShortcutsController>& shortcutsController,
                            const std::shared_ptr<effects::DazezovFavoritesManager>& favourites)
{
    d->reporter = usageReporter;
    d->signalHub = signalHub;
    d->favourites = favourites;
    d->root = TreeItem::CreateRoot();
    d->model = new effects::EffectTreeItemModel(this);
    d->model->SetRootItem(d->root);
    d->model->SetFoldersSelectable(true);
    d->model->SetFavoritesManager(favourites);
    // The rows go in before the view and its filter see the model: one pass over them instead of
    // one per inserted row.
    const int count = d->model->AddPluginTree(d->root, EffectMenuRootOf(pluginManager), HostEditionOf(pluginManager));
    d->tree->SetSourceModel(d->model);
    PropertyTreeFilterProxyModel* proxy = d->tree->FilterProxyModel();
    proxy->SetSearchText(d->lineEdit);
    proxy->SetSearchDelay(kSearchDelay);
    // The window keeps its size: the tree stays shown, with its updates held, while it filters.
    proxy->SetHideTreeWhileFiltering(false);
    d->tree->SetOptions(PropertyTree::OptionPersistentEditors);
    auto* delegate = new EffectMenuItemDelegate(d->tree, this);
    d->tree->setItemDelegate(delegate);
    QHeaderView* header = d->tree->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    // The context menu: the browser's actions that make sense here.
    d->actions = std::make_shared<effects::DazezovActions>(shortcutsController);
    QMenu* menu = d->actions->Menu();
    d->tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->tree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(d->tree->viewport()->mapToGlobal(pos)); });
    connect(menu, &QMenu::aboutToShow, this, [this] {
        std::vector<std::shared_ptr<TreeItem>> rows;
        for (const QModelIndex& index : d->tree->selectionModel()->selectedRows(0))
            if (auto row = d->tree->ItemFromIndex(index))
                rows.push_back(row);
        d->model->UpdateActions(*d->actions, rows, false);
    });
    connect(d->actions->CollapseAllAction(), &QAction::triggered, d->tree, &QTreeView::collapseAll);
    connect(d->actions->AddToFavoritesAction(), &QAction::triggered, this, [this] { SetSelectedFavorite(true); });
    connect(d->actions->RemoveFromFavoritesAction(), &QAction::triggered, this, [this] { SetSelectedFavorite(false); });
    connect(d->actions->ClearRecentsAction(), &QAction::triggered, this, [this] {
        if (d->favourites)
            d->favourites->ClearRecents();
    });
    connect(d->actions->AboutAction(), &QAction::triggered, this, [this] {
        const QModelIndex current = d->Current();
        const auto row = d->tree->ItemFromIndex(current);
        const auto plugin = row && d->model ? d->model->PluginOfItem(row.get()) : nullptr;
        if (!plugin)
            return;
        QMessageBox box(QMessageBox::NoIcon, QString(), effects::PluginAboutText(*plugin), QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    });

    connect(d->tree, &QAbstractItemView::clicked, this, [this, pluginManager](const QModelIndex& index) {
        // A click on the star only changes the favourite.
        if (!IsStar(index))
            InsertSelected(index);
    });
    connect(delegate, &effects::EffectTreeItemDelegate::RequestFavoriteDataChange, d->model,
            &effects::EffectTreeItemModel::ChangeFavorites);
    // After the pass, once the rows holding matches are open.
    connect(proxy, &PropertyTreeFilterProxyModel::FilterWasApplied, this,
            [this] { QTimer::singleShot(0, this, &EffectTreeMenu::SelectFirstEffect); });
    connect(d->model, &effects::EffectTreeItemModel::DuplicateAdded, this, [this](const QModelIndex& index) {
        const QModelIndex shown = d->tree->FilterProxyModel()->mapFromSource(index);
        if (shown.isValid())
            d->tree->OpenRowEditors(shown);
    });
    return count;
}

void EffectTreeMenu::Prepare(const QList<int>& contexts, const qvtl::QvID& targetId, bool layerDazezov, bool textLayer)
{
    d->target = targetId;
    if (!d->model)
        return;
    std::set<std::shared_ptr<TreeItem>> rows;
    for (const int code : contexts) {
        if (code == 0)
            continue;
        for (const auto& row : d->model->ItemsOfKind(code, layerDazezov, textLayer)) {
            rows.insert(row);
            for (const auto& linked : row->LinkedItems())
                rows.insert(linked);
        }
    }
    if (rows.empty())
        d->tree->FilterProxyModel()->ClearFilterIDs();
    else
        d->tree->FilterProxyModel()->SetFilterIDs(rows, false);
}

void EffectTreeMenu::InsertSelected(const QModelIndex& index)
{
    const auto row = d->tree->ItemFromIndex(index);
    if (!row || !row->Children().empty() || row->Kind() == kFolderDataType || !d->model)
        return;
    const auto plugin = d->model->PluginOfItem(row.get());
    if (!plugin || !(row->State() & TreeItem::StateEnabled))
        return;
    if (const auto reporter = d->reporter.lock())
        reporter->ReportEffectInserted(plugin, kPopupClick);
    if (const auto hub = d->signalHub.lock())
        emit hub->InsertEffectOnTimeline(plugin, d->target);
    if (d->closeAfterInsert)
        close();
}

QStringList EffectTreeMenu::ShownEffects() const
{
    QStringList names;
    const QAbstractItemModel* shown = d->tree->model();
    if (!shown)
        return names;
    std::vector<QModelIndex> stack;
    for (int r = shown->rowCount() - 1; r >= 0; --r)
        stack.push_back(shown->index(r, 0));
    while (!stack.empty()) {
        const QModelIndex index = stack.back();
        stack.pop_back();
        const auto row = d->tree->ItemFromIndex(index);
        if (row && row->Kind() != kFolderDataType && shown->rowCount(index) == 0)
            names << index.data().toString();
        for (int r = shown->rowCount(index) - 1; r >= 0; --r)
            stack.push_back(shown->index(r, 0, index));
    }
    return names;
}

const qvtl::QvID& EffectTreeMenu::TargetID() const { return d->target; }

QLineEdit* EffectTreeMenu::SearchField() const { return d->lineEdit; }

PropertyTree* EffectTreeMenu::Tree() const { return d->tree; }

QToolButton* EffectTreeMenu::PinButton() const { return d->pinButton; }

void EffectTreeMenu::SelectRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    d->tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->tree->scrollTo(index);
}

void EffectTreeMenu::SelectFirstEffect()
{
    for (QModelIndex index = d->tree->indexAt(QPoint(0, 0)); index.isValid(); index = d->tree->indexBelow(index)) {
        if (index.parent().isValid() && !d->tree->model()->hasChildren(index)) {
            d->tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
}

void EffectTreeMenu::MoveSelection(bool down, int steps)
{
    QModelIndex current = d->Current();
    if (!current.isValid()) {
        const QPoint corner =
            down ? QPoint(0, 0) : QPoint(d->tree->viewport()->width() - 1, d->tree->viewport()->height() - 1);
        QModelIndex start = d->tree->indexAt(corner);
        if (!start.isValid() && !down) {
            // Fewer rows than room: the last row shown.
            for (QModelIndex index = d->tree->indexAt(QPoint(0, 0)); index.isValid();
                 index = d->tree->indexBelow(index))
                start = index;
        }
        SelectRow(start);
        return;
    }
    for (int i = 0; i < steps; ++i) {
        const QModelIndex next = down ? d->tree->indexBelow(current) : d->tree->indexAbove(current);
        if (!next.isValid())
            break;
        current = next;
    }
    SelectRow(current);
}

void EffectTreeMenu::SetSelectedFavorite(bool state)
{
    if (!d->model)
        return;
    QModelIndexList indexes;
    for (const QModelIndex& index : d->tree->selectionModel()->selectedRows(0))
        indexes << d->tree->FilterProxyModel()->mapToSource(index.siblingAtColumn(2));
    d->model->ChangeFavorites(indexes, state);
}

bool EffectTreeMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->lineEdit && event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            close();
    } else if (watched == d->lineEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = d->Current();
        switch (key->key()) {
        case Qt::Key_Escape: close(); break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            MoveSelection(key->key() == Qt::Key_Down, key->modifiers() == Qt::ShiftModifier ? 5 : 1);
            break;
        case Qt::Key_Return:
            if (current.isValid()) {
                const auto row = d->tree->ItemFromIndex(current);
                if (row && row->Kind() == kFolderDataType)
                    d->tree->setExpanded(current, !d->tree->isExpanded(current));
                else
                    emit d->tree->clicked(current);
            }
            break;
        default:
            if (current.isValid())
                SelectRow(current);
            else
                d->tree->selectionModel()->clearSelection();
            break;
        }
    } else if (watched == d->tree->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex under = d->tree->indexAt(static_cast<QMouseEvent*>(event)->pos());
        if (under.isValid())
            d->tree->selectionModel()->select(under, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return QWidget::eventFilter(watched, event);
}

void EffectTreeMenu::closeEvent(QCloseEvent* event)
{
    d->lineEdit->clear();
    d->target = qvtl::QvID::Null();
    QWidget::closeEvent(event);
}

void EffectTreeMenu::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            const int width = area.right() - area.left() + 1;
            const int height = area.bottom() - area.top() + 1;
            d->tree->setMaximumHeight(static_cast<int>(0.4 * height));
            d->tree->setMinimumWidth(static_cast<int>(0.3 * width));
            d->tree->setMaximumWidth(static_cast<int>(0.3 * width));
            move(area.left() + static_cast<int>(0.35 * width), area.top() + static_cast<int>(0.3 * height));
        }
    }
    QWidget::setVisible(visible);
}

void EffectTreeMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    activateWindow();
    d->lineEdit->setFocus(Qt::OtherFocusReason);
}

} // namespace kesp::ui::common
