#include "media/AbstractMediaWidget.h"

#include "engines/kivo/AnimatedThumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace kesp::ui::media {

struct AbstractMediaWidget::Private {
    qvtl::QvID id;
    int kind = 0;
    int mode = ListMode; // the tree sets the bin's mode right after construction
    bool loading = false;
    bool previewParts = false;
    bool relinks = false;
    /// The name is painted into this space until the editor is first needed.
    QSpacerItem* nameSpace = nullptr;
    QString nameText;
    QLineEdit* name = nullptr;
    kivo::AnimatedThumbnail* thumbnail = nullptr;
    QLabel* description = nullptr;
    QLabel* warning = nullptr;
    QVBoxLayout* text = nullptr;
    QHBoxLayout* row = nullptr;
};

AbstractMediaWidget::AbstractMediaWidget(const qvtl::QvID& id, int kind, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->id = id;
    d->kind = kind;
    setProperty("auto-scroll", true);
    d->row = new QHBoxLayout(this);
    d->row->setContentsMargins(4, 0, 0, 0);
    d->row->setSpacing(4);
    d->text = new QVBoxLayout;
    d->text->setSpacing(0);
    // The name is painted; the editor is made when first asked for, so that a bin of thousands
    // of rows carries neither thousands of line editors nor thousands of labels.
    d->nameSpace = new QSpacerItem(0, fontMetrics().height(), QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->text->addItem(d->nameSpace);
    d->row->addLayout(d->text, 1);
}

QLineEdit* AbstractMediaWidget::NameEditor() const
{
    if (!d->name) {
        d->name = new QLineEdit(const_cast<AbstractMediaWidget*>(this));
        d->name->setObjectName(QStringLiteral("lineEditName"));
        d->name->setFrame(false);
        d->name->setReadOnly(true);
        d->name->setFocusPolicy(Qt::ClickFocus);
        d->name->setText(d->nameText);
        d->text->removeItem(d->nameSpace);
        delete d->nameSpace;
        d->nameSpace = nullptr;
        d->text->insertWidget(0, d->name);
        connect(d->name, &QLineEdit::editingFinished, this, &AbstractMediaWidget::FinishEditing);
    }
    return d->name;
}

AbstractMediaWidget::~AbstractMediaWidget() = default;

void AbstractMediaWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!d->nameSpace)
        return;
    QPainter painter(this);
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
    d->description = new QLabel(this);
    d->description->setObjectName(QStringLiteral("labelDescription"));
    d->description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->text->addWidget(d->description);
    d->text->addStretch(1);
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
        d->row->addWidget(d->warning, 0, Qt::AlignTop);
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
    d->row->addWidget(indicator, 0, Qt::AlignTop);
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
    if (preview)
        BuildPreviewParts();
    setFixedHeight(preview ? 68 : 23);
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
    if (d->description && d->mode == PreviewMode) {
        d->description->setText(DescriptionText());
        RequestPreview();
    }
    UpdateAnimation();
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

void AbstractMediaWidget::BeginRename()
{
    QLineEdit* editor = NameEditor();
    editor->setReadOnly(false);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void AbstractMediaWidget::CancelRename()
{
    if (!d->name)
        return;
    d->name->setText(StoredName());
    d->name->setReadOnly(true);
}

void AbstractMediaWidget::FinishEditing()
{
    if (!d->name || d->name->isReadOnly())
        return;
    d->name->setReadOnly(true);
    const QString name = d->name->text().trimmed();
    if (name.isEmpty() || name == StoredName()) {
        d->name->setText(StoredName());
        return;
    }
    emit RenameRequested(name);
}

} // namespace kesp::ui::media
