/*
 * Lets the user inspect and change a 3D model, either read from a file by LoadModel() or handed in
 * through SetAsset(). Both ways set a working asset and end in FeedPanes(), after which the viewer
 * and the panes share that one object. Closing goes through done(), which on OK writes the name
 * and options into the working asset and reports it as loaded or edited. A reference asset exists
 * only on the SetAsset() way, and that is how done() tells the two apart. The file is read on a
 * pool thread; everything else runs in the dialog's thread.
 */
#include "media/model3d/Model3DSettingsDialog.h"

#include "common/CommonModel.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/CopyOptions.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DGroupsPane.h"
#include "media/model3d/Model3DMaterialsTree.h"
#include "media/model3d/Model3DViewer.h"
#include "widgets/StringLengthValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace kesp::ui::common {

namespace {

// Looks texts up under the short class name, whereas the window title uses the full namespace; a
// translation has to be filed under the context that its call names.
QString Tr(const char* text) { return QCoreApplication::translate("Model3DSettingsDialog", text); }

// The constructor reads the window geometry under this pair and the destructor writes it, so both
// must use the same names.
const char kSettingsGroup[] = "Model3DImport";
const char kGeometryKey[] = "Model3DSettingsDialog";

QLabel* PropertyLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedWidth(50);
    // Right-aligned in a fixed width, so the labels end at the same edge beside their fields
    // whatever their text.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setIndent(-1);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

QLineEdit* PropertyEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return edit;
}

QToolButton* FooterButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    return button;
}

// Compares field by field. An option added to the class has to be added here as well, or
// SameAsReference() will not notice a change to it.
bool SameOptions(const ledra::Model3DImportOptions& a, const ledra::Model3DImportOptions& b)
{
    // Exact floats: a value that is not a number never compares equal.
    return a.FlipZYAxis() == b.FlipZYAxis() && a.CenterAnchorPoint() == b.CenterAnchorPoint()
        && a.AutoNormalize() == b.AutoNormalize() && a.ModelScale() == b.ModelScale()
        && a.ModelUnits() == b.ModelUnits() && a.FlipNormals() == b.FlipNormals()
        && a.UnifyNormals() == b.UnifyNormals() && a.NormalGenerationMode() == b.NormalGenerationMode()
        && a.AutoSmoothingAngle() == b.AutoSmoothingAngle() && a.FlipUVCoordinates() == b.FlipUVCoordinates();
}

} // namespace

struct Model3DSettingsDialog::Private {
    // Weak, so an open dialog doesn't keep the model alive; FeedPanes() passes on null if it has
    // gone.
    std::weak_ptr<CommonModel> model;
    // What the caller passed to SetAsset(), left unedited for the comparison in done(). Null when
    // the model comes from a file.
    ledra::Model3DAssetPtr oldAsset;
    // The object that the panes edit; null until a read succeeds or SetAsset() is called.
    ledra::Model3DAssetPtr newAsset;
    QFutureWatcher<ledra::Model3DAssetPtr> loadWatcher;
    bool importMode = true;
    // True from the start of the read to LoadFinished(), the time in which the dialog has a busy
    // cursor set that someone must revert.
    bool loading = false;
    // Never reset, so one dialog reads one file at most, even if that read fails.
    bool loadStarted = false;

    QLabel* labelName = nullptr;
    QLineEdit* lineEditName = nullptr;
    QLabel* labelPath = nullptr;
    QLineEdit* lineEditPath = nullptr;
    Model3DViewer* viewer = nullptr;
    QTabWidget* tabWidget = nullptr;
    Model3DGroupsPane* groups = nullptr;
    Model3DMaterialsTree* materials = nullptr;
    Model3DAdvancedPane* advanced = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* importMaps = nullptr;
    QToolButton* ok = nullptr;
    // Kept so that done() can cut exactly these two connections.
    QMetaObject::Connection okClicked;
    QMetaObject::Connection cancelClicked;
};

Model3DSettingsDialog::Model3DSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent)
    : KespDialog(QCoreApplication::translate("kesp::ui::common::Model3DSettingsDialog", "3D Model Properties"), parent,
                 Resizable)
    , d(std::make_unique<Private>())
{
    d->model = model;
    const auto document = model ? model->Document() : nullptr;

    QWidget* content = ContentWidget();
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("Model3DSettingsDialog"));
    content->resize(873, 663);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* widgetMain = new QWidget(content);
    widgetMain->setObjectName(QStringLiteral("widgetMain"));
    auto* gridLayout2 = new QGridLayout(widgetMain);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));

    auto* left = new QWidget(widgetMain);
    left->setObjectName(QStringLiteral("widget"));
    auto* gridLayout = new QGridLayout(left);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 12, 0, 0);
    d->labelName = PropertyLabel(QStringLiteral("labelName"), left);
    d->lineEditName = PropertyEdit(QStringLiteral("lineEditName"), left);
    d->labelPath = PropertyLabel(QStringLiteral("labelPath"), left);
    d->lineEditPath = PropertyEdit(QStringLiteral("lineEditPath"), left);
    d->lineEditPath->setReadOnly(true);
    d->labelName->setBuddy(d->lineEditName);
    d->labelPath->setBuddy(d->lineEditPath);
    d->viewer = new Model3DViewer(left);
    d->viewer->setObjectName(QStringLiteral("widgetViewer"));
    gridLayout->addWidget(d->labelName, 0, 0);
    gridLayout->addWidget(d->lineEditName, 0, 1);
    gridLayout->addWidget(d->labelPath, 1, 0);
    gridLayout->addWidget(d->lineEditPath, 1, 1);
    gridLayout->addWidget(d->viewer, 2, 0, 1, 2);
    gridLayout2->addWidget(left, 0, 0);

    auto* frame = new QFrame(widgetMain);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setMinimumWidth(400);
    frame->setMaximumWidth(400);
    auto* verticalLayout2 = new QVBoxLayout(frame);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);
    d->tabWidget = new QTabWidget(frame);
    d->tabWidget->setObjectName(QStringLiteral("tabWidget"));
    d->tabWidget->setFocusPolicy(Qt::NoFocus);
    // Created without a parent; addTab() below hands the panes to the tab widget, which then owns
    // them.
    d->groups = new Model3DGroupsPane;
    d->groups->setObjectName(QStringLiteral("tabGroups"));
    d->materials = new Model3DMaterialsTree;
    d->materials->setObjectName(QStringLiteral("tabMaterials"));
    d->advanced = new Model3DAdvancedPane;
    d->advanced->setObjectName(QStringLiteral("tabAdvanced"));
    d->tabWidget->addTab(d->groups, Tr("Groups"));
    d->tabWidget->addTab(d->materials, Tr("Materials"));
    d->tabWidget->addTab(d->advanced, Tr("Advanced"));
    // Tabs count from 0, so the dialog opens on Materials.
    d->tabWidget->setCurrentIndex(1);
    verticalLayout2->addWidget(d->tabWidget);
    gridLayout2->addWidget(frame, 0, 1);
    verticalLayout->addWidget(widgetMain, 1);

    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("widgetFooter"));
    footer->setMaximumHeight(100);
    footer->setProperty("fill-important", true);
    auto* horizontalLayout = new QHBoxLayout(footer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(12, 12, 12, 12);
    d->cancel = FooterButton(QStringLiteral("toolButtonCancel"), footer);
    d->importMaps = FooterButton(QStringLiteral("sendMapsToMediaBinToolButton"), footer);
    d->ok = FooterButton(QStringLiteral("toolButtonOK"), footer);
    for (QToolButton* button : {d->cancel, d->ok}) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setProperty("special-style", QStringLiteral("bloated"));
    }
    horizontalLayout->addWidget(d->cancel);
    horizontalLayout->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(d->importMaps);
    horizontalLayout->addWidget(d->ok);
    verticalLayout->addWidget(footer);
    setTabOrder(d->lineEditName, d->lineEditPath);
    setTabOrder(d->lineEditPath, d->cancel);
    setTabOrder(d->cancel, d->ok);

    d->labelName->setText(Tr("Name:"));
    d->labelPath->setText(Tr("Path:"));
    d->cancel->setText(Tr("Cancel"));
    d->importMaps->setText(Tr("Import Maps"));
    d->ok->setText(Tr("OK"));

    d->viewer->SetDocument(document);
    // Stays off until there is a working asset, because OK has nothing to report before that.
    d->ok->setEnabled(false);
    // Overrides the minimum and maximum of 400 set above; the right column ends up 500 pixels
    // wide.
    frame->setFixedWidth(500);
    SetDefaultButton(d->ok);

    // The field's own maximum; the validator belongs to the caller's widget, as the field's tip does.
    auto* validator =
        new StringLengthValidator(d->lineEditName->text(), d->lineEditName->maxLength(), parent ? parent : this);
    d->lineEditName->setValidator(validator);
    connect(validator, &StringLengthValidator::ValidStateChanged, this, &Model3DSettingsDialog::NameValidityChanged);

    d->okClicked = connect(d->ok, &QToolButton::clicked, this, &QDialog::accept);
    d->cancelClicked = connect(d->cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->importMaps, &QToolButton::clicked, this, &Model3DSettingsDialog::SlotSendMapsToMediaBin);
    d->importMaps->setEnabled(false);

    // The viewer is the context object of the connections below, so they end with it and the
    // lambda can't run on a deleted viewer.
    const auto repaint = [this] { d->viewer->update(); };
    connect(d->groups, &Model3DGroupsPane::UpdateView, d->viewer, repaint);
    connect(d->materials, &Model3DMaterialsTree::SignalUpdateView, d->viewer, repaint);
    connect(d->advanced, &Model3DAdvancedPane::SignalUpdateView, d->viewer, repaint);
    // Whether there are maps to import depends on the override flags and on the texture files. The
    // first can change with this signal and the second with an edit, which arrives as a repaint
    // request, so the button is worked out again on both.
    connect(d->materials, &Model3DMaterialsTree::SignalMaterialOverrideChanged, this,
            &Model3DSettingsDialog::RefreshImportMaps);
    connect(d->materials, &Model3DMaterialsTree::SignalUpdateView, this, &Model3DSettingsDialog::RefreshImportMaps);

    // Done last, so the stored geometry wins over the sizes set above. On the first run nothing is
    // stored and those sizes stand.
    if (KespUserPref::Contains(QLatin1String(kSettingsGroup), QLatin1String(kGeometryKey)))
        restoreGeometry(KespUserPref::Value(QLatin1String(kSettingsGroup), QLatin1String(kGeometryKey)).toByteArray());
}

Model3DSettingsDialog::~Model3DSettingsDialog()
{
    KespUserPref::SetValue(QLatin1String(kSettingsGroup), QLatin1String(kGeometryKey), saveGeometry());
    // Closed while reading: the read runs on and its result is dropped, but the busy cursor it
    // set would otherwise stay over every window.
    if (d->loading)
        kivo::CursorUtilities::RevertMouseCursor();
    // The watcher is part of `d` and outlives this body by a moment; a late `finished` must not
    // call into a half-destroyed dialog.
    d->loadWatcher.disconnect(this);
}

// Has to be set before the asset arrives: FeedPanes() reads it to decide on the groups pane.
// done() reads it again for the geometry.
void Model3DSettingsDialog::SetImportMode(bool importMode) { d->importMode = importMode; }

bool Model3DSettingsDialog::IsImportMode() const { return d->importMode; }

bool Model3DSettingsDialog::IsLoading() const { return d->loading; }

void Model3DSettingsDialog::LoadModel(const QString& path, const std::shared_ptr<ledra::Model3DImportOptions>& options)
{
    if (d->loadStarted)
        return;
    d->loadStarted = true;
    const QFileInfo file(path);
    d->lineEditPath->setText(QDir::toNativeSeparators(file.absoluteFilePath()));
    d->lineEditName->setText(file.fileName());
    d->lineEditName->selectAll();
    // Connected before setFuture(), so that even a read which ends at once is reported.
    connect(&d->loadWatcher, &QFutureWatcher<ledra::Model3DAssetPtr>::finished, this,
            &Model3DSettingsDialog::LoadFinished);
    d->loading = true;
    kivo::CursorUtilities::SetMouseCursor(Qt::BusyCursor);
    // Path and options are copied here and captured by value. The worker shares no object with the
    // caller, who may change or drop the options while the read runs; null options mean the
    // defaults.
    const std::wstring name = path.toStdWString();
    const ledra::Model3DImportOptions read = options ? *options : *ledra::Model3DImportOptions::Create();
    // The worker touches nothing of the dialog; a read that throws gives no asset.
    d->loadWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [name, read]() -> ledra::Model3DAssetPtr {
        try {
            return ledra::Model3DAsset::Create(name, read);
        } catch (const std::exception&) {
            return nullptr;
        } catch (...) {
            return nullptr;
        }
    }));
}

void Model3DSettingsDialog::LoadFinished()
{
    if (!d->loading)
        return;
    // Cleared before reject() below can lead to the dialog's destruction; otherwise the destructor
    // would revert the cursor a second time.
    d->loading = false;
    kivo::CursorUtilities::RevertMouseCursor();
    try {
        // result() needs a result to return, so a future that ended without one is treated as a
        // failed read, the same as one that throws.
        d->newAsset = d->loadWatcher.future().resultCount() > 0 ? d->loadWatcher.result() : nullptr;
    } catch (...) {
        d->newAsset = nullptr;
    }
    if (!d->newAsset) {
        // Closes first and reports afterwards. done() emits no model signal on this way, since the
        // result is a rejection and there is no working asset.
        reject();
        emit Error();
        return;
    }
    FeedPanes();
    d->ok->setEnabled(true);
    d->importMaps->setEnabled(false);
}

void Model3DSettingsDialog::SetAsset(const ledra::Model3DAssetPtr& asset)
{
    if (!asset)
        return;
    d->lineEditName->setText(QString::fromStdWString(asset->Name()));
    d->oldAsset = asset;
    // The panes write straight into their asset, so they get a copy. Cancel then simply drops it,
    // and the original stays as it was for the comparison in SameAsReference().
    d->newAsset =
        std::static_pointer_cast<ledra::Model3DAsset>(asset->Copy(nullptr, ledra::CopyOption_KeepIdentifiers));
    FeedPanes();
    d->ok->setEnabled(true);
    d->lineEditName->selectAll();
    d->importMaps->setEnabled(HasOverrideTextureMaps(d->oldAsset));
}

// Needs a working asset, which both callers make sure of. It hands the same object to each pane,
// so an edit in one is there for the viewer at its next repaint.
void Model3DSettingsDialog::FeedPanes()
{
    // The same name keeps the selection made when the read began.
    const QString name = QString::fromStdWString(d->newAsset->Name());
    if (d->lineEditName->text() != name)
        d->lineEditName->setText(name);
    d->viewer->SetAsset(d->newAsset);
    // Outside import mode the groups pane is given no asset.
    if (d->importMode)
        d->groups->SetAsset(d->newAsset);
    d->materials->SetAsset(d->model.lock(), d->newAsset);
    d->advanced->SetAsset(d->newAsset);
    d->advanced->setEnabled(true);
}

void Model3DSettingsDialog::RefreshImportMaps() { d->importMaps->setEnabled(HasOverrideTextureMaps(d->newAsset)); }

void Model3DSettingsDialog::NameValidityChanged(bool isValid)
{
    d->lineEditName->setProperty("valid", isValid);
    // A style sheet rule that depends on a property isn't evaluated again when the property
    // changes; taking the style off and putting it on forces that.
    d->lineEditName->style()->unpolish(d->lineEditName);
    d->lineEditName->style()->polish(d->lineEditName);
    // A valid name alone isn't enough: while the file is still being read there is no working
    // asset, and OK must stay off.
    d->ok->setEnabled(isValid && d->newAsset);
}

// Sends the working asset as edited so far. The name typed in the dialog isn't in it yet, because
// done() writes that on OK.
void Model3DSettingsDialog::SlotSendMapsToMediaBin() { emit SignalSendMapsToMediaBin(d->newAsset); }

void Model3DSettingsDialog::done(int result)
{
    // Hides the dialog and emits Qt's own finished and accepted signals first, so their receivers
    // run before the name and options below are written.
    QDialog::done(result);
    if (result == QDialog::Accepted && d->newAsset) {
        d->newAsset->SetName(d->lineEditName->text().toStdWString());
        // Asked before ApplyOptions() writes the options, and used after it, so that the geometry
        // is processed again with the new values and only if they changed.
        const bool differ = d->advanced->OptionsDiffer();
        d->advanced->ApplyOptions();
        if (d->importMode && differ)
            d->advanced->ReprocessGeometry();
        // Without a reference the model is new and is always reported. With one, pressing OK
        // without having changed anything emits neither signal.
        if (!d->oldAsset)
            emit ModelLoaded(d->newAsset);
        else if (!SameAsReference())
            emit ModelEdited(d->oldAsset, d->newAsset);
    }
    // Later clicks do nothing.
    disconnect(d->okClicked);
    disconnect(d->cancelClicked);
}

// Needs both assets, which done() checks before calling. The options must have been applied by
// then, since they are compared as stored in the assets and not as shown in the pane.
bool Model3DSettingsDialog::SameAsReference() const
{
    const ledra::Model3DAsset& before = *d->oldAsset;
    const ledra::Model3DAsset& after = *d->newAsset;
    if (before.Name() != after.Name())
        return false;
    // The copy holds copies of the materials: compared by their values, every field, maps and flag.
    const auto& old = before.Materials();
    const auto& now = after.Materials();
    if (now.size() < old.size())
        return false;
    // Materials are paired by position, so the same materials in another order count as an edit.
    for (std::size_t i = 0; i < old.size(); ++i) {
        // Also covers two null entries, so a null found in the next test means that just one side
        // has a material.
        if (old[i] == now[i])
            continue;
        if (!old[i] || !now[i] || !old[i]->HasSameValues(*now[i]))
            return false;
    }
    return SameOptions(before.SessionOptions(), after.SessionOptions());
}

// Answers whether a material marked for overriding has a file in at least one of the four slots
// below. A diffuse map on a material that isn't marked doesn't count, nor does a marked material
// whose only map is in another slot. No asset means no maps.
bool Model3DSettingsDialog::HasOverrideTextureMaps(const ledra::Model3DAssetPtr& asset)
{
    if (!asset)
        return false;
    using ledra::Model3DMaterial;
    for (const auto& material : asset->Materials()) {
        if (!material || !material->OverrideMaterial())
            continue;
        for (const auto slot :
             {Model3DMaterial::Diffuse, Model3DMaterial::Specular, Model3DMaterial::Normal, Model3DMaterial::Bump}) {
            if (!material->TextureMapFilename(slot).empty())
                return true;
        }
    }
    return false;
}

// Null when the model was read from a file.
const ledra::Model3DAssetPtr& Model3DSettingsDialog::ReferenceAsset() const { return d->oldAsset; }
// Null while a file is being read and after a failed read. After OK it carries the final name and
// options.
const ledra::Model3DAssetPtr& Model3DSettingsDialog::WorkingAsset() const { return d->newAsset; }
QTabWidget* Model3DSettingsDialog::Tabs() const { return d->tabWidget; }
Model3DAdvancedPane* Model3DSettingsDialog::AdvancedPane() const { return d->advanced; }
Model3DGroupsPane* Model3DSettingsDialog::GroupsPane() const { return d->groups; }
Model3DMaterialsTree* Model3DSettingsDialog::MaterialsTree() const { return d->materials; }
Model3DViewer* Model3DSettingsDialog::Viewer() const { return d->viewer; }
QLabel* Model3DSettingsDialog::PathLabel() const { return d->labelPath; }
QLineEdit* Model3DSettingsDialog::PathEdit() const { return d->lineEditPath; }
QLineEdit* Model3DSettingsDialog::NameEdit() const { return d->lineEditName; }

} // namespace kesp::ui::common
