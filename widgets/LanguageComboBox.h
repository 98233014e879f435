#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace kesp::ui::common {

/// Picks the interface language: "(System Language)" (empty code), "English" ("en"), then every
/// language of the translations folder, whose code is its sub-folder's name. Edited through a
/// widget mapper by its user property `languageCode`.
class LanguageComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString languageCode READ LanguageCode WRITE SetLanguageCode USER true)

public:
    explicit LanguageComboBox(QWidget* parent = nullptr);
    ~LanguageComboBox() override;

    void Populate();
    /// (display text, code) for every language sub-folder of the translations folder, in the
    /// order the file system lists them; empty without a folder.
    static std::vector<std::pair<QString, QString>> ListLanguages();

    QString LanguageCode() const;
    /// Selects the row of the code, or "(System Language)" when no row has it.
    void SetLanguageCode(const QString& code);

signals:
    void currentDataChanged(QVariant data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
