/*
 * Shows the recent projects as live widgets inside a plain list view. Refresh copies the
 * preference's entries into the model and opens a persistent editor on each row; the delegate
 * creates that editor from the entry stored under the display role. The same kind of widget is
 * measured for the row height, and the view's size hint reaches to the bottom of the last row. A
 * click goes the other way: the entry is read back from the index and its path is sent through the
 * document's signals.
 */
#include "dialogs/RecentProjectsListView.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/RecentProjectsListFileEditorWidget.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace kesp::ui::common {
namespace {

class ProjectFileInfoListMode : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Reset(std::vector<ProjectFileInfo> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The display role carries the whole ProjectFileInfo rather than text; other roles and
        // rows out of range give an empty variant.
        if (!index.isValid() || role != Qt::DisplayRole || index.row() < 0
            || index.row() >= static_cast<int>(m_entries.size()))
            return QVariant();
        return QVariant::fromValue(m_entries[static_cast<size_t>(index.row())]);
    }

private:
    std::vector<ProjectFileInfo> m_entries;
};

ProjectFileInfo InfoOf(const QModelIndex& index)
{
    // An index without an entry yields a default ProjectFileInfo, so callers always get a value.
    QVariant value = index.data(Qt::DisplayRole);
    if (value.canConvert<ProjectFileInfo>())
        return value.value<ProjectFileInfo>();
    return ProjectFileInfo();
}

// Creates the row widgets. Rows are as high as the row widget asks, so the persistent editor
// is not squeezed into a line of text.
class PropertyTreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!index.isValid())
            return nullptr;
        return new RecentProjectsListFileEditorWidget(InfoOf(index), parent);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.isValid()) {
            // A throwaway widget without a parent is built on each call to measure the height; the
            // width stays the base class's.
            RecentProjectsListFileEditorWidget probe(InfoOf(index), nullptr);
            size.setHeight(std::max(size.height(), probe.sizeHint().height()));
        }
        return size;
    }
};

} // namespace

struct RecentProjectsListView::Private {
    // Held weakly, so the view does not keep the document alive; a use has to lock it and cope
    // with null.
    std::weak_ptr<KespDocument> document;
    ProjectFileInfoListMode* model = nullptr;
    PropertyTreeItemDelegate* delegate = nullptr;
};

RecentProjectsListView::RecentProjectsListView(QWidget* parent)
    : QListView(parent)
    , d(std::make_unique<Private>())
{
    d->model = new ProjectFileInfoListMode(this);
    d->delegate = new PropertyTreeItemDelegate(this);
    setModel(d->model);
    setItemDelegate(d->delegate);
}

RecentProjectsListView::~RecentProjectsListView() = default;

void RecentProjectsListView::SetDocument(const std::weak_ptr<KespDocument>& document) { d->document = document; }

std::shared_ptr<KespDocument> RecentProjectsListView::Document() const { return d->document.lock(); }

void RecentProjectsListView::Refresh()
{
    const ProjectFileInfoList recent = KespUserPref::RecentProjects();
    d->model->Reset(std::vector<ProjectFileInfo>(recent.begin(), recent.end()));
    // The model reset makes the view drop its editors, so they are opened anew for each row.
    for (int row = 0; row < d->model->rowCount(QModelIndex()); ++row)
        openPersistentEditor(d->model->index(row, 0));
    // The size hint depends on the rows, so the layout is told to ask for it again.
    updateGeometry();
}

void RecentProjectsListView::OpenProjectAt(const QModelIndex& index)
{
    const std::shared_ptr<KespDocument> document = d->document.lock();
    if (!document || !document->Signals() || !index.isValid())
        return;
    emit document->Signals()->OpenProject(InfoOf(index).path);
}

QSize RecentProjectsListView::sizeHint() const
{
    QSize size = QListView::sizeHint();
    if (model()) {
        // With three rows of 70 pixels, unscrolled and without spacing, the last bottom is 209, so
        // the height is 210 plus the frame. Without rows the index is invalid and its rectangle's
        // bottom is -1, which leaves just the frame.
        const QModelIndex last = model()->index(model()->rowCount() - 1, modelColumn());
        size.setHeight(visualRect(last).bottom() + 1 + (height() - viewport()->height()));
    }
    return size;
}

void RecentProjectsListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    Refresh();
}

} // namespace kesp::ui::common
