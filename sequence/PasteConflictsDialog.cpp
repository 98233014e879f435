/*
 * Builds a fixed-size panel of three button-and-label rows and turns a click on a button into that
 * choice's signal followed by accept(). The constructor has Ui::SetupUi fill the content widget
 * first, because the click connections and the default button need the widgets to exist. The
 * Overlay keys end in the same clicked signal as the mouse, so they need no handling of their own.
 * Afterwards focusNextPrevChild sets the default button again each time the focus moves along the
 * tab chain.
 */
#include "sequence/PasteConflictsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::sequence {

namespace {

// Looks texts up under the plain class name; the class's own tr() would search under the
// namespace-qualified name and miss translations filed here.
QString Tr(const char* text) { return QCoreApplication::translate("PasteConflictsDialog", text); }

QToolButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(true);
    button->setChecked(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // The fresh policy starts without the height-for-width flag, so the button's own flag is
    // carried over before the policy is replaced.
    policy.setHeightForWidth(button->sizePolicy().hasHeightForWidth());
    button->setSizePolicy(policy);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("special-style", QString());
    button->setProperty("icon-image", QString::fromLatin1(icon));
    button->setText(Tr(text));
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QToolButton* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(-1);
    label->setProperty("special-style", QStringLiteral("property-label"));
    label->setText(Tr(text));
    // If the label text, or its translation, contains a mnemonic, pressing it moves the focus to
    // this button.
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Holds plain pointers only: the layout and widgets belong to the content widget through Qt's
// parent ownership, so destroying this struct frees none of them.
struct PasteConflictsDialog::Ui {
    QGridLayout* gridLayout = nullptr;
    QToolButton* toolButtonOverlay = nullptr;
    QLabel* labelOverlay = nullptr;
    QToolButton* toolButtonInsert = nullptr;
    QLabel* labelInsert = nullptr;
    QToolButton* toolButtonNewTracks = nullptr;
    QLabel* labelNewTracks = nullptr;

    void SetupUi(QWidget* content)
    {
        // A name already given to the content widget is kept; the constructor later copies
        // whichever name results to the dialog.
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("PasteConflictsDialog"));
        content->resize(380, 120);
        content->setMinimumSize(QSize(380, 120));
        content->setMaximumSize(QSize(380, 120));
        content->setProperty("fill-background", QStringLiteral("panel"));
        gridLayout = new QGridLayout(content);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        gridLayout->setContentsMargins(12, 12, 12, 12);

        toolButtonOverlay = MakeButton(content, "toolButtonOverlay", "Overlay", "edit-overlay");
        // The text lists the keys that overlay, each one alone: taken as one sequence of two
        // presses, Return would wait for Enter and swallow whatever key comes after the dialog.
        const QKeySequence overlayKeys(Tr("Return, Enter"));
        // Must come after MakeButton has set the text, because setText() replaces a button's
        // shortcut with the text's mnemonic. A translation that yields no keys leaves the button
        // without one.
        if (!overlayKeys.isEmpty())
            toolButtonOverlay->setShortcut(QKeySequence(overlayKeys[0]));
        // A button holds one shortcut, so each further key gets its own QShortcut, owned by the
        // button. With "Return, Enter", Return is set above and this loop runs once, for Enter.
        for (int i = 1; i < overlayKeys.count(); ++i) {
            auto* shortcut = new QShortcut(QKeySequence(overlayKeys[i]), toolButtonOverlay);
            QToolButton* button = toolButtonOverlay;
            // animateClick() shows the press and then emits clicked, so the extra key reaches the
            // same handler as the mouse.
            QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->animateClick(); });
        }
        gridLayout->addWidget(toolButtonOverlay, 0, 0, 1, 1);
        labelOverlay = MakeLabel(content, "labelOverlay", "Slice conflicting clips", toolButtonOverlay);
        gridLayout->addWidget(labelOverlay, 0, 1, 1, 1);

        toolButtonInsert = MakeButton(content, "toolButtonInsert", "Insert", "edit-insert");
        gridLayout->addWidget(toolButtonInsert, 1, 0, 1, 1);
        labelInsert = MakeLabel(content, "labelInsert", "Offset conflicting clips", toolButtonInsert);
        gridLayout->addWidget(labelInsert, 1, 1, 1, 1);

        toolButtonNewTracks = MakeButton(content, "toolButtonNewTracks", "Create New Track(s)", "make-composite");
        gridLayout->addWidget(toolButtonNewTracks, 2, 0, 1, 1);
        labelNewTracks = MakeLabel(content, "labelNewTracks", "Place on new track(s)", toolButtonNewTracks);
        gridLayout->addWidget(labelNewTracks, 2, 1, 1, 1);

        QWidget::setTabOrder(toolButtonOverlay, toolButtonInsert);
        QWidget::setTabOrder(toolButtonInsert, toolButtonNewTracks);
        content->setWindowTitle(Tr("Paste Conflict"));
        // Matches slots to child objects by object name, so it runs after every child has been
        // named.
        QMetaObject::connectSlotsByName(content);
    }
};

PasteConflictsDialog::PasteConflictsDialog(QWidget* parent)
    : KespDialog(Tr("Paste Conflict"), parent, common::NoFramelessFlags)
    , ui(std::make_unique<Ui>())
{
    ui->SetupUi(ContentWidget());
    setObjectName(ContentWidget()->objectName());
    connect(ui->toolButtonOverlay, &QToolButton::clicked, this, [this] {
        // The signal goes out before accept(), so a directly connected receiver has finished by
        // the time the dialog reports its result. The other two buttons keep the same order.
        emit Overlay();
        accept();
    });
    connect(ui->toolButtonInsert, &QToolButton::clicked, this, [this] {
        emit Insert();
        accept();
    });
    connect(ui->toolButtonNewTracks, &QToolButton::clicked, this, [this] {
        emit Create();
        accept();
    });
    SetDefaultButton(ui->toolButtonOverlay);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares it.
PasteConflictsDialog::~PasteConflictsDialog() = default;

bool PasteConflictsDialog::focusNextPrevChild(bool next)
{
    // The focus has to move first, otherwise focusWidget() would still return the widget being
    // left.
    const bool result = QWidget::focusNextPrevChild(next);
    QWidget* focused = QApplication::focusWidget();
    // This check is what makes the cast below valid; when the focus is on something else, or
    // nowhere, the dialog is left with no default button.
    if (focused && focused->inherits("QAbstractButton"))
        SetDefaultButton(static_cast<QAbstractButton*>(focused));
    else
        SetDefaultButton(nullptr);
    return result;
}

} // namespace kesp::ui::sequence
