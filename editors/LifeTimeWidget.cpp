/*
 * Drives the over-life panel: a property list on top, and below it either the curve page or the
 * colour page. Selection messages lead to one target, a particle system or a free emitter system,
 * which is handed to the graph and the colour editor before the property list is rebuilt. Choosing
 * a list row then picks the page and the property to edit. The number boxes and the graph feed
 * each other: the graph reports its selected keyframe, the boxes send back previews and commits.
 * Visibility is gated by `hasObject`, and edits by presets use the stored target and property key.
 */
#include "editors/LifeTimeWidget.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "editors/LifeTimeColor.h"
#include "editors/LifeTimeGraph.h"
#include "editors/OverlifeListModel.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "widgets/StackedWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace kesp::ui::composition {

namespace {

// Wraps the object with its concrete shared_ptr type, as the keyframe commands take it. The target
// must not be empty, because it is dereferenced without a test; SetOverlifePreset checks that
// first.
boost::any ObjectOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return boost::any(*system);
    return boost::any(boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target));
}

} // namespace

void SetOverlifePreset(const std::shared_ptr<common::CommonModel>& model, const OverlifeTarget& target,
                       const std::string& key, int preset)
{
    // These tests come before the transaction is opened, so a call that can do nothing opens no
    // undo step.
    if (!model || !target || key.empty())
        return;
    const std::shared_ptr<ledra::PropertyManager> properties = OverlifeProperties(target);
    if (!properties)
        return;
    // Lives until the function returns, so it spans both loops and one undo brings the old
    // keyframes back and takes the preset's away together.
    const common::CommandTransaction step(model, QWidget::tr("Set Preset"));
    const int kind = OverlifeTargetKind(target);
    const boost::any object = ObjectOf(target);
    ledra::KeyFrameList& keyFrames = properties->KeyFrames(key);
    // The old keyframes go first. If the inserts came first, the list of identifiers would hold
    // the new keyframes too and this loop would remove them again.
    for (const qvtl::QvID& id : keyFrames.Identifiers())
        common::CommonModel::Push(
            model, new common::RemoveKeyFrameCmd(model, kind, object, key, keyFrames.GetByID(id), nullptr, false));
    // -10 and 10 are the limits of the graph's value axis, so the preset is built for the full
    // range the curve can show.
    for (const std::shared_ptr<ledra::KeyFrame>& keyFrame : OverlifeListModel::PresetKeyFrames(preset, -10, 10))
        common::CommonModel::Push(model,
                                  new common::InsertKeyFrameCmd(model, kind, object, key, keyFrame, nullptr, false));
}

// Widgets are raw pointers because Qt's parent-child tree owns them; this struct only refers to
// them.
struct LifeTimeWidget::Private {
    kivo::ElidedLabel* labelBreadcrumb = nullptr;
    QListView* listView = nullptr;
    common::StackedWidget* stackedWidgetContents = nullptr;
    QWidget* graphContainer = nullptr;
    LifeTimeGraph* lifeTimeGraph = nullptr;
    QToolButton* presetButtons[4] = {};
    QLabel* labelPropertyName = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxLife = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxPropertyValue = nullptr;
    LifeTimeColor* lifeTimeColor = nullptr;
    // Owned by the widget as its QObject parent; the QPointer turns null if the model is
    // destroyed.
    QPointer<OverlifeListModel> listModel;
    /// The object and property the panel edits.
    OverlifeTarget target;
    // Key of the row last chosen in the list. It is set for colour properties as well as curves,
    // and SetPreset reads it.
    std::string propertyKey;
    // Gate for setVisible: while it is false, a request to show the panel hides it instead.
    bool hasObject = false;
};

namespace {

// Unlike NameOf and ObjectOf, this accepts an empty target and answers with the null ID, so
// callers may compare or look up without testing first.
qvtl::QvID IdOf(const OverlifeTarget& target)
{
    if (!target)
        return qvtl::QvID::Null();
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return (*system)->ID();
    return boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target)->ID();
}

// The target must not be empty; UpdateBreadcrumb tests it before calling.
std::wstring NameOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return (*system)->Name();
    return boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target)->Name();
}

// Uses the bare class name as translation context. QObject's tr() would use the name with its
// namespaces, and look the texts up under a different context.
QString Tr(const char* text) { return QCoreApplication::translate("LifeTimeWidget", text); }

/// The distinct objects of kind `T` whose rows hold a selected item (or are one).
template <typename T>
std::set<std::shared_ptr<T>> SelectedOwners(const CompositionModel& model, int dataType)
{
    // The set removes duplicates: two selected items inside the same system count as one owner, so
    // the caller's size tests count objects and not rows. Its order follows pointer values and
    // means nothing, so take an element only when the size is one.
    std::set<std::shared_ptr<T>> owners;
    for (auto it = model.Selection().cbegin(); it != model.Selection().cend(); ++it)
        for (const qvtl::QvID& id : it.value()) {
            // An ID without a row, or a row without an ancestor of the wanted type, is skipped and
            // not treated as an error.
            const auto row = model.TreeItemForID(id);
            if (!row)
                continue;
            const auto owner = common::TreeItem::FindAncestorByDataType(row, dataType);
            if (!owner)
                continue;
            const boost::any object = model.Object(owner->ID(), common::TypeNone);
            // The pointer form of any_cast gives null when the object has another type, so a
            // mismatch is skipped where the reference form would throw.
            if (const auto* found = boost::any_cast<std::shared_ptr<T>>(&object); found && *found)
                owners.insert(*found);
        }
    return owners;
}

} // namespace

// Builds the layout in code, then sets the texts, then the models, and connects signals last, so
// that filling the boxes with start values triggers no edits.
LifeTimeWidget::LifeTimeWidget(const qvtl::QvID& panelId, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LifeTimeWidget"));
    resize(309, 524);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->labelBreadcrumb = new kivo::ElidedLabel(this);
    d->labelBreadcrumb->setObjectName(QStringLiteral("labelBreadcrumb"));
    d->labelBreadcrumb->setMaximumSize(1000, QWIDGETSIZE_MAX);
    d->labelBreadcrumb->setText(QStringLiteral("Breadcrumb (navigation)"));
    verticalLayout->addWidget(d->labelBreadcrumb);
    d->listView = new QListView(this);
    d->listView->setObjectName(QStringLiteral("listView"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(0);
    expanding.setVerticalStretch(1);
    d->listView->setSizePolicy(expanding);
    d->listView->setFocusPolicy(Qt::NoFocus);
    verticalLayout->addWidget(d->listView);
    d->stackedWidgetContents = new common::StackedWidget(this);
    d->stackedWidgetContents->setObjectName(QStringLiteral("stackedWidgetContents"));
    verticalLayout->addWidget(d->stackedWidgetContents);

    // Created without a parent; adding it to the stacked widget below gives it one, and with it an
    // owner. The colour page is handled the same way.
    d->graphContainer = new QWidget();
    d->graphContainer->setObjectName(QStringLiteral("graphContainer"));
    auto* gridLayout = new QGridLayout(d->graphContainer);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setContentsMargins(0, 6, 0, 0);
    auto* layoutPreset = new QHBoxLayout();
    layoutPreset->setObjectName(QStringLiteral("layoutPreset"));
    layoutPreset->setSpacing(6);
    layoutPreset->setContentsMargins(0, 0, 0, 0);
    layoutPreset->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* labelPreset = new QLabel(d->graphContainer);
    labelPreset->setObjectName(QStringLiteral("labelPreset"));
    layoutPreset->addWidget(labelPreset);
    // Icons, tooltips and presets are matched by position alone: button i gets icon i, tip i and
    // preset Flat + i. Reordering one of them means reordering all three.
    const char* icons[4] = {"graph-flat", "graph-decline", "graph-curve-down", "graph-curve-up"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(d->graphContainer);
        button->setObjectName(QStringLiteral("toolButtonPreset%1").arg(i + 1));
        button->setFocusPolicy(Qt::NoFocus);
        button->setArrowType(Qt::LeftArrow);
        button->setProperty("icon-only", true);
        button->setProperty("no-background", true);
        button->setProperty("icon-image", QString::fromLatin1(icons[i]));
        layoutPreset->addWidget(button);
        d->presetButtons[i] = button;
    }
    layoutPreset->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(layoutPreset, 0, 0, 1, 2);
    d->lifeTimeGraph = new LifeTimeGraph(d->graphContainer);
    d->lifeTimeGraph->setObjectName(QStringLiteral("lifeTimeGraph"));
    // Without tracking, Qt sends move events only while a button is held, and the graph could not
    // follow the hovered keyframe.
    d->lifeTimeGraph->setMouseTracking(true);
    d->lifeTimeGraph->setMinimumSize(0, 150);
    d->lifeTimeGraph->setFocusPolicy(Qt::ClickFocus);
    gridLayout->addWidget(d->lifeTimeGraph, 1, 0, 1, 2);
    auto* labelBirth = new QLabel(d->graphContainer);
    labelBirth->setObjectName(QStringLiteral("labelBirth"));
    labelBirth->setEnabled(false);
    labelBirth->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    gridLayout->addWidget(labelBirth, 2, 0);
    auto* labelDeath = new QLabel(d->graphContainer);
    labelDeath->setObjectName(QStringLiteral("labelDeath"));
    labelDeath->setEnabled(false);
    labelDeath->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop);
    gridLayout->addWidget(labelDeath, 2, 1);
    auto* labelLife = new QLabel(d->graphContainer);
    labelLife->setObjectName(QStringLiteral("labelLife"));
    labelLife->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout->addWidget(labelLife, 3, 0);
    d->doubleSpinBoxLife = new kivo::DoubleScrubberSpinBox(d->graphContainer);
    d->doubleSpinBoxLife->setObjectName(QStringLiteral("doubleSpinBoxLife"));
    d->doubleSpinBoxLife->setFocusPolicy(Qt::NoFocus);
    d->doubleSpinBoxLife->setDecimals(1);
    // 0 to 100 percent with one decimal gives steps of 0.1, which match the graph's life locations
    // 0 to 1000 one to one.
    d->doubleSpinBoxLife->setRange(0, 100);
    gridLayout->addWidget(d->doubleSpinBoxLife, 3, 1);
    d->labelPropertyName = new QLabel(d->graphContainer);
    d->labelPropertyName->setObjectName(QStringLiteral("labelPropertyName"));
    d->labelPropertyName->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    d->labelPropertyName->setText(QStringLiteral("<Acceleration (X):>"));
    gridLayout->addWidget(d->labelPropertyName, 4, 0);
    d->spinBoxPropertyValue = new kivo::IntegerScrubberSpinBox(d->graphContainer);
    d->spinBoxPropertyValue->setObjectName(QStringLiteral("spinBoxPropertyValue"));
    d->spinBoxPropertyValue->setFocusPolicy(Qt::NoFocus);
    // Percent of the curve's value: -1000 to 1000 here stands for -10 to 10 in the graph.
    d->spinBoxPropertyValue->setRange(-1000, 1000);
    d->spinBoxPropertyValue->setValue(100);
    gridLayout->addWidget(d->spinBoxPropertyValue, 4, 1);
    gridLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 2);
    d->stackedWidgetContents->addWidget(d->graphContainer);
    d->lifeTimeColor = new LifeTimeColor();
    d->lifeTimeColor->setObjectName(QStringLiteral("lifeTimeColor"));
    d->stackedWidgetContents->addWidget(d->lifeTimeColor);

    labelPreset->setText(Tr("Preset:"));
    const char* tips[4] = {"Constant value over time", "Decreasing value over time", "Linear increase then decrease",
                           "Curved increase of the value"};
    for (int i = 0; i < 4; ++i)
        d->presetButtons[i]->setToolTip(Tr(tips[i]));
    labelBirth->setText(Tr("Birth"));
    labelBirth->setToolTip(Tr("This side is the particle's birth"));
    labelDeath->setText(Tr("Death"));
    labelDeath->setToolTip(Tr("This side is the particle's death"));
    labelLife->setText(Tr("Life:"));
    d->doubleSpinBoxLife->setSuffix(Tr(" %"));
    d->spinBoxPropertyValue->setSuffix(Tr(" %"));

    d->lifeTimeGraph->SetPanelID(panelId);
    d->listModel = new OverlifeListModel(this);
    d->listModel->Reset();
    // Must precede the selectionChanged connection below, since setModel gives the view a new
    // selection model and a connection to the earlier one would be lost.
    d->listView->setModel(d->listModel);
    setMaximumWidth(1000);

    connect(d->listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // A change that only deselects leaves the current property in place, so the panel
                // keeps a property to edit.
                if (selected.isEmpty())
                    return;
                SelectProperty(selected.first().indexes().value(0));
                // A newly chosen property starts with no selected keyframe, so the boxes are
                // emptied and disabled.
                UpdateKeyFrameFields(-1, 0.0f);
            });
    // Covers changes to which rows are shown as background curves; the whole set is rebuilt each
    // time.
    connect(d->listModel, &QAbstractItemModel::dataChanged, this, [this] { UpdateOverlayCurves(); });
    for (int i = 0; i < 4; ++i)
        connect(d->presetButtons[i], &QToolButton::clicked, this,
                [this, i] { SetPreset(Model(), OverlifePreset::Flat + i); });
    connect(d->lifeTimeGraph, &LifeTimeGraph::SignalSelectedKeyFrameChanged, this,
            [this](int32_t location, float value) { UpdateKeyFrameFields(location, value); });
    // Turns percent into a life location: 37.5 becomes 375. It reads the box again when the edit
    // ends, so the commit uses the final value and closes the run of previews as one undo step.
    const auto lifeCommit = [this] {
        d->lifeTimeGraph->SetSelectedKeyFrameLocation(static_cast<int>(d->doubleSpinBoxLife->value() * 10), true);
    };
    // Each change while typing or dragging is only a preview (`false`). Committing here would put
    // an undo step on the stack for every intermediate value.
    connect(d->doubleSpinBoxLife, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { d->lifeTimeGraph->SetSelectedKeyFrameLocation(static_cast<int>(v * 10), false); });
    connect(d->doubleSpinBoxLife, &QDoubleSpinBox::editingFinished, this, lifeCommit);
    connect(d->doubleSpinBoxLife, &kivo::DoubleScrubberSpinBox::MouseReleased, this, lifeCommit);
    // Turns percent into a curve value: 250 becomes 2.5. Preview and commit are split as for the
    // life box.
    const auto valueCommit = [this] {
        d->lifeTimeGraph->SetSelectedKeyFrameValue(static_cast<float>(d->spinBoxPropertyValue->value() * 0.01), true);
    };
    connect(d->spinBoxPropertyValue, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int v) { d->lifeTimeGraph->SetSelectedKeyFrameValue(static_cast<float>(v * 0.01), false); });
    connect(d->spinBoxPropertyValue, &QSpinBox::editingFinished, this, valueCommit);
    connect(d->spinBoxPropertyValue, &kivo::IntegerScrubberSpinBox::MouseReleased, this, valueCommit);
    // An explicit hide, so that showing the parent does not show the panel as well. It appears
    // once a selection supplies an object.
    QWidget::setVisible(false);
}

LifeTimeWidget::~LifeTimeWidget() = default;

// A show request made without an object is dropped, not remembered; UpdateFromSelection shows the
// panel itself when an object turns up.
void LifeTimeWidget::setVisible(bool visible) { QWidget::setVisible(visible && d->hasObject); }

void LifeTimeWidget::ModelChanged(const std::shared_ptr<CompositionModel>& oldModel,
                                  const std::shared_ptr<CompositionModel>& newModel)
{
    if (!newModel)
        return;
    // Both editors get the model before the selection is read, because the graph ignores a
    // property set without a model.
    d->lifeTimeGraph->SetModel(newModel);
    d->lifeTimeColor->SetModel(newModel);
    // Another model means the old target belongs to something else. Clearing it keeps SetTarget
    // from taking an equal ID for the same object, and lets an empty selection hide the panel.
    if (newModel != oldModel)
        d->target = OverlifeTarget();
    UpdateFromSelection(newModel);
}

// Decides from the number of distinct selected systems (p) and emitters (e). One system wins, even
// beside its own emitter; otherwise exactly one emitter is needed. Other mixes hide the panel.
void LifeTimeWidget::UpdateFromSelection(const std::shared_ptr<CompositionModel>& model)
{
    if (!model)
        return;
    const auto systems = SelectedOwners<pyxa::ParticleSystem>(*model, common::TypeParticleSystem);
    const auto emitters = SelectedOwners<pyxa::FreeEmitterSystem>(*model, common::TypeMobileEmitter);
    const std::size_t p = systems.size();
    const std::size_t e = emitters.size();
    if (p == 0 && e == 0) {
        // An empty selection keeps what the panel shows.
        if (d->target)
            return;
        d->hasObject = false;
        setVisible(false);
        return;
    }
    // Several systems have no single curve to edit. The target is kept, so selecting that system
    // again shows the panel with the property chosen before.
    if (p >= 2) {
        d->hasObject = false;
        setVisible(false);
        return;
    }
    d->hasObject = true;
    if (p == 0) {
        if (e != 1) {
            setVisible(false);
            return;
        }
        SetTarget(OverlifeTarget(*emitters.begin()), (*emitters.begin())->ID());
        setVisible(true);
        UpdateBreadcrumb(model);
        return;
    }
    const auto& system = *systems.begin();
    // When a system's row lies below its emitter's, one selected item finds both owners, giving p
    // = 1 and e = 1. That pair is accepted as the system; a system next to an unrelated emitter is
    // ambiguous and hides the panel.
    if (e == 1 && system->ParentID() != (*emitters.begin())->ID()) {
        setVisible(false);
        return;
    }
    setVisible(true);
    SetTarget(OverlifeTarget(system), system->ID());
    UpdateBreadcrumb(model);
}

void LifeTimeWidget::SetTarget(const OverlifeTarget& target, const qvtl::QvID& id)
{
    const auto model = Model();
    if (!model)
        return;
    // Selecting the same object again, or another item inside it, must not reset the property list
    // and lose the chosen property.
    if (d->target && IdOf(d->target) == id)
        return;
    d->target = target;
    // Graph and colour editor take the object before the list is reset, because the reset selects
    // the first row, which sets the graph's property, and the graph ignores that without a target.
    d->lifeTimeGraph->SetObject(d->target);
    d->lifeTimeColor->Target() = d->target;
    ResetPropertyList();
    UpdateEnabled(model);
}

// A locked layer disables the whole panel. A target for which the model finds no layer stays
// enabled.
void LifeTimeWidget::UpdateEnabled(const std::shared_ptr<CompositionModel>& model)
{
    const auto layer = d->target ? model->GetLayer(IdOf(d->target), common::TypeNone) : nullptr;
    setEnabled(!layer || !layer->IsLocked());
}

void LifeTimeWidget::ResetPropertyList()
{
    d->listModel->Reset();
    UpdateOverlayCurves();
    // Selecting the first row runs SelectProperty through the selectionChanged connection, which
    // is what fills the page below.
    d->listView->selectionModel()->select(d->listModel->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    UpdateKeyFrameFields(-1, 0.0f);
}

void LifeTimeWidget::SelectProperty(const QModelIndex& index)
{
    // The caller passes a default index when the selection range is empty, so an invalid index is
    // expected here and keeps the current property.
    if (!index.isValid() || index.row() >= static_cast<int>(d->listModel->Rows().size()))
        return;
    const OverlifeProperty& row = d->listModel->Rows()[static_cast<std::size_t>(index.row())];
    d->propertyKey = row.key.toStdString();
    if (row.kind == OverlifePropertyKind::Curve) {
        d->lifeTimeGraph->setMinimumHeight(150);
        d->stackedWidgetContents->setCurrentWidget(d->graphContainer);
        d->lifeTimeGraph->SetProperty(d->propertyKey);
        d->labelPropertyName->setText(QStringLiteral("%1:").arg(row.label));
    } else {
        // Drops the 150 pixel minimum that the curve page needs, so the hidden graph does not
        // demand height while the colour page is shown.
        d->lifeTimeGraph->setMinimumHeight(0);
        d->stackedWidgetContents->setCurrentWidget(d->lifeTimeColor);
        d->lifeTimeColor->SlotListSelectionChanged(d->propertyKey);
    }
}

// Shows the graph's selected keyframe; location -1 means none, which disables both boxes and shows
// 0 and 100. Location 375 with value 2.5 shows 37.5 % and 250 %. Fractions of a percent are cut
// off: 1.239 shows 123.
void LifeTimeWidget::UpdateKeyFrameFields(int location, float value)
{
    // With signals on, setValue would call back into the graph as a preview edit of the keyframe
    // being reported. The earlier blocking states are kept and restored, so a caller's own block
    // survives.
    const bool lifeBlocked = d->doubleSpinBoxLife->blockSignals(true);
    const bool valueBlocked = d->spinBoxPropertyValue->blockSignals(true);
    const bool any = location != -1;
    d->doubleSpinBoxLife->setEnabled(any);
    d->spinBoxPropertyValue->setEnabled(any);
    d->doubleSpinBoxLife->setValue(any ? location / 10.0 : 0.0);
    d->spinBoxPropertyValue->setValue(any ? static_cast<int>(value * 100.0f) : 100);
    d->doubleSpinBoxLife->blockSignals(lifeBlocked);
    d->spinBoxPropertyValue->blockSignals(valueBlocked);
}

void LifeTimeWidget::UpdateBreadcrumb(const std::shared_ptr<CompositionModel>& model)
{
    if (!model || !d->target)
        return;
    const auto shot = model->Composition();
    const auto layer = model->GetLayer(IdOf(d->target), common::TypeNone);
    // The three-argument form of arg() replaces all places in one pass, so a name that contains
    // "%2" is left as it is. A missing shot or layer leaves its part empty.
    d->labelBreadcrumb->setText(QStringLiteral("%1 > %2 > %3")
                                    .arg(shot ? QString::fromStdWString(shot->Name()) : QString(),
                                         layer ? QString::fromStdWString(layer->Name()) : QString(),
                                         QString::fromStdWString(NameOf(d->target))));
}

// The two lists run in parallel: colour i belongs to key i, so both are appended together for each
// shown row.
void LifeTimeWidget::UpdateOverlayCurves()
{
    QList<std::string> keys;
    QList<QColor> colors;
    for (const OverlifeProperty& row : d->listModel->Rows())
        if (row.shown) {
            keys.append(row.key.toStdString());
            colors.append(row.color);
        }
    d->lifeTimeGraph->SetOverlayCurves(keys, colors);
}

void LifeTimeWidget::OnMessage(const common::Message& message)
{
    const auto model = Model();
    switch (message.Type()) {
    case common::MsgFieldChange: {
        if (!d->target || !model)
            return;
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        // The renamed object is not compared with the target; rebuilding the text is cheap and
        // gives the same result when another object was renamed.
        if (change.field == common::FieldLayerName || change.field == common::FieldParticleSystemName) {
            UpdateBreadcrumb(model);
        } else if (change.field == 3003) { // a layer's lock
            // Gives null when the changed object is not held as a layer pointer. The test that
            // `*layer` is set also covers `own`: if the two are equal, `own` is not null either
            // and may be dereferenced.
            const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&change.object);
            const auto own = model->GetLayer(IdOf(d->target), common::TypeNone);
            if (layer && *layer && *layer == own)
                setEnabled(!own->IsLocked());
        }
        return;
    }
    case common::MsgRemove: {
        if (!d->target)
            return;
        const auto& removal = static_cast<const common::RemoveMsg&>(message);
        if (removal.id != IdOf(d->target))
            return;
        // The target is cleared here and in both editors, so none of them keeps the removed object
        // alive or edits it. It also makes a later empty selection hide the panel instead of
        // keeping it.
        d->target = OverlifeTarget();
        setVisible(false);
        d->lifeTimeGraph->SetObject(OverlifeTarget());
        d->lifeTimeColor->Target() = OverlifeTarget();
        return;
    }
    // Selection changes are handled even without a target, since this is how the panel gets its
    // first one.
    case common::MsgSelectionChanged: UpdateFromSelection(model); return;
    default: return;
    }
}

// Acts on the stored target and property key; before an object and a property are chosen, or after
// the object is removed, the call does nothing.
void LifeTimeWidget::SetPreset(std::shared_ptr<CompositionModel> model, int preset)
{
    SetOverlifePreset(model, d->target, d->propertyKey, preset);
}

} // namespace kesp::ui::composition
