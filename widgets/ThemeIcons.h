#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QAbstractButton;

namespace kesp::ui::common {

/// The pictures of the editor's buttons. A button names its picture with the dynamic property
/// "icon-image"; this table maps each such name to an icon of the installed icon theme (looked
/// up with `QIcon::fromTheme` under the theme's own name). A name with no fitting theme icon
/// keeps the picture that the style sheet draws from the compiled-in images.
class ThemeIcons {
public:
    /// The theme the editor's dark style uses, and its light variant.
    static constexpr const char* kDarkTheme = "breeze-dark";
    static constexpr const char* kLightTheme = "breeze";

    /// Makes `dark` (or the light variant) the icon theme, unless the user's desktop already
    /// named a theme that is installed. Called once at start-up; `SetIconImage` calls it with
    /// the dark variant when no theme was chosen yet.
    static void UseTheme(bool dark);

    /// The theme's name for an "icon-image" name; empty when the table has none.
    static QString ThemeName(const QString& iconImage);
    /// The theme icon for an "icon-image" name; null when the table or the theme has none.
    static QIcon Icon(const QString& iconImage);
    /// Whether the compiled-in images hold a picture of that name (drawn by the style sheet).
    static bool HasBuiltInPicture(const QString& iconImage);

    /// Sets the button's "icon-image" property and, while a `ThemeIconFilter` lives and the
    /// theme has an icon for the name, the button's icon; a tool button then shows that icon
    /// instead of its arrow picture. The style reads the property again.
    static void SetIconImage(QAbstractButton* button, const QString& iconImage);

    /// The name under which a button's picture is looked up: the first of its "icon-image",
    /// its "special-style", its object name and its class name that the table knows; else its
    /// "icon-image".
    static QString PictureName(const QAbstractButton* button);
    /// Gives a button without an icon the theme icon of its picture name, if there is one.
    static void Apply(QAbstractButton* button);
};

/// Installed on the application (by the main window): every button that is shown, renamed or
/// painted without an icon gets the theme icon of its picture name, also after a default action
/// without an icon has cleared it.
class ThemeIconFilter : public QObject {
    Q_OBJECT
public:
    explicit ThemeIconFilter(QObject* parent = nullptr);
    ~ThemeIconFilter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kesp::ui::common
