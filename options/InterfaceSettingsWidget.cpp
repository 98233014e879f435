/*
 * Builds the page from options that are each held as one row of an `OptionsRowModel`, and moves
 * values between that model and the user preferences. The constructor creates the widgets, maps
 * each one to its row and only then loads the stored values. Edits flow back into the model
 * through the mapping and reach the preferences in `Commit`; the quick-actions switch is also
 * written on its own as it changes. The enum `Row` ties the model rows, the check box array and
 * the value lists together, so their orders must agree.
 */
#include "options/InterfaceSettingsWidget.h"

#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"
#include "widgets/LanguageComboBox.h"
#include "widgets/StylingComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

// Each value is a model row, an index into `boxes` and a position in the lists given to `Load`, so
// a new one has to be added to those lists at the same place. `Rows` is the count, 8. The order on
// screen is separate: `HighDpi` is 3 here but sits in grid row 2.
enum Row { Language, Theme, QuickActions, HighDpi, HidePreview, NativeMenuBar, NativeColorPicker, ComboScroll, Rows };

constexpr int kThemeDefault = 5000;
constexpr int kTranslationsFolder = 0;

QString Tr(const char* text) { return QCoreApplication::translate("InterfaceSettingsWidget", text); }

// Indexed by `Row`: an empty language, the default theme, then six switches, of which high DPI
// scaling and hiding the full screen preview start on.
QVector<QVariant> Defaults() { return {QString(), kThemeDefault, false, true, true, false, false, false}; }

} // namespace

struct InterfaceSettingsWidget::Private {
    LanguageComboBox* language = nullptr;
    QLabel* languageCaption = nullptr;
    styling::StylingComboBox* theme = nullptr;
    QLabel* themeCaption = nullptr;
    // Filled from `QuickActions` on; the slots of `Language` and `Theme` stay null because those
    // rows are combo boxes.
    QCheckBox* boxes[Rows] = {};
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    std::weak_ptr<KespDocument> document;

    void SetupUi(QWidget* page)
    {
        QVBoxLayout* layout = nullptr;
        QGridLayout* grid = options_form::BeginForm(page, QStringLiteral("InterfaceSettingsWidget"), &layout);
        language = new LanguageComboBox(page);
        language->setObjectName(QStringLiteral("comboBoxOverrideLanguage"));
        languageCaption = options_form::AddCaption(grid, 0, 0, Tr("Language*:"), language);
        grid->addWidget(language, 0, 1);
        theme = new styling::StylingComboBox(page);
        theme->setObjectName(QStringLiteral("comboBoxTheme"));
        themeCaption = options_form::AddCaption(grid, 1, 0, Tr("Theme*:"), theme);
        grid->addWidget(theme, 1, 1);
        const options_form::CheckRow checks[] = {
            {2, HighDpi, "EnableHighDPI",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget",
                               "Enable high DPI scaling (set display scaling to 150% or greater)*")},
            {3, QuickActions, "ShowQuickActions",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget", "Show Quick Actions in Menubar")},
            {4, HidePreview, "HideFullScreenPreview",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget", "Hide full screen preview when application is not active")},
            {5, NativeMenuBar, "UseNativeMenuBar",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget", "Use the native menu bar*")},
            {6, NativeColorPicker, "UseNativeColorPicker",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget", "Use the native color picker")},
            {7, ComboScroll, "EnableComboBoxScroll",
             QT_TRANSLATE_NOOP("InterfaceSettingsWidget", "Enable mouse wheel scrolling in dropdown menus")},
        };
        // `AddCheckRows` stores each box at its model row, which lets the table above follow the
        // screen order instead. Everything it stores is a `QCheckBox`, and the static cast below
        // relies on that.
        QWidget* rows[Rows] = {};
        options_form::AddCheckRows(grid, 0, 1, "InterfaceSettingsWidget", checks, rows);
        for (int row = QuickActions; row < Rows; ++row)
            boxes[row] = static_cast<QCheckBox*>(rows[row]);
        // `AddCheckRows` has already chained the boxes in table order, so linking the theme to the
        // first of them, `HighDpi`, completes the chain.
        QWidget::setTabOrder(language, theme);
        QWidget::setTabOrder(theme, boxes[HighDpi]);
        boxes[NativeColorPicker]->setToolTip(
            Tr("Use the native system color picker rather than the one provided by the application."));
        layout->addStretch(1);
        options_form::AddRestartHint(layout);
    }

    // The caption is a separate label, found through its buddy link; hiding the box alone would
    // leave its text on the page. The row itself stays in the model and stays mapped.
    void HideRow(Row row)
    {
        boxes[row]->hide();
        for (QLabel* label : boxes[row]->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == boxes[row])
                label->hide();
    }
};

InterfaceSettingsWidget::InterfaceSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model = new OptionsRowModel({QString(), 0, true, true, true, true, true, true}, OptionsRowModel::Roles::Any,
                                   OptionsRowModel::Parents::Any, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->mapper = options_form::CreateMapper(d->model, this);
    options_form::MapRow(d->mapper, d->language, Language, "languageCode");
    options_form::MapRow(d->mapper, d->theme, Theme, "stylingTheme");
    for (int row = QuickActions; row < Rows; ++row)
        options_form::MapRow(d->mapper, d->boxes[row], row);

    // This row is loaded as false below, and `Commit` does not write it.
    d->HideRow(NativeMenuBar);
    const QString translations = KespApplication::DataFolder(kTranslationsFolder, true);
    // The language choice is shown only when the translations folder exists. When hidden, its row
    // is still loaded and committed like the others.
    if (translations.isEmpty() || !QDir(translations).exists()) {
        d->languageCaption->hide();
        d->language->hide();
    }
    d->themeCaption->hide();
    d->theme->hide();
    // `MapRow` changes one row at a time, so testing the first changed row is enough. The switch
    // is stored here without waiting for `Commit`, so cancelling the dialog does not undo it.
    connect(d->model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.row() != QuickActions)
            return;
        if (const auto document = d->document.lock())
            document->UserPref().SetShowMenuBarQuickActions(topLeft.data(Qt::DisplayRole).toBool());
    });
    // Comes after the mappings, because the mapper fills its widgets when the model is reset.
    d->model->Load({KespUserPref::OverrideLanguage(), KespUserPref::StylingTheme(),
                    KespUserPref::ShowMenuBarQuickActions(), KespUserPref::EnableHighDpiScaling(),
                    KespUserPref::HideFullScreenPreview(), false, KespUserPref::UseNativeColorPicker(),
                    KespUserPref::EnableComboBoxScroll()});
    if (document && document->ProductEdition() == 5000) {
        d->HideRow(QuickActions);
        d->HideRow(NativeColorPicker);
    }
}

InterfaceSettingsWidget::~InterfaceSettingsWidget() = default;

void InterfaceSettingsWidget::Commit()
{
    // Needs a live document: constructing from an expired weak pointer throws `std::bad_weak_ptr`,
    // while the quick-actions handler in the constructor simply skips a missing one.
    const std::shared_ptr<KespDocument> document(d->document);
    KespUserPref& pref = document->UserPref();
    pref.SetOverrideLanguage(d->model->Row(Language).toString());
    pref.SetStylingTheme(d->model->Int(Theme));
    pref.SetShowMenuBarQuickActions(d->model->Bool(QuickActions));
    pref.SetEnableHighDpiScaling(d->model->Bool(HighDpi));
    pref.SetHideFullScreenPreview(d->model->Bool(HidePreview));
    KespUserPref::SetUseNativeColorPicker(d->model->Bool(NativeColorPicker));
    KespUserPref::SetEnableComboBoxScroll(d->model->Bool(ComboScroll));
}

void InterfaceSettingsWidget::RestoreDefaults()
{
    const std::shared_ptr<KespDocument> document(d->document);
    const QVector<QVariant> defaults = Defaults();
    // The model is loaded as well as the preferences, so that the page shows the defaults and a
    // later `Commit` writes these values rather than the earlier edits.
    d->model->Load(defaults);
    KespUserPref& pref = document->UserPref();
    pref.SetOverrideLanguage(defaults[Language].toString());
    pref.SetStylingTheme(defaults[Theme].toInt());
    pref.SetShowMenuBarQuickActions(defaults[QuickActions].toBool());
    pref.SetEnableHighDpiScaling(defaults[HighDpi].toBool());
    pref.SetHideFullScreenPreview(defaults[HidePreview].toBool());
    KespUserPref::SetUseNativeColorPicker(defaults[NativeColorPicker].toBool());
    KespUserPref::SetEnableComboBoxScroll(defaults[ComboScroll].toBool());
}

} // namespace kesp::ui::common
