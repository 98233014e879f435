/*
 * Floating option panels that edit the integer parameters of a mask shape generator and rebuild
 * its path on each change. A panel constructor hands BuildForm a table of rows; a value change
 * then runs the row's writer on the generator and calls Regenerate, which rebuilds the path,
 * selects the mask and asks for a render. Rows and editors are parallel vectors joined by index,
 * and the generator is held weakly, so edits do nothing once its owner lets go. Keys reach the
 * panel through an application-wide event filter that steps the same spin boxes. Model messages
 * can close the panel.
 */
#include "viewer/masks/MaskShapeWidget.h"

#include "common/DataType.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KespSignals.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/masks/Mask.h"
#include "viewer/masks/MaskShapeGenerator.h"
#include "widgets/KespDialogTitleBar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace kesp::ui::viewer {

// The weak pointer sits in a holder made here and kept for the panel's whole life, so the other
// methods dereference m_generator without a test; until SetGenerator is called it is empty and
// Generator() gives null.
MaskShapeWidget::MaskShapeWidget(QWidget* parent, const QString& title)
    : KespDialog(title.isEmpty() ? tr("Mask Shapes") : title, parent, common::NoFramelessFlags)
    , m_generator(std::make_unique<std::weak_ptr<MaskShapeGenerator>>())
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.9);
    // Non-modal, so the viewport and the main window still take input while the panel is up.
    setWindowModality(Qt::NonModal);
    if (parent)
        TitleBar()->SetAnchorWidget(parent);
}

MaskShapeWidget::~MaskShapeWidget()
{
    // The application object may already be gone when a panel is destroyed during shutdown, hence
    // the test before touching it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // Lets go of the model while the members still exist, because OnMessage reads m_generator.
    SetModel(nullptr);
}

// A null generator empties the weak reference and leaves the numbers shown as they were; edits
// made after that change neither a mask nor the last-used values.
void MaskShapeWidget::SetGenerator(const std::shared_ptr<MaskShapeGenerator>& generator)
{
    *m_generator = generator;
    if (!generator)
        return;
    // Values go in silently: a ValueChanged here would write each one straight back and regenerate
    // the mask once per row.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].read)
            m_editors[i]->SetValue(m_rows[i].read(*generator), kivo::IntegerEditorWidget::SetSilently);
}

std::shared_ptr<MaskShapeGenerator> MaskShapeWidget::Generator() const { return m_generator->lock(); }

// Linear search over the few editors of a panel. The StepByKey overrides use the result without a
// null test, so the names they pass must stay identical to the editorName of a row given to
// BuildForm.
kivo::IntegerEditorWidget* MaskShapeWidget::Editor(const QString& objectName) const
{
    for (auto* editor : m_editors)
        if (editor->objectName() == objectName)
            return editor;
    return nullptr;
}

// Meant to run once, from a panel's constructor: it replaces m_rows but appends to m_editors, so a
// second call would break the pairing of row i with editor i.
void MaskShapeWidget::BuildForm(const char* context, const QSize& size, std::vector<Row> rows)
{
    QWidget* content = ContentWidget();
    if (content->objectName().isEmpty())
        content->setObjectName(QString::fromLatin1(context));
    content->resize(size);
    content->setWindowOpacity(0.75);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setColumnStretch(1, 1);
    // The rows are moved into the member before anything is connected, because the handlers below
    // look them up by index long after this call has returned.
    m_rows = std::move(rows);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        auto* label = new QLabel(QCoreApplication::translate(context, row.labelText), content);
        label->setObjectName(QString::fromLatin1(row.labelName));
        QStringList keys;
        for (const int key : row.keys)
            keys << QKeySequence(key).toString(QKeySequence::NativeText);
        // The text is translated while it still holds %1, the form in which it was marked for
        // translation, and the key names are put in afterwards. Two keys named Up and Down turn
        // "Points (%1 Keys)" into "Points (Up, Down Keys)".
        label->setToolTip(QCoreApplication::translate(context, row.tooltip).arg(keys.join(QStringLiteral(", "))));
        auto* editor = new kivo::IntegerEditorWidget(content);
        editor->setObjectName(QString::fromLatin1(row.editorName));
        if (row.specialStyle)
            editor->setProperty("special-style", QString::fromLatin1(row.specialStyle));
        // Equal minimum and maximum heights pin the editor at 23 pixels, while its width follows
        // the stretching second column.
        editor->setMinimumSize(0, 23);
        editor->setMaximumSize(16777215, 23);
        // The length of the list picks the SetRange overload. Any other length, such as the empty
        // list of the corner radius, leaves the editor with the range it already has.
        if (row.range.size() == 4)
            editor->SetRange(row.range[0], row.range[1], row.range[2], row.range[3]);
        else if (row.range.size() == 2)
            editor->SetRange(row.range[0], row.range[1]);
        editor->SpinBox()->setSuffix(row.suffix);
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(editor, static_cast<int>(i), 1);
        // Typing, key steps and Reset are meant to meet here. The handler captures the row index,
        // not the loop's reference, and locks the generator for the length of the call so that it
        // cannot vanish between the write and the rebuild.
        connect(editor, &kivo::IntegerEditorWidget::ValueChanged, this, [this, i](int value) {
            if (const auto generator = Generator()) {
                m_rows[i].write(*generator, value);
                Regenerate();
            }
        });
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this,
                [this, i, editor](const QPoint& at) { ShowResetMenu(i, editor->mapToGlobal(at)); });
        m_editors.push_back(editor);
    }
    QMetaObject::connectSlotsByName(content);
    setObjectName(QString::fromLatin1(context));
    // From here until the destructor this object sees the events of the whole application. Qt asks
    // the filter installed last first, so when two panels exist the newer one takes the keys they
    // share.
    QCoreApplication::instance()->installEventFilter(this);
}

// Reset goes back to the row's fixed resetValue, not to the last-used value: star points last set
// to 12 return to 5. These constants repeat the initial values in MaskShapeDefaults, so change
// both together.
void MaskShapeWidget::ShowResetMenu(std::size_t row, const QPoint& at)
{
    QMenu menu(this);
    QAction* reset = menu.addAction(tr("Reset"));
    reset->setShortcut(QKeySequence());
    connect(reset, &QAction::triggered, this,
            [this, row] { m_editors[row]->SpinBox()->setValue(m_rows[row].resetValue); });
    // Blocks in a nested event loop until the menu closes, which is why the menu can live on the
    // stack.
    menu.exec(at);
}

// The path is rebuilt before the selection message goes out, so observers of that message meet the
// new shape. Without a model the result is still true, since the path was regenerated; only the
// selection and the render request are skipped.
bool MaskShapeWidget::Regenerate()
{
    const auto generator = Generator();
    if (!generator)
        return false;
    const auto mask = generator->Mask();
    if (!mask || !generator->Generate())
        return false;
    const auto model = Model();
    if (!model)
        return true;
    common::SelectionChangedMsg select(common::TypeMask, mask->ID(), qvtl::QvID::Null());
    model->Notify(select);
    if (const auto document = model->Document())
        emit document->Signals()->RequestRender();
    return true;
}

// Once the generator or its mask is gone there is no ID to compare, and messages are ignored. A
// removal must match in both type and ID, and a key frame must be on "motionPath"; a key on
// another property of the same mask leaves the panel open.
void MaskShapeWidget::OnMessage(const common::Message& message)
{
    const auto generator = Generator();
    const auto mask = generator ? generator->Mask() : nullptr;
    if (!mask)
        return;
    bool close = false;
    if (const auto* remove = dynamic_cast<const common::RemoveMsg*>(&message))
        close = remove->type == common::TypeMask && remove->id == mask->ID();
    else if (const auto* key = dynamic_cast<const common::InsertKeyFrameMsg*>(&message))
        close = key->id == mask->ID() && key->property == "motionPath";
    // The local flag named close hides the inherited method, so the call has to be qualified.
    if (close)
        QDialog::close();
}

// A null result does not hand the key back: eventFilter still swallows a key listed in PanelKeys,
// it just steps nothing.
kivo::IntegerEditorWidget* MaskShapeWidget::StepByKey(int) { return nullptr; }

bool MaskShapeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested first because only then is the cast to QKeyEvent valid. Just key()
    // is compared, so modifiers make no difference.
    const auto keys = PanelKeys();
    const bool mine = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && !keys.empty()
        && std::find(keys.begin(), keys.end(), static_cast<QKeyEvent*>(event)->key()) != keys.end();
    // Under a modal dialog the keys belong to that dialog and pass on untouched.
    if (mine && !QApplication::activeModalWidget()) {
        if (event->type() == QEvent::ShortcutOverride) {
            // No application shortcut fires on the panel's keys while it is open.
            event->accept();
            return true;
        }
        // This test covers the key press only. With the focus in a spin box the shortcut is still
        // held off above, but the press itself goes through, so arrows typed there act on that
        // box.
        if (!qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget())) {
            if (auto* editor = StepByKey(static_cast<QKeyEvent*>(event)->key())) {
                // Stepping a spin box can leave its text selected; the selection is dropped
                // because the focus is elsewhere.
                if (auto* line = editor->SpinBox()->findChild<QLineEdit*>())
                    line->deselect();
            }
            event->accept();
            return true;
        }
    }
    return KespDialog::eventFilter(watched, event);
}

// Returns true on every path, which tells Qt that Tab was dealt with, so the default focus chain
// is not used even when nothing moves.
bool MaskShapeWidget::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return true;
    std::vector<QWidget*> order;
    for (QWidget* widget : findChildren<QWidget*>()) {
        const auto* line = qobject_cast<QLineEdit*>(widget);
        // A spin box contains a line edit of its own. Counting that as well would give each box
        // two stops, so a line edit qualifies only when it is editable and its parent is not a
        // spin box.
        if (qobject_cast<QAbstractSpinBox*>(widget)
            || (line && !line->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())))
            order.push_back(widget);
    }
    // Tab order follows the screen, top to bottom and then left to right, whatever order the
    // children were created in. Global coordinates make widgets with different parents comparable.
    std::stable_sort(order.begin(), order.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0)), pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const auto found = std::find(order.begin(), order.end(), focus);
    if (found == order.end())
        return true;
    const std::size_t i = static_cast<std::size_t>(found - order.begin());
    const std::size_t n = order.size();
    // Both directions wrap. With two editors, Tab from index 1 gives (1 + 1) % 2 = 0, and Backtab
    // from index 0 gives (0 + 2 - 1) % 2 = 1; adding n first keeps the unsigned index from going
    // below zero. n is at least 1 here because the focus was found in the list.
    if (next)
        order[(i + 1) % n]->setFocus(Qt::TabFocusReason);
    else
        order[(i + n - 1) % n]->setFocus(Qt::BacktabFocusReason);
    return true;
}

// The three panels -------------------------------------------------------------------------------

namespace {

// These casts give null for a generator of another shape, which Writer and Reader rely on to tell
// whether the parameter exists.
MaskPolygonShapeGenerator* AsPolygon(MaskShapeGenerator& g) { return dynamic_cast<MaskPolygonShapeGenerator*>(&g); }
MaskRoundedRectShapeGenerator* AsRounded(MaskShapeGenerator& g)
{
    return dynamic_cast<MaskRoundedRectShapeGenerator*>(&g);
}
MaskStarShapeGenerator* AsStar(MaskShapeGenerator& g) { return dynamic_cast<MaskStarShapeGenerator*>(&g); }

/// A row's writer and reader of one generator parameter and its last-used value.
template <typename G, typename Cast>
std::function<void(MaskShapeGenerator&, int)> Writer(Cast cast, int G::Parameters::*field, int MaskShapeDefaults::*last)
{
    // The last-used value is recorded even if the generator is of another shape; only the
    // parameter write depends on the cast. G cannot be deduced from a pointer to a member of its
    // nested struct, so callers name it, as in Writer<P>.
    return [cast, field, last](MaskShapeGenerator& generator, int value) {
        MaskShapeDefaults::Shared().*last = value;
        if (G* g = cast(generator))
            g->Params().*field = value;
    };
}

template <typename G, typename Cast>
std::function<int(MaskShapeGenerator&)> Reader(Cast cast, int G::Parameters::*field, int MaskShapeDefaults::*last)
{
    // Falls back to the last-used value when the generator has no such parameter.
    return [cast, field, last](MaskShapeGenerator& generator) {
        G* g = cast(generator);
        return g ? g->Params().*field : MaskShapeDefaults::Shared().*last;
    };
}

// Shared by the polygon's roundness and both star roundnesses. Having four values, it takes
// BuildForm's four-argument SetRange.
const std::vector<int> kRoundRange{-99999, 99999, -1000, 1000};

} // namespace

MaskPolygonShapeWidget::MaskPolygonShapeWidget(QWidget* parent)
    : MaskShapeWidget(parent, tr("Polygon"))
{
    using P = MaskPolygonShapeGenerator;
    // The first argument is also the translation context and must equal the one in each
    // QT_TRANSLATE_NOOP, or the lookup at run time misses and the source text is shown. The values
    // of a row follow the order of the fields in Row.
    BuildForm("MaskPolygonShapeWidget", QSize(294, 76),
              {{"labelPoints",
                QT_TRANSLATE_NOOP("MaskPolygonShapeWidget", "Points:"),
                "widgetPoints",
                "property-spinbox",
                {3, 40},
                QString(),
                QT_TRANSLATE_NOOP("MaskPolygonShapeWidget", "Points (%1 Keys)"),
                {Qt::Key_Up, Qt::Key_Down},
                5,
                Writer<P>(AsPolygon, &P::Parameters::points, &MaskShapeDefaults::polygonPoints),
                Reader<P>(AsPolygon, &P::Parameters::points, &MaskShapeDefaults::polygonPoints)},
               {"labelRoundness",
                QT_TRANSLATE_NOOP("MaskPolygonShapeWidget", "Roundness:"),
                "widgetRoundness",
                "property-spinbox",
                kRoundRange,
                QStringLiteral("%"),
                QT_TRANSLATE_NOOP("MaskPolygonShapeWidget", "Roundness (%1 Keys)"),
                {Qt::Key_Left, Qt::Key_Right},
                0,
                Writer<P>(AsPolygon, &P::Parameters::roundness, &MaskShapeDefaults::polygonRoundness),
                Reader<P>(AsPolygon, &P::Parameters::roundness, &MaskShapeDefaults::polygonRoundness)}});
}

// Keep this list in step with the cases of StepByKey: a case missing here is never reached, and a
// key listed without a case is swallowed with no effect.
std::vector<int> MaskPolygonShapeWidget::PanelKeys() const
{
    return {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
}

// Points move by one step per press and roundness by ten; with a single step of 1, Left takes a
// roundness of 25 to 15. The change goes through the spin box, so its range applies.
kivo::IntegerEditorWidget* MaskPolygonShapeWidget::StepByKey(int key)
{
    auto* points = Editor(QStringLiteral("widgetPoints"));
    auto* roundness = Editor(QStringLiteral("widgetRoundness"));
    switch (key) {
    case Qt::Key_Up: points->SpinBox()->stepUp(); return points;
    case Qt::Key_Down: points->SpinBox()->stepDown(); return points;
    case Qt::Key_Left: roundness->SpinBox()->stepBy(-10); return roundness;
    case Qt::Key_Right: roundness->SpinBox()->stepBy(10); return roundness;
    default: return nullptr;
    }
}

MaskRoundedRectShapeWidget::MaskRoundedRectShapeWidget(QWidget* parent)
    : MaskShapeWidget(parent, tr("Rounded Rect"))
{
    using R = MaskRoundedRectShapeGenerator;
    // No range is given, so the limits come from whoever sets them on the editor later. The suffix
    // is translated here because BuildForm uses it as it stands, and its leading space separates
    // it from the number.
    BuildForm("MaskRoundedRectShapeWidget", QSize(288, 47),
              {{"labelRadius",
                QT_TRANSLATE_NOOP("MaskRoundedRectShapeWidget", "Corner Radius:"),
                "widgetRadius",
                nullptr,
                {},
                tr(" pixels"),
                QT_TRANSLATE_NOOP("MaskRoundedRectShapeWidget", "Radius (%1 Keys)"),
                {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right},
                25,
                Writer<R>(AsRounded, &R::Parameters::radius, &MaskShapeDefaults::roundedRectRadius),
                Reader<R>(AsRounded, &R::Parameters::radius, &MaskShapeDefaults::roundedRectRadius)}});
}

void MaskRoundedRectShapeWidget::SetGenerator(const std::shared_ptr<MaskShapeGenerator>& generator)
{
    // Has to come first: a notification from the editor runs the row's writer on whatever
    // Generator() returns, which must already be the new generator.
    MaskShapeWidget::SetGenerator(generator);
    // The radius is announced as it is loaded.
    if (generator)
        if (auto* rounded = AsRounded(*generator))
            Editor(QStringLiteral("widgetRadius"))
                ->SetValue(rounded->Params().radius, kivo::IntegerEditorWidget::SetAndNotify);
}

std::vector<int> MaskRoundedRectShapeWidget::PanelKeys() const
{
    return {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
}

kivo::IntegerEditorWidget* MaskRoundedRectShapeWidget::StepByKey(int key)
{
    auto* radius = Editor(QStringLiteral("widgetRadius"));
    int minimum = 0, maximum = 0, third = 0, fourth = 0;
    // Only the third and fourth values are used, as the low and high ends for the keys; they are
    // read on each press, so a limit changed in between is respected.
    radius->GetRange(minimum, maximum, third, fourth);
    auto* spin = radius->SpinBox();
    switch (key) {
    // With an upper end of 120, a radius of 115 goes to 125 and is cut to 120. The outer max keeps
    // the result from falling below 0.
    case Qt::Key_Up: spin->setValue(std::max(std::min(spin->value() + 10, fourth), 0)); return radius;
    case Qt::Key_Down: spin->stepBy(-10); return radius;
    case Qt::Key_Left: spin->setValue(third); return radius;
    case Qt::Key_Right: spin->setValue(fourth); return radius;
    default: return nullptr;
    }
}

MaskStarShapeWidget::MaskStarShapeWidget(QWidget* parent)
    : MaskShapeWidget(parent, tr("Star"))
{
    using S = MaskStarShapeGenerator;
    // Row order here is the order on screen and so also the Tab order. The ratio and the points
    // have two-value ranges, the roundnesses the shared four-value one.
    BuildForm("MaskStarShapeWidget", QSize(269, 134),
              {{"labelPoints",
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Points:"),
                "widgetPoints",
                nullptr,
                {3, 40},
                QString(),
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Points (%1 Keys)"),
                {Qt::Key_Up, Qt::Key_Down},
                5,
                Writer<S>(AsStar, &S::Parameters::points, &MaskShapeDefaults::starPoints),
                Reader<S>(AsStar, &S::Parameters::points, &MaskShapeDefaults::starPoints)},
               {"labelRatio",
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Ratio:"),
                "widgetRatio",
                nullptr,
                {0, 100},
                QStringLiteral("%"),
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Ratio (%1 Keys)"),
                {Qt::Key_Home, Qt::Key_End},
                50,
                Writer<S>(AsStar, &S::Parameters::ratio, &MaskShapeDefaults::starRatio),
                Reader<S>(AsStar, &S::Parameters::ratio, &MaskShapeDefaults::starRatio)},
               {"labelInnerRoundness",
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Inner Roundness:"),
                "widgetInnerRoundness",
                "property-spinbox",
                kRoundRange,
                QStringLiteral("%"),
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Inner Roundness (%1 Keys)"),
                {Qt::Key_PageUp, Qt::Key_PageDown},
                0,
                Writer<S>(AsStar, &S::Parameters::innerRoundness, &MaskShapeDefaults::starInnerRoundness),
                Reader<S>(AsStar, &S::Parameters::innerRoundness, &MaskShapeDefaults::starInnerRoundness)},
               {"labelOuterRoundness",
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Outer Roundness:"),
                "widgetOuterRoundness",
                "property-spinbox",
                kRoundRange,
                QStringLiteral("%"),
                QT_TRANSLATE_NOOP("MaskStarShapeWidget", "Outer Roundness (%1 Keys)"),
                {Qt::Key_Left, Qt::Key_Right},
                0,
                Writer<S>(AsStar, &S::Parameters::outerRoundness, &MaskShapeDefaults::starOuterRoundness),
                Reader<S>(AsStar, &S::Parameters::outerRoundness, &MaskShapeDefaults::starOuterRoundness)}});
}

std::vector<int> MaskStarShapeWidget::PanelKeys() const
{
    return {Qt::Key_Home,  Qt::Key_End,  Qt::Key_Left,   Qt::Key_Up,
            Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
}

// Points and ratio move by single steps, the roundnesses by ten: from a ratio of 50 Home gives 51,
// while Page Up takes an inner roundness of 50 to 60, assuming a single step of 1.
kivo::IntegerEditorWidget* MaskStarShapeWidget::StepByKey(int key)
{
    auto* points = Editor(QStringLiteral("widgetPoints"));
    auto* ratio = Editor(QStringLiteral("widgetRatio"));
    auto* inner = Editor(QStringLiteral("widgetInnerRoundness"));
    auto* outer = Editor(QStringLiteral("widgetOuterRoundness"));
    switch (key) {
    case Qt::Key_Up: points->SpinBox()->stepUp(); return points;
    case Qt::Key_Down: points->SpinBox()->stepDown(); return points;
    case Qt::Key_Home: ratio->SpinBox()->stepUp(); return ratio;
    case Qt::Key_End: ratio->SpinBox()->stepDown(); return ratio;
    case Qt::Key_Left: outer->SpinBox()->stepBy(-10); return outer;
    case Qt::Key_Right: outer->SpinBox()->stepBy(10); return outer;
    case Qt::Key_PageUp: inner->SpinBox()->stepBy(10); return inner;
    case Qt::Key_PageDown: inner->SpinBox()->stepBy(-10); return inner;
    default: return nullptr;
    }
}

} // namespace kesp::ui::viewer
