/*
 * Shows a 3D model's import options in a form and holds the user's edits back until they are
 * applied. A list model keeps one value per row, and a widget mapper ties each editor to its row.
 * An edit changes the model, which makes Refresh compare the rows with the asset's options and
 * switch the Update Preview button through a row of its own. Pressing the button writes the rows
 * into the asset, reprocesses its geometry and emits a signal for the views. SetAsset fills the
 * rows and restarts this cycle.
 */
#include "media/model3d/Model3DAdvancedPane.h"

#include "common/NearlyEqual.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "qvtl/matl/AlmostEqual.h"
#include "render/RenderManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

using Options = ledra::Model3DImportOptions;

QString Tr(const char* text) { return QCoreApplication::translate("Model3DAdvancedPane", text); }
// The combo box texts are marked with QT_TRANSLATE_NOOP under the qualified class name. The lookup
// must use that same context: a translation filed there is not found through Tr, whose context is
// the short name, and the source text would be shown.
QString TrList(const char* text) { return QCoreApplication::translate("kesp::ui::common::Model3DAdvancedPane", text); }

// Tells whether the smoothing angle has an effect in a mode. It takes an int because that is how
// the model keeps the mode.
bool Smoothing(int mode)
{
    return mode == Options::GenerateFacetedAutoSmoothing || mode == Options::FromFileAutoSmoothing;
}

} // namespace

// ------------------------------------------------------------------------------------------ model

Model3DAdvancedPaneModel::Model3DAdvancedPaneModel(QObject* parent)
    : QAbstractListModel(parent)
{
    Defaults();
}

Model3DAdvancedPaneModel::~Model3DAdvancedPaneModel() = default;

// Stores each value in the type that setData converts to: double for the scale, float for the
// angle, int for the two enumerations, bool for the rest. It emits nothing, so once a view is
// attached it has to run inside a model reset, as in ResetToDefaults.
void Model3DAdvancedPaneModel::Defaults()
{
    m_values[FlipZYAxis] = false;
    m_values[CenterAnchorPoint] = true;
    m_values[AutoNormalize] = true;
    m_values[ModelScale] = 1.0;
    m_values[ModelUnits] = int(ledra::LinearType_Meter);
    m_values[FlipNormals] = false;
    m_values[UnifyNormals] = false;
    m_values[NormalGenerationMode] = int(Options::FromFile);
    m_values[AutoSmoothingAngle] = 80.0f;
    m_values[FlipUVCoordinates] = false;
    m_values[UpdatePreviewEnabled] = false;
}

int Model3DAdvancedPaneModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant Model3DAdvancedPaneModel::Value(int row) const
{
    if (row < 0 || row >= RowCount)
        return false;
    return m_values[row];
}

// The role is ignored, so display and edit requests get the same raw value. An invalid index has
// row -1 and reads false.
QVariant Model3DAdvancedPaneModel::data(const QModelIndex& index, int) const { return Value(index.row()); }

bool Model3DAdvancedPaneModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.row();
    if (row < 0 || row >= RowCount)
        return false;
    // Brings whatever type an editor delivers to the row's own type. The angle's spin box sends a
    // double, for example, which is kept as a float like the option it is compared with.
    switch (row) {
    case ModelScale: m_values[row] = value.toDouble(); break;
    case AutoSmoothingAngle: m_values[row] = value.toFloat(); break;
    case ModelUnits:
    case NormalGenerationMode: m_values[row] = value.toInt(); break;
    default: m_values[row] = value.toBool(); break;
    }
    const QModelIndex changed = this->index(row, 0);
    // Sent even when the value is the same as before. A slot that writes back into the model must
    // therefore stop by itself, as Refresh does.
    emit dataChanged(changed, changed);
    return true;
}

void Model3DAdvancedPaneModel::ResetToDefaults()
{
    beginResetModel();
    m_asset = nullptr;
    Defaults();
    endResetModel();
}

void Model3DAdvancedPaneModel::SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    beginResetModel();
    m_asset = asset;
    // Without an asset the ten option rows keep their previous values; only the Update Preview row
    // is cleared below.
    if (asset) {
        const Options& options = asset->SessionOptions();
        m_values[FlipZYAxis] = options.FlipZYAxis();
        m_values[CenterAnchorPoint] = options.CenterAnchorPoint();
        m_values[AutoNormalize] = options.AutoNormalize();
        m_values[ModelScale] = double(options.ModelScale());
        m_values[ModelUnits] = int(options.ModelUnits());
        m_values[FlipNormals] = options.FlipNormals();
        m_values[UnifyNormals] = options.UnifyNormals();
        m_values[NormalGenerationMode] = int(options.NormalGenerationMode());
        m_values[AutoSmoothingAngle] = options.AutoSmoothingAngle();
        m_values[FlipUVCoordinates] = options.FlipUVCoordinates();
    }
    // The rows were just copied from the options, so there is nothing to apply yet.
    m_values[UpdatePreviewEnabled] = false;
    endResetModel();
}

// ------------------------------------------------------------------------------------------- pane

struct Model3DAdvancedPane::Private {
    std::shared_ptr<KespDocument> document;
    // Decides whether the coordinate system and unit groups are shown and whether their five
    // options count in OptionsDiffer.
    bool importMode = true;
    Model3DAdvancedPaneModel model;
    QDataWidgetMapper mapper;
    // The asset whose options are compared and written. The model holds the same pointer; SetAsset
    // sets both.
    std::shared_ptr<ledra::Model3DAsset> asset;
    // These two groups are kept because SetProject shows and hides them; the other groups need no
    // access after construction.
    QGroupBox* coordinateSystem = nullptr;
    QGroupBox* unitScale = nullptr;
    kivo::DoubleScrubberSpinBox* angle = nullptr;
    QToolButton* updatePreview = nullptr;
};

namespace {

// Each group has a grid of its own, so the fixed width of 140 is what lines the label columns up
// across groups. A label made without it still sits in a column of that width, because other
// labels in its grid have it. The label has no parent until it is added to a layout.
QLabel* PropertyLabel(const char* name, const char* text, bool fixedWidth = true)
{
    auto* label = new QLabel(Tr(text));
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    if (fixedWidth) {
        label->setMinimumWidth(140);
        label->setMaximumWidth(140);
    }
    return label;
}

QCheckBox* CheckBox(const char* name)
{
    auto* box = new QCheckBox;
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

/// One titled group: a heading above a grid of label and editor rows.
QGridLayout* Group(QVBoxLayout* into, QGroupBox*& box, const char* boxName, const char* labelName,
                   const char* widgetName, const char* heading)
{
    // The box is handed back through the reference and the grid as the result. Everything is
    // created without a parent; adding it to a layout that is already installed on a widget gives
    // it its owner.
    box = new QGroupBox;
    box->setObjectName(QString::fromLatin1(boxName));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Tr(heading));
    label->setObjectName(QString::fromLatin1(labelName));
    label->setProperty("heading", true);
    layout->addWidget(label);
    auto* inner = new QWidget;
    inner->setObjectName(QString::fromLatin1(widgetName));
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(6);
    grid->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(inner);
    into->addWidget(box);
    return grid;
}

} // namespace

Model3DAdvancedPane::Model3DAdvancedPane()
    : d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Model3DAdvancedPane"));
    resize(535, 629);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // Lets the contents follow the size of the scroll area, so the expanding editors use the full
    // width and scroll bars appear only when the form no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setProperty("special-style", QStringLiteral("panel-scrollarea"));
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(contents);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(12, 8, 12, 12);

    QGroupBox* normals = nullptr;
    QGroupBox* uvMapping = nullptr;
    QGridLayout* grid = Group(layout, d->coordinateSystem, "groupBoxCoordinateSystem", "labelCoordinateSystem",
                              "widgetCoordinateSystem", "Coordinate System");
    auto* flipZY = CheckBox("checkBoxFlipYZAxis");
    auto* centre = CheckBox("checkBoxCenterAnchorPoint");
    grid->addWidget(PropertyLabel("labelFlipYZAxis", "Flip YZ Axis:"), 0, 0);
    grid->addWidget(flipZY, 0, 1);
    grid->addWidget(PropertyLabel("labelCenterAnchorPoint", "Center Anchor Point:"), 1, 0);
    grid->addWidget(centre, 1, 1);

    grid = Group(layout, d->unitScale, "groupBoxModelUnitScale", "labelModelUnitScale", "widgetModelUnitScale",
                 "3D Model Unit/Scale");
    auto* normalize = CheckBox("checkBoxAutoNormalize");
    auto* scale = new kivo::DoubleScrubberSpinBox;
    scale->setObjectName(QStringLiteral("doubleSpinBoxSingleUnitScale"));
    scale->setRange(0.0, 1000000.0);
    scale->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* units = new kivo::IntegerComboBox;
    units->setObjectName(QStringLiteral("comboBoxSingleUnitType"));
    units->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    units->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(PropertyLabel("labelAutoNormalize", "Auto Normalize:"), 0, 0);
    grid->addWidget(normalize, 0, 1);
    grid->addWidget(PropertyLabel("labelSingleUnitScale", "Single Unit Scale:"), 1, 0);
    grid->addWidget(scale, 1, 1);
    grid->addWidget(PropertyLabel("labelSingleUnitScale_2", "Unit:"), 2, 0);
    grid->addWidget(units, 2, 1);

    grid = Group(layout, normals, "groupBoxNormals", "labelNormals", "widgetNormals", "Normals");
    auto* flipNormals = CheckBox("checkBoxFlipNormals");
    auto* unify = CheckBox("checkBoxUnifyNormals");
    auto* method = new kivo::IntegerComboBox;
    method->setObjectName(QStringLiteral("comboBoxGenerationMethod"));
    method->setMaximumWidth(198);
    method->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->angle = new kivo::DoubleScrubberSpinBox;
    d->angle->setObjectName(QStringLiteral("doubleSpinBoxAutoSmoothingAngle"));
    d->angle->setDecimals(0);
    d->angle->setRange(0.0, 175.0);
    d->angle->setSuffix(Tr(" Degrees"));
    d->angle->setToolTip(
        Tr("Angle threshold used for generating normals when using auto smoothing generation method."));
    d->angle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(PropertyLabel("labelFlipNormals", "Flip Normals:"), 1, 0);
    grid->addWidget(flipNormals, 1, 1);
    grid->addWidget(PropertyLabel("labelUnifyNormals", "Unify Normals:", false), 2, 0);
    grid->addWidget(unify, 2, 1);
    grid->addWidget(PropertyLabel("labelGenerationMethod", "Method:"), 4, 0);
    grid->addWidget(method, 4, 1);
    grid->addWidget(PropertyLabel("labelGenerationMethod_2", "Angle:"), 5, 0);
    grid->addWidget(d->angle, 5, 1);

    grid = Group(layout, uvMapping, "groupBoxUVMapping", "labelUVMapping", "widgetUVMapping", "UV Mapping");
    auto* flipUV = CheckBox("checkBoxFlipUVCoordinates");
    grid->addWidget(PropertyLabel("labelFlipUVCoordinates", "Flip UV Coordinates:"), 0, 0);
    grid->addWidget(flipUV, 0, 1);

    // Takes up spare height, which keeps the groups at the top and the button at the bottom. The
    // two expanding spacers around the button centre it.
    layout->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->updatePreview = new QToolButton;
    d->updatePreview->setObjectName(QStringLiteral("toolButtonUpdatePreview"));
    d->updatePreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->updatePreview->setProperty("icon-image", QStringLiteral("undo"));
    d->updatePreview->setProperty("no-background", false);
    d->updatePreview->setText(Tr("Update Preview"));
    buttons->addWidget(d->updatePreview);
    buttons->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);
    scroll->setWidget(contents);
    outer->addWidget(scroll);

    QWidget* order[] = {flipZY, centre, normalize, scale,  units,           flipNormals,
                        unify,  method, d->angle,  flipUV, d->updatePreview};
    // Links each editor to the next: eleven widgets give ten pairs, and the bound i + 1 keeps the
    // last step inside the array. It runs after the scroll area has joined the pane, since a tab
    // order can only link widgets of the same window, and until then the editors did not belong to
    // the pane's.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    kivo::IntegerListEditor unitList;
    const std::pair<const char*, ledra::LinearType> unitEntries[] = {
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Millimeter"), ledra::LinearType_Millimeter},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Centimeter"), ledra::LinearType_Centimeter},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Decimeter"), ledra::LinearType_Decimeter},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Meter"), ledra::LinearType_Meter},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Kilometer"), ledra::LinearType_Kilometer},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Inch"), ledra::LinearType_Inch},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Foot"), ledra::LinearType_Foot},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Yard"), ledra::LinearType_Yard},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Mile"), ledra::LinearType_Mile},
        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Pixel"), ledra::LinearType_Pixel}};
    // Each entry carries the enumeration's number along with its text, so the box's value is the
    // unit itself and not a position. The order of the list can change without affecting stored
    // options.
    for (const auto& entry : unitEntries)
        unitList.entries.push_back({TrList(entry.first), int32_t(entry.second)});
    units->SetEditorData(unitList);
    kivo::IntegerListEditor methodList;
    const char* methods[] = {
        QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "From File"),
        QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Generate Faceted + Auto Smoothing"),
        QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "Generate Faceted"),
        QT_TRANSLATE_NOOP("kesp::ui::common::Model3DAdvancedPane", "From File + Auto Smoothing")};
    // Here the position is the value: ApplyOptions casts it straight to NormalGenerationType. The
    // order of the texts is therefore tied to the numbering of that enumeration, and moving a text
    // would make it select another method.
    for (int i = 0; i < 4; ++i)
        methodList.entries.push_back({TrList(methods[i]), i});
    method->SetEditorData(methodList);

    auto* delegate = new kivo::WidgetMapperDelegate(this);
    // The order matters. Changing the mapper's model or orientation drops the existing mappings,
    // and addMapping attaches an editor to the delegate set at that moment, so all three are set
    // first.
    d->mapper.setModel(&d->model);
    // Makes the section numbers below mean rows of the model. The mapper's current position is
    // then the column, and there is only one.
    d->mapper.setOrientation(Qt::Vertical);
    d->mapper.setItemDelegate(delegate);
    using M = Model3DAdvancedPaneModel;
    d->mapper.addMapping(flipZY, M::FlipZYAxis);
    d->mapper.addMapping(centre, M::CenterAnchorPoint);
    d->mapper.addMapping(normalize, M::AutoNormalize);
    d->mapper.addMapping(scale, M::ModelScale);
    d->mapper.addMapping(units, M::ModelUnits, "value");
    d->mapper.addMapping(flipNormals, M::FlipNormals);
    d->mapper.addMapping(unify, M::UnifyNormals);
    d->mapper.addMapping(method, M::NormalGenerationMode, "value");
    d->mapper.addMapping(d->angle, M::AutoSmoothingAngle);
    d->mapper.addMapping(flipUV, M::FlipUVCoordinates);
    // Binds the button's enabled state to a row, so Refresh switches the button by writing to the
    // model and does not touch the widget.
    d->mapper.addMapping(d->updatePreview, M::UpdatePreviewEnabled, "enabled");
    // The combo boxes are bound by property, so their choices are committed here.
    for (kivo::IntegerComboBox* box : {units, method})
        connect(box, &kivo::IntegerComboBox::ValueChanged, delegate,
                [delegate, box] { emit delegate->commitData(box); });

    // A reset leaves the mapper without a current position; toFirst selects the single column
    // again and fills the editors. It is connected before Refresh and so runs first: the editors
    // already show the new values when Refresh compares them.
    connect(&d->model, &QAbstractItemModel::modelReset, &d->mapper, &QDataWidgetMapper::toFirst);
    connect(&d->model, &QAbstractItemModel::dataChanged, this, &Model3DAdvancedPane::Refresh);
    connect(&d->model, &QAbstractItemModel::modelReset, this, &Model3DAdvancedPane::Refresh);
    connect(d->updatePreview, &QToolButton::clicked, this, &Model3DAdvancedPane::UpdatePreview);
    // Comes after the connections, so that this reset puts the defaults into the editors and
    // disables the angle, the default mode being one without smoothing.
    d->model.ResetToDefaults();
    // The form stays disabled until SetAsset passes an asset.
    setEnabled(false);
}

// The mapper goes before the model it reads (the record's order).
Model3DAdvancedPane::~Model3DAdvancedPane() { d->mapper.clearMapping(); }

void Model3DAdvancedPane::SetProject(const std::shared_ptr<KespDocument>& document, bool importMode)
{
    d->document = document;
    d->importMode = importMode;
    // Hiding has to agree with OptionsDiffer, which skips the same five options: a difference in a
    // hidden field would otherwise enable the button with no visible cause. Nothing is compared
    // again here; that happens with the next change or reset of the model.
    for (QGroupBox* box : {d->coordinateSystem, d->unitScale}) {
        box->setEnabled(importMode);
        box->setVisible(importMode);
    }
}

const std::shared_ptr<KespDocument>& Model3DAdvancedPane::Document() const { return d->document; }

bool Model3DAdvancedPane::ImportMode() const { return d->importMode; }

Model3DAdvancedPaneModel* Model3DAdvancedPane::Model() const { return &d->model; }

void Model3DAdvancedPane::SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    // Must be set before the model. The model's reset runs Refresh at once, and with the old
    // pointer still in place the new values would be compared with the previous asset's options.
    d->asset = asset;
    d->model.SetAsset(asset);
    setEnabled(asset != nullptr);
}

bool Model3DAdvancedPane::OptionsDiffer() const
{
    if (!d->asset)
        return false;
    using M = Model3DAdvancedPaneModel;
    const Options& o = d->asset->SessionOptions();
    const auto value = [this](int row) { return d->model.Value(row); };
    bool differ = false;
    if (d->importMode) {
        differ = differ || value(M::FlipZYAxis).toBool() != o.FlipZYAxis();
        differ = differ || value(M::CenterAnchorPoint).toBool() != o.CenterAnchorPoint();
        differ = differ || value(M::AutoNormalize).toBool() != o.AutoNormalize();
        // Compared with a tolerance because the option is a float. A scale of 0.1 entered in the
        // form is the double 0.1, while the option's 0.1f widens to about 0.10000000149, so a
        // plain comparison would report a difference right after applying.
        differ = differ || !qvtl::matl::AlmostEqual(value(M::ModelScale).toDouble(), double(o.ModelScale()));
        differ = differ || value(M::ModelUnits).toInt() != int(o.ModelUnits());
    }
    differ = differ || value(M::FlipNormals).toBool() != o.FlipNormals();
    differ = differ || value(M::UnifyNormals).toBool() != o.UnifyNormals();
    const int mode = value(M::NormalGenerationMode).toInt();
    differ = differ || mode != int(o.NormalGenerationMode());
    // The angle counts only in the two smoothing modes. Going from 80 to 60 degrees in "From File"
    // mode does not enable the button; choosing a smoothing method does, because the mode itself
    // differs.
    if (Smoothing(mode))
        differ = differ || !NearlyEqual(value(M::AutoSmoothingAngle).toFloat(), o.AutoSmoothingAngle());
    differ = differ || value(M::FlipUVCoordinates).toBool() != o.FlipUVCoordinates();
    return differ;
}

// Writes all ten rows whatever the mode, including the five that are hidden while an existing
// asset is edited and the angle when it has no effect. The model is left alone, so a caller that
// needs the button updated has to see to it, as UpdatePreview does.
void Model3DAdvancedPane::ApplyOptions()
{
    if (!d->asset)
        return;
    using M = Model3DAdvancedPaneModel;
    Options& o = d->asset->SessionOptions();
    const auto value = [this](int row) { return d->model.Value(row); };
    o.SetFlipZYAxis(value(M::FlipZYAxis).toBool());
    o.SetCenterAnchorPoint(value(M::CenterAnchorPoint).toBool());
    o.SetAutoNormalize(value(M::AutoNormalize).toBool());
    o.SetModelScale(float(value(M::ModelScale).toDouble()));
    o.SetModelUnits(ledra::LinearType(value(M::ModelUnits).toInt()));
    o.SetFlipNormals(value(M::FlipNormals).toBool());
    o.SetUnifyNormals(value(M::UnifyNormals).toBool());
    o.SetNormalGenerationMode(Options::NormalGenerationType(value(M::NormalGenerationMode).toInt()));
    o.SetAutoSmoothingAngle(value(M::AutoSmoothingAngle).toFloat());
    o.SetFlipUVCoordinates(value(M::FlipUVCoordinates).toBool());
}

void Model3DAdvancedPane::ReprocessGeometry()
{
    if (!d->asset)
        return;
    // Declared as a local so that it lasts until the end of the method, over both the processing
    // and the renderer call.
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    // Comes before the renderer call, which is given the batches the asset holds after processing.
    // Without a document or render manager the geometry is still rebuilt and only the renderer
    // step is skipped.
    d->asset->PostProcessGeometryBatches();
    if (d->document && d->document->RenderManager())
        d->document->RenderManager()->RemoveModel3DAsset(d->asset->ID(), d->asset->GeometryBatches());
}

// Runs on every change and reset of the model, including the change it makes itself.
void Model3DAdvancedPane::Refresh()
{
    using M = Model3DAdvancedPaneModel;
    d->angle->setEnabled(Smoothing(d->model.Value(M::NormalGenerationMode).toInt()));
    const bool differ = OptionsDiffer();
    // Ends the recursion. Writing the row emits dataChanged, which calls Refresh again; the second
    // call finds the row already equal to the result and returns.
    if (differ == d->model.Value(M::UpdatePreviewEnabled).toBool())
        return;
    d->model.setData(d->model.index(M::UpdatePreviewEnabled, 0), differ, Qt::EditRole);
}

void Model3DAdvancedPane::UpdatePreview()
{
    // Has to come before the row is cleared. Clearing it runs Refresh, which would still find a
    // difference if the options were not yet written, and would switch the button on again.
    ApplyOptions();
    using M = Model3DAdvancedPaneModel;
    d->model.setData(d->model.index(M::UpdatePreviewEnabled, 0), false, Qt::EditRole);
    ReprocessGeometry();
    // Emitted last, when the options and the geometry are both up to date.
    emit SignalUpdateView();
}

} // namespace kesp::ui::common
