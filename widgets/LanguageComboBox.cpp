/*
 * Fills a combo box with languages, each row storing its code as user data, and reads or selects
 * the current row through that data. The constructor populates before it connects, so the first
 * fill emits no currentDataChanged; a later Populate() does, because clearing and refilling move
 * the current index.
 */
#include "widgets/LanguageComboBox.h"

#include "common/application/KespApplication.h"
#include "widgets/SettingComboBoxPainter.h"

#include <QDir>
#include <QHash>
#include <QLocale>

namespace kesp::ui::common {

struct LanguageComboBox::Private { };

LanguageComboBox::LanguageComboBox(QWidget* parent)
    : QComboBox(parent)
    , d(std::make_unique<Private>())
{
    Populate();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int row) { emit currentDataChanged(itemData(row, Qt::UserRole)); });
}

LanguageComboBox::~LanguageComboBox() = default;

void LanguageComboBox::Populate()
{
    clear();
    // Must stay row 0, because SetLanguageCode falls back to that row for a code it cannot find.
    addItem(tr("(System Language)"), QString());
    addItem(QStringLiteral("English"), QStringLiteral("en"));
    for (const auto& language : ListLanguages())
        addItem(language.first, language.second);
}

std::vector<std::pair<QString, QString>> LanguageComboBox::ListLanguages()
{
    std::vector<std::pair<QString, QString>> languages;
    const QString root = KespApplication::DataFolder(0, false);
    if (root.isEmpty() || !QDir(root).exists())
        return languages;
    static const QHash<QString, QString> nativeNames{{QStringLiteral("es_ES"), QStringLiteral("Espa\u00f1ol")}};
    const QDir folder(root);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QLocale locale(name);
        // QLocale falls back to the C locale for a name it cannot parse. Such a folder is listed
        // under its raw name, and only if it holds a .qm file.
        if (locale.language() == QLocale::C) {
            if (!QDir(folder.filePath(name)).entryList(QStringList("*.qm"), QDir::Files).isEmpty())
                languages.emplace_back(name, name);
            continue;
        }
        QString text = locale.nativeLanguageName();
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        // Looked up by the resolved locale name, so a folder "es" resolves to es_ES and also gets
        // the fixed text, while its code stays "es".
        text = nativeNames.value(locale.name(), text);
        languages.emplace_back(text, name);
    }
    return languages;
}

QString LanguageComboBox::LanguageCode() const { return currentData(Qt::UserRole).toString(); }

void LanguageComboBox::SetLanguageCode(const QString& code)
{
    const int row = findData(code, Qt::UserRole);
    setCurrentIndex(row >= 0 ? row : 0);
}

void LanguageComboBox::paintEvent(QPaintEvent*) { PaintSettingComboBox(this); }

} // namespace kesp::ui::common
