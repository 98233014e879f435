#include "media/AbstractMediaWidget.h"

#include "common/DataType.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaCommon.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include "engines/kivo/AnimatedThumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpacerItem>
#include <QStaticText>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kesp::ui::media {

struct AbstractMediaWidget::Private {
    qvtl::QvID id;
    int kind = 0;
    int mode = ListMode; // the tree sets the bin's mode right after construction
    bool loading = false;
    bool previewParts = false;
    bool relinks = false;
    /// The row waits out of sight until it first shows in sight: its preview parts and preview
    /// wait too.
    bool previewWaitsForShow = false;
    /// The name is painted into this space until the editor is first needed.
    QSpacerItem* nameSpace = nullptr;
    QString nameText;
    QLineEdit* name = nullptr;
    kivo::AnimatedThumbnail* thumbnail = nullptr;
    QLabel* description = nullptr;
    QLabel* warning = nullptr;
    QVBoxLayout* text = nullptr;
    QHBoxLayout* row = nullptr;
    QHBoxLayout* nameLine = nullptr;
    QToolButton* properties = nullptr;
    int spacerHeight = 40;
    std::weak_ptr<ledra::Project> project;
    QStringList mediaFormats;
};

namespace {

/// Rows whose asset a single dragged asset may replace.
bool TakesReplaceDrops(int kind)
{
    return kind == common::TypeMediaAsset || kind == common::TypeImageAsset || kind == common::TypeSolidAsset;
}

bool HasBinItems(const QMimeData* mime) { return mime && mime->hasFormat(MediaCommon::MediaTreeFormat()); }

/// The row's name field opens for typing, or closes again: closed, it shows the name only, and a
/// press on it goes to the row beneath, which a press anywhere else on the row selects.
void SetNameEditable(QLineEdit* name, bool editable)
{
    name->setReadOnly(!editable);
    name->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
}

/// The description beside a row's thumbnail. Its text is laid out once, when it is first
/// painted, and that layout serves every later paint; its size is taken from the font's line
/// metrics, so that filing a row shapes no text. The row's text column, not the text, sets the
/// width: a description narrower than its text is cut off at the column's edge, as a label
/// squeezed by its layout is. Rich text is left to the label itself.
class DescriptionLabel : public QLabel {
public:
    explicit DescriptionLabel(QWidget* parent)
        : QLabel(parent)
    {
    }

    QSize sizeHint() const override
    {
        if (IsRich())
            return QLabel::sizeHint();
        // As the label measures plain text: every line's ascent and descent, the font's
        // leading between lines, then the margins.
        const QFontMetricsF metrics(font());
        const int lines = text().isEmpty() ? 0 : text().count(QLatin1Char('\n')) + 1;
        const qreal height =
            lines == 0 ? 0.0 : lines * (metrics.ascent() + metrics.descent()) + (lines - 1) * metrics.leading();
        const QMargins margins = contentsMargins();
        return QSize(2 * margin() + margins.left() + margins.right(),
                     int(std::ceil(height)) + 2 * margin() + margins.top() + margins.bottom())
            .expandedTo(minimumSize());
    }

    QSize minimumSizeHint() const override { return IsRich() ? QLabel::minimumSizeHint() : sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (IsRich()) {
            QLabel::paintEvent(event);
            return;
        }
        if (m_laidOutText != text() || m_laidOutFont != font()) {
            // Laid out as plain text, the static text breaks lines only at line separators.
            QString lines = text();
            lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
            m_laidOut.setText(lines);
            m_laidOut.setTextFormat(Qt::PlainText);
            m_laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            m_laidOut.prepare(QTransform(), font());
            m_laidOutText = text();
            m_laidOutFont = font();
        }
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawStaticText(area.topLeft(), m_laidOut);
    }

private:
    bool IsRich() const
    {
        return textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    }

    QStaticText m_laidOut;
    QString m_laidOutText;
    QFont m_laidOutFont;
};

} // namespace

AbstractMediaWidget::AbstractMediaWidget(const qvtl::QvID& id, int kind, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->id = id;
    d->kind = kind;
    setProperty("auto-scroll", true);
    setAcceptDrops(TakesReplaceDrops(kind));
    d->row = new QHBoxLayout;
    d->text = new QVBoxLayout;
    d->text->setSpacing(0);
    d->nameLine = new QHBoxLayout;
    // The name is painted; the editor is made when first asked for, so that a bin of thousands
    // of rows carries neither thousands of line editors nor thousands of labels.
    d->nameSpace = new QSpacerItem(0, fontMetrics().height(), QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->nameLine->addItem(d->nameSpace);
    d->text->addLayout(d->nameLine);
    d->row->addLayout(d->text, 1);
    SetLayoutForm({"horizontalLayout_2", "verticalLayout", "horizontalLayout", 4, 40});
    // A layout made on its widget posts the widget a request to be laid out, and Qt looks for an
    // earlier request to merge it with among every event posted since the event loop last ran: a
    // bin filing thousands of rows in one step would search them all once per row. Marked out of
    // date while it has no widget, the layout is taken without a request; the widget lays it out
    // when it is shown.
    d->row->invalidate();
    setLayout(d->row);
}

void AbstractMediaWidget::SetLayoutForm(const LayoutForm& form)
{
    d->row->setObjectName(QString::fromLatin1(form.row));
    d->row->setSpacing(form.rowSpacing);
    d->row->setContentsMargins(form.rowLeftMargin, 0, 0, 0);
    d->text->setObjectName(QString::fromLatin1(form.text ? form.text : ""));
    d->nameLine->setObjectName(QString::fromLatin1(form.nameLine ? form.nameLine : ""));
    d->nameLine->setSpacing(form.nameLineSpacing);
    d->spacerHeight = form.spacerHeight;
}

QLineEdit* AbstractMediaWidget::NameEditor() const
{
    if (!d->name) {
        d->name = new QLineEdit(const_cast<AbstractMediaWidget*>(this));
        d->name->setObjectName(QStringLiteral("lineEditName"));
        d->name->setFrame(false);
        SetNameEditable(d->name, false);
        d->name->setFocusPolicy(Qt::ClickFocus);
        d->name->setText(d->nameText);
        d->nameLine->removeItem(d->nameSpace);
        delete d->nameSpace;
        d->nameSpace = nullptr;
        d->nameLine->insertWidget(0, d->name, 1);
        connect(d->name, &QLineEdit::editingFinished, this, &AbstractMediaWidget::FinishEditing);
    }
    return d->name;
}

AbstractMediaWidget::~AbstractMediaWidget() = default;

void AbstractMediaWidget::paintEvent(QPaintEvent*)
{
    // The style draws the row's background and border, so that style sheet rules on the row's
    // properties ("accept-drop" among them) apply to it.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!d->nameSpace)
        return;
    const QRect space = d->nameSpace->geometry();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(space, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(d->nameText, Qt::ElideRight, space.width()));
}

QString AbstractMediaWidget::ShownName() const { return d->name ? d->name->text() : d->nameText; }

void AbstractMediaWidget::AddPreviewParts(bool relinks)
{
    // Built when preview mode first needs them: a bin opened in list mode stays light.
    d->previewParts = true;
    d->relinks = relinks;
    if (d->mode == PreviewMode)
        BuildPreviewParts();
}

void AbstractMediaWidget::BuildPreviewParts()
{
    if (d->thumbnail)
        return;
    d->thumbnail = new kivo::AnimatedThumbnail(this);
    d->thumbnail->setObjectName(QStringLiteral("labelPreview"));
    d->thumbnail->setFixedSize(ThumbnailWidth, ThumbnailHeight);
    d->thumbnail->setAlignment(Qt::AlignCenter);
    d->thumbnail->setProperty("special-style", QStringLiteral("media-thumbnail"));
    d->row->insertWidget(0, d->thumbnail);
    if (d->relinks)
        connect(d->thumbnail, &kivo::AnimatedThumbnail::SignalClicked, this, &AbstractMediaWidget::RelinkAsset);
    d->description = new DescriptionLabel(this);
    d->description->setObjectName(QStringLiteral("labelDescription"));
    d->description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->text->addWidget(d->description);
    d->text->addItem(new QSpacerItem(20, d->spacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

const qvtl::QvID& AbstractMediaWidget::ID() const { return d->id; }

int AbstractMediaWidget::Kind() const { return d->kind; }

int AbstractMediaWidget::DisplayMode() const { return d->mode; }

kivo::AnimatedThumbnail* AbstractMediaWidget::Thumbnail() const { return d->thumbnail; }

QLabel* AbstractMediaWidget::Description() const { return d->description; }

QLabel* AbstractMediaWidget::WarningLabel() const { return d->warning; }

void AbstractMediaWidget::SetWarnings(const QStringList& warnings)
{
    if (warnings.isEmpty()) {
        if (d->warning)
            d->warning->hide();
        return;
    }
    if (!d->warning) {
        d->warning = new QLabel(this);
        d->warning->setObjectName(QStringLiteral("labelWarning"));
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setHeightForWidth(d->warning->sizePolicy().hasHeightForWidth());
        d->warning->setSizePolicy(policy);
        const QString path = QStringLiteral(":/images/images/exclamation.png");
        d->warning->setPixmap(QPixmap(path));
        d->warning->setProperty("pixmap-path", path);
        d->warning->hide();
        // The warning stands before the properties button.
        const int at = d->properties ? d->nameLine->indexOf(d->properties) : -1;
        d->nameLine->insertWidget(at, d->warning, 0, Qt::AlignTop);
    }
    const QString tip = warnings.join(QStringLiteral("\n\n"));
    QTimer::singleShot(0, d->warning, [label = d->warning, tip] {
        label->setToolTip(tip);
        label->show();
    });
}

void AbstractMediaWidget::AddIndicator(QWidget* indicator)
{
    indicator->setParent(this);
    const int at = d->properties ? d->nameLine->indexOf(d->properties) : -1;
    d->nameLine->insertWidget(at, indicator, 0, Qt::AlignTop);
}

QToolButton* AbstractMediaWidget::AddPropertiesButton(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("toolButtonProperties"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QStringLiteral("cog-properties-information"));
    button->setProperty("no-background", true);
    button->setProperty("icon-only", true);
    // Translated in the row's own class's context.
    button->setToolTip(QCoreApplication::translate(metaObject()->className(), "Show Properties"));
    AddIndicator(button);
    d->properties = button;
    connect(button, &QToolButton::clicked, this, [this, weak = std::weak_ptr<ledra::AbstractAsset>(asset)] {
        if (const auto locked = weak.lock())
            emit ShowProperties(locked);
    });
    return button;
}

bool AbstractMediaWidget::IsLoadingPreview() const { return d->loading; }

void AbstractMediaWidget::SetLoadingPreview(bool loading)
{
    d->loading = loading;
    UpdateAnimation();
}

void AbstractMediaWidget::UpdateAnimation()
{
    if (d->mode != PreviewMode)
        d->loading = false;
    if (d->thumbnail)
        d->thumbnail->SetAnimated(d->mode == PreviewMode && Animates());
}

void AbstractMediaWidget::SetDisplayMode(int mode)
{
    d->mode = mode;
    if (!d->previewParts)
        return;
    const bool preview = mode == PreviewMode;
    setFixedHeight(preview ? 68 : 23);
    if (preview && d->previewWaitsForShow)
        return;
    if (preview)
        BuildPreviewParts();
    if (!d->thumbnail)
        return;
    d->thumbnail->setVisible(preview);
    d->description->setVisible(preview);
    if (preview)
        Refresh();
    UpdateAnimation();
}

void AbstractMediaWidget::Refresh()
{
    const QString stored = StoredName();
    if (stored != d->nameText) {
        d->nameText = stored;
        update();
    }
    if (d->name && (!d->name->hasFocus() || d->name->isReadOnly()))
        d->name->setText(StoredName());
    if (d->description && d->mode == PreviewMode && !d->previewWaitsForShow) {
        d->description->setText(DescriptionText());
        RequestPreview();
    }
    UpdateAnimation();
}

void AbstractMediaWidget::WaitForShowToPreview()
{
    if (!isVisible())
        d->previewWaitsForShow = true;
}

void AbstractMediaWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PreviewIfInSight();
}

void AbstractMediaWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    PreviewIfInSight();
}

void AbstractMediaWidget::PreviewIfInSight()
{
    // The view shows a row widget as it takes it in, out of sight above the viewport, before it
    // places it: only a row shown within its parent's area is in sight. A row scrolled into sight
    // from near the viewport is moved there.
    if (!d->previewWaitsForShow || !isVisible() || !parentWidget() || !parentWidget()->rect().intersects(geometry()))
        return;
    d->previewWaitsForShow = false;
    SetDisplayMode(d->mode);
}

void AbstractMediaWidget::ShowPreview(const QImage& preview)
{
    d->loading = false;
    if (d->thumbnail)
        d->thumbnail->setPixmap(QPixmap::fromImage(preview));
    UpdateAnimation();
}

void AbstractMediaWidget::ShowErrorPreview()
{
    d->loading = false;
    UpdateAnimation();
    if (!d->thumbnail)
        return;
    // A crossed-out frame: drawn here so that no picture file is needed.
    QPixmap pixmap(ThumbnailWidth, ThumbnailHeight);
    pixmap.fill(QColor(40, 40, 40));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(200, 60, 60), 2));
    painter.drawRect(1, 1, ThumbnailWidth - 2, ThumbnailHeight - 2);
    painter.drawLine(0, 0, ThumbnailWidth, ThumbnailHeight);
    painter.drawLine(0, ThumbnailHeight, ThumbnailWidth, 0);
    d->thumbnail->setPixmap(pixmap);
}

void AbstractMediaWidget::BeginRename(bool)
{
    QLineEdit* editor = NameEditor();
    SetNameEditable(editor, true);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void AbstractMediaWidget::CancelRename()
{
    if (!d->name)
        return;
    d->name->setText(StoredName());
    SetNameEditable(d->name, false);
}

void AbstractMediaWidget::FinishEditing()
{
    if (!d->name || d->name->isReadOnly())
        return;
    SetNameEditable(d->name, false);
    const QString name = d->name->text().trimmed();
    const bool changed = !name.isEmpty() && name != StoredName();
    if (!changed)
        d->name->setText(StoredName());
    NameEdited(name, changed);
}

void AbstractMediaWidget::NameEdited(const QString& name, bool changed)
{
    if (changed)
        emit RenameRequested(name);
}

void AbstractMediaWidget::SetDropContext(const std::shared_ptr<ledra::Project>& project,
                                         const QStringList& mediaFormats)
{
    d->project = project;
    d->mediaFormats = mediaFormats;
}

std::shared_ptr<ledra::Project> AbstractMediaWidget::DropProject() const { return d->project.lock(); }

const QStringList& AbstractMediaWidget::MediaFormats() const { return d->mediaFormats; }

void AbstractMediaWidget::SetAcceptDrop(bool accept)
{
    if (property("accept-drop").toBool() == accept)
        return;
    setProperty("accept-drop", accept);
    style()->polish(this);
    update();
}

bool AbstractMediaWidget::CanReplaceWithDrop(const qvtl::QvID& assetID, int dataType, const QDropEvent* event,
                                             const ledra::AssetList& assets) const
{
    if (!event || event->proposedAction() != Qt::LinkAction)
        return false;
    qvtl::QvID source;
    if (!MediaCommon::ReplacementAssetFromPayload(assetID, dataType, event->mimeData(), source))
        return false;
    // An asset of another project is not in this list: such a drag replaces nothing.
    const auto asset = assets.GetByID(source);
    return asset && !asset->IsOffline();
}

void AbstractMediaWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!TakesReplaceDrops(d->kind) || !HasBinItems(event->mimeData())) {
        SetAcceptDrop(false);
        event->ignore();
        return;
    }
    const auto project = DropProject();
    if (!project || !CanReplaceWithDrop(ID(), d->kind, event, project->Assets()))
        event->setDropAction(Qt::IgnoreAction);
    if (event->dropAction() != Qt::IgnoreAction) {
        SetAcceptDrop(true);
        event->acceptProposedAction();
    } else {
        SetAcceptDrop(false);
    }
    // Taken either way: the moves that follow judge the drag again.
    event->accept();
}

void AbstractMediaWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const auto project = TakesReplaceDrops(d->kind) ? DropProject() : nullptr;
    if (project && HasBinItems(event->mimeData()) && CanReplaceWithDrop(ID(), d->kind, event, project->Assets())) {
        SetAcceptDrop(true);
        event->acceptProposedAction();
        return;
    }
    SetAcceptDrop(false);
    event->ignore();
}

void AbstractMediaWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetAcceptDrop(false);
    event->accept();
}

void AbstractMediaWidget::dropEvent(QDropEvent* event)
{
    SetAcceptDrop(false);
    if (!TakesReplaceDrops(d->kind) || !HasBinItems(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit ReplaceAssetDropEvent(event, ID());
}

} // namespace kesp::ui::media
