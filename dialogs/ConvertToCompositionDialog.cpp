/*
 * Asks for the name of a new composite shot and, in the full form, for the source of its
 * properties and the fate of the attributes, then reports the answers in one ConvertLayerToComp
 * signal. The constructor picks the form; both builders start from BuildFrame, which makes the
 * name row, and then add their own rows and the footer. The constructor goes on to use the name
 * field and both footer buttons, so a builder must have set all three. On acceptance, Accepted
 * reads the widgets back.
 */
#include "dialogs/ConvertToCompositionDialog.h"

#include "dialogs/EditingDialogFooter.h"
#include "widgets/StringLengthValidator.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

// Each form has its own translation context, so a text that both use, such as "Name:", is looked
// up separately for each.
QString TrFull(const char* text) { return QCoreApplication::translate("ConvertToCompositionDialog", text); }
QString TrShort(const char* text) { return QCoreApplication::translate("ConvertToCompositionLayersDialog", text); }

QLabel* PropertyLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

QToolButton* OptionButton(QWidget* parent, const char* name, bool checked)
{
    QToolButton* button = DialogToolButton(parent, name, QString());
    button->setCheckable(true);
    button->setChecked(checked);
    // Auto-exclusive buttons form a group with the others of the same parent, so checking one
    // unchecks its partner.
    button->setAutoExclusive(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QWidget* OptionRow(QWidget* parent, const char* name, const char* layoutName, QToolButton*& first,
                   const char* firstName, QToolButton*& second, const char* secondName)
{
    // Each pair needs a row widget of its own. With one common parent all four buttons would
    // exclude each other, and choosing "Leave Here" would uncheck the property source.
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first button starts checked, so a pair has an answer even if the user touches nothing.
    first = OptionButton(row, firstName, true);
    second = OptionButton(row, secondName, false);
    layout->addWidget(first);
    layout->addWidget(second);
    return row;
}

} // namespace

struct ConvertToCompositionDialog::Private {
    int firstLayerType = 0;
    bool severalLayers = false;
    bool shortForm = false;
    QLineEdit* name = nullptr;
    // The four option buttons exist only in the full form and stay null in the short one.
    QToolButton* clip = nullptr;
    QToolButton* sequence = nullptr;
    QToolButton* leave = nullptr;
    QToolButton* move = nullptr;
    QToolButton* ok = nullptr;
    QToolButton* cancel = nullptr;
};

ConvertToCompositionDialog::ConvertToCompositionDialog(const QString& name, int firstLayerType, int kind,
                                                       bool severalLayers, QWidget* parent)
    : KespDialog(TrFull("Make Composite Shot"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    // Registered so that the signal's enum arguments can also travel through queued connections.
    qRegisterMetaType<ConvertToCompFrom>();
    qRegisterMetaType<ConvertToCompAttributes>();
    d->firstLayerType = firstLayerType;
    d->severalLayers = severalLayers;
    // The full form is for exactly one layer of type 0. Type 0 with several layers, or a first
    // layer of type 2, gives the short form.
    d->shortForm = firstLayerType != 0 || severalLayers;
    if (d->shortForm)
        BuildShortForm();
    else
        BuildFullForm(kind);

    // The text goes in before the validator is attached and connected, so setting the initial name
    // does not run the handler below.
    d->name->setText(name);
    auto* validator = new StringLengthValidator(name, d->name->maxLength(), d->name);
    d->name->setValidator(validator);
    connect(validator, &StringLengthValidator::ValidStateChanged, this, [this](bool isValid) {
        d->name->setProperty("valid", isValid);
        // A style sheet rule that depends on a property is not evaluated again when the property
        // changes; removing and reapplying the style makes the new "valid" value show.
        d->name->style()->unpolish(d->name);
        d->name->style()->polish(d->name);
        d->ok->setEnabled(isValid);
    });
    d->name->selectAll();

    SetDefaultButton(d->ok);
    connect(d->ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->cancel, &QToolButton::clicked, this, &ConvertToCompositionDialog::reject);
    // Hooked to the dialog's own accepted signal and not to the button, so every way of accepting
    // the dialog reports the result.
    connect(this, &QDialog::accepted, this, &ConvertToCompositionDialog::Accepted);
}

ConvertToCompositionDialog::~ConvertToCompositionDialog() = default;

// Takes grid row 0 for the name, so callers place their own rows from row 1 on.
DialogBody ConvertToCompositionDialog::BuildFrame(const char* formName, const QSize& size, const QString& nameText,
                                                  Qt::Alignment nameAlignment)
{
    QWidget* content = ContentWidget();
    content->setObjectName(QString::fromLatin1(formName));
    content->setFixedSize(size);
    // A click on the empty panel can take the focus away from the name field.
    content->setFocusPolicy(Qt::ClickFocus);
    content->setProperty("fill-background", QStringLiteral("panel"));
    DialogBody body(content, "gridLayout");
    d->name = new QLineEdit(body.main);
    d->name->setObjectName(QStringLiteral("lineEditName"));
    QLabel* nameLabel = PropertyLabel(body.main, "labelName", nameText, nameAlignment);
    nameLabel->setBuddy(d->name);
    body.grid->addWidget(nameLabel, 0, 0);
    body.grid->addWidget(d->name, 0, 1);
    return body;
}

void ConvertToCompositionDialog::BuildFullForm(int kind)
{
    QWidget* content = ContentWidget();
    const DialogBody body =
        BuildFrame("ConvertToCompositionDialog", QSize(360, 228), TrFull("Name:"), Qt::AlignLeft | Qt::AlignVCenter);
    QBoxLayout* outer = body.outer;
    QWidget* main = body.main;
    QGridLayout* grid = body.grid;
    QLabel* fromLabel = PropertyLabel(main, "labelTakeCompProps", TrFull("Take composite shot properties from:"),
                                      Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(fromLabel, 1, 0, 1, 2);
    grid->addWidget(OptionRow(main, "widgetClipSequence", "horizontalLayout_3", d->clip, "toolButtonClip", d->sequence,
                              "toolButtonSequence"),
                    2, 0, 1, 2);
    // OptionRow fills `d->clip` through its reference parameter, so the buddy can only be set
    // after that call. The same goes for `d->leave` below.
    fromLabel->setBuddy(d->clip);
    QLabel* attributesLabel = PropertyLabel(main, "labelDazezovTransformProps",
                                            TrFull("Dazezov and transform properties:"), Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(attributesLabel, 3, 0, 1, 2);
    grid->addWidget(OptionRow(main, "widgetLeaveMove", "horizontalLayout_2", d->leave, "toolButtonLeave", d->move,
                              "toolButtonMove"),
                    4, 0, 1, 2);
    attributesLabel->setBuddy(d->leave);
    // The stretching spacer takes up the spare height and keeps the rows above it together at the
    // top.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);

    EditingDialogFooter footer(content, "toolButtonOK", TrFull("OK"), TrFull("Cancel"), -1);
    d->ok = footer.action;
    d->cancel = footer.cancel;
    outer->addWidget(footer.widget);

    // `kind` changes only the wording. SequenceKind gives "Selected Clip", "Editor Sequence" and
    // "Move with Clip"; any other value gives the layer and timeline texts. The signal carries the
    // same enum values either way.
    const bool sequence = kind == SequenceKind;
    const char* context = "ConvertToCompositionDialog";
    d->clip->setText(QCoreApplication::translate(context, sequence ? "Selected Clip" : "Selected Layer"));
    d->sequence->setText(QCoreApplication::translate(context, sequence ? "Editor Sequence" : "Current Timeline"));
    d->leave->setText(TrFull("Leave Here"));
    d->move->setText(QCoreApplication::translate(context, sequence ? "Move with Clip" : "Move with Layer"));
    attributesLabel->setText(QStringLiteral("Masks, effects and transform properties:"));

    // Each call places its second widget after its first, so the calls have to follow the chain
    // from the name field to Cancel.
    setTabOrder(d->name, d->clip);
    setTabOrder(d->clip, d->sequence);
    setTabOrder(d->sequence, d->leave);
    setTabOrder(d->leave, d->move);
    setTabOrder(d->move, d->ok);
    setTabOrder(d->ok, d->cancel);
}

// Offers no choices: the message states the fixed outcome, and Accepted sends the matching
// constants. A change to one has to be made in the other as well.
void ConvertToCompositionDialog::BuildShortForm()
{
    QWidget* content = ContentWidget();
    const DialogBody body = BuildFrame("ConvertToCompositionLayersDialog", QSize(440, 190), TrShort("Name:"),
                                       Qt::AlignRight | Qt::AlignVCenter);
    QBoxLayout* outer = body.outer;
    QWidget* main = body.main;
    QGridLayout* grid = body.grid;
    auto* message = new QLabel(TrShort("The composite shot properties will be taken from the current timeline and "
                                       "the selected layer(s) will be moved inside the new composite shot."),
                               main);
    message->setObjectName(QStringLiteral("labelValueMessage"));
    message->setWordWrap(true);
    grid->addWidget(message, 1, 0, 1, 2);
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 0);

    EditingDialogFooter footer(content, "toolButtonOK", TrShort("OK"), TrShort("Cancel"), 12);
    d->ok = footer.action;
    d->cancel = footer.cancel;
    outer->addWidget(footer.widget);
    setTabOrder(d->name, d->ok);
}

void ConvertToCompositionDialog::Accepted()
{
    const QString name = d->name->text();
    // This branch has to return first, because the option buttons read below are null in the short
    // form.
    if (d->shortForm) {
        emit ConvertLayerToComp(name, ConvertFromTimeline, ConvertMoveAttributes);
        return;
    }
    // Testing the first button of each pair is enough, as the two exclude each other. Untouched
    // options send ConvertFromSelection and ConvertLeaveAttributes; choosing only the second
    // button of the lower pair changes the latter to ConvertMoveAttributes.
    emit ConvertLayerToComp(name, d->clip->isChecked() ? ConvertFromSelection : ConvertFromTimeline,
                            d->leave->isChecked() ? ConvertLeaveAttributes : ConvertMoveAttributes);
}

} // namespace kesp::ui::common
