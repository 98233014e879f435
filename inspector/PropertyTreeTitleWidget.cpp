/*
 * Builds the name cell of a property row and shows its key-frame state. The item's flags decide
 * once, in the constructor, which parts exist; later state words only change how those parts look.
 * A click on the toggle travels the other way, as signals to the owner. The toggle's two icons are
 * shared by all title widgets and filled on first use.
 */
#include "inspector/PropertyTreeTitleWidget.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace kesp::ui::common {

namespace {

const QString ImageFolder = QStringLiteral(":/images/images/");

// Shared by every title widget until the program ends; never destroyed, so that no pixmap
// outlives the application object.
QIcon& SharedIcon(bool full)
{
    static QIcon* const emptyKey = new QIcon;
    static QIcon* const fullKey = new QIcon;
    return full ? *fullKey : *emptyKey;
}

// Built while still null, so that a failed build is tried again on the next use.
void BuildIcons()
{
    struct Entry {
        QIcon::Mode mode;
        QIcon::State state;
        const char* empty;
        const char* full;
    };
    // The two icons differ only in their On entries, so a full key can show only while the button
    // is checked.
    static const Entry entries[] = {
        {QIcon::Normal, QIcon::Off, "key-frame-empty.png", "key-frame-empty.png"},
        {QIcon::Normal, QIcon::On, "key-frame-empty-checked.png", "key-frame-full-checked.png"},
        {QIcon::Disabled, QIcon::Off, "key-frame-empty-disabled.png", "key-frame-empty-disabled.png"},
        {QIcon::Disabled, QIcon::On, "key-frame-empty-disabled.png", "key-frame-full-disabled.png"},
        {QIcon::Selected, QIcon::Off, "key-frame-empty-hover.png", "key-frame-empty-hover.png"},
        {QIcon::Selected, QIcon::On, "key-frame-empty-checked.png", "key-frame-full-checked.png"},
    };
    for (bool full : {false, true}) {
        QIcon& icon = SharedIcon(full);
        if (!icon.isNull())
            continue;
        for (const Entry& entry : entries)
            icon.addFile(ImageFolder + QLatin1String(full ? entry.full : entry.empty), QSize(), entry.mode,
                         entry.state);
    }
}

} // namespace

PropertyTreeTitleWidget::PropertyTreeTitleWidget(const std::shared_ptr<TreeItem>& item, QWidget* parent)
    : PropertyTreeWidget(item, PartLabel, parent)
{
    QHBoxLayout* layout = Layout();
    layout->setContentsMargins(0, 0, 0, 0);
    // A null item counts as having no flags: it gets the void key mark and no published label.
    const int flags = item ? item->ItemFlags() : 0;
    if (flags & TreeItem::ItemAnimatable) {
        m_keyFrameButton = new QToolButton(this);
        m_keyFrameButton->setCheckable(true);
        m_keyFrameButton->setFocusPolicy(Qt::NoFocus);
        connect(m_keyFrameButton, &QToolButton::clicked, this, &PropertyTreeTitleWidget::OnToggled);
        // Position 0 puts the key part ahead of anything the base class has already placed in the
        // layout.
        layout->insertWidget(0, m_keyFrameButton);
    } else {
        m_keyFrameVoidLabel = new QLabel(this);
        m_keyFrameVoidLabel->setProperty("icon-only", true);
        m_keyFrameVoidLabel->setPixmap(
            KespApplication::LoadPixmap(ImageFolder + QStringLiteral("key-frame-void.png"), devicePixelRatioF()));
        m_keyFrameVoidLabel->setContentsMargins(3, 0, 0, 0);
        layout->insertWidget(0, m_keyFrameVoidLabel);
        // Index 1 is right after the mark just inserted, so the gap separates it from what
        // follows.
        layout->insertSpacing(1, 6);
    }
    if (flags & TreeItem::ItemPublishable) {
        m_publishedLabel = new QLabel(this);
        m_publishedLabel->setPixmap(
            KespApplication::LoadPixmap(ImageFolder + QStringLiteral("publish.png"), devicePixelRatioF()));
        m_publishedLabel->setToolTip(tr("Property is published"));
        layout->addWidget(m_publishedLabel);
    }
    // The stretch takes the spare width, keeping the parts packed at the start of the cell.
    layout->addStretch();
}

PropertyTreeTitleWidget::~PropertyTreeTitleWidget() = default;

const QIcon& PropertyTreeTitleWidget::EmptyKeyIcon()
{
    BuildIcons();
    return SharedIcon(false);
}

const QIcon& PropertyTreeTitleWidget::FullKeyIcon()
{
    BuildIcons();
    return SharedIcon(true);
}

// Bits for parts the row lacks are ignored. For example, 0x5 shows the published mark and checks
// the toggle with the empty key icon, while 0x3 hides the mark and uses the full key icon.
void PropertyTreeTitleWidget::SetKeyFrameState(unsigned state)
{
    if (m_publishedLabel)
        m_publishedLabel->setVisible((state & StatePublished) != 0);
    if (!m_keyFrameButton)
        return;
    BuildIcons();
    const bool animated = (state & StateAnimated) != 0;
    // setChecked does not emit clicked, so showing a state never comes back through OnToggled as a
    // user change.
    m_keyFrameButton->setChecked(animated);
    // The key-frame bit counts only together with the animated bit: 0x2 alone gives an unchecked
    // button with the empty key icon.
    m_keyFrameButton->setIcon(animated && (state & StateKeyFrameHere) ? SharedIcon(true) : SharedIcon(false));
}

QToolButton* PropertyTreeTitleWidget::KeyFrameButton() const { return m_keyFrameButton; }

QLabel* PropertyTreeTitleWidget::KeyFrameVoidLabel() const { return m_keyFrameVoidLabel; }

QLabel* PropertyTreeTitleWidget::PublishedLabel() const { return m_publishedLabel; }

void PropertyTreeTitleWidget::OnToggled(bool checked)
{
    // The selection request goes out first, so directly connected receivers handle it before the
    // animation change. The button has already flipped itself by now, and `checked` is its new
    // state.
    emit SelectItem();
    emit SetPropertyIsAnimated(checked);
}

} // namespace kesp::ui::common
