/*
 * Gives buttons icons from the desktop icon theme in place of their style sheet pictures. A lookup
 * runs from PictureName() through the table to QIcon::fromTheme, and a null icon means that the
 * button keeps its own picture. Icons arrive in two ways: the event filter calls Apply() for
 * buttons without one, and SetIconImage() changes the name directly. Both share the dynamic
 * property "theme-icon-arrow", which marks a button as themed and stores the arrow to bring back.
 * The theme flag and the filter count are plain globals without locking, so this belongs on the
 * GUI thread.
 */
#include "widgets/ThemeIcons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QStyle>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {
namespace {

// Set by UseTheme(), even when that keeps the desktop's theme; while false, the first Icon() call
// for a name in the table chooses the dark one.
bool g_themeChosen = false;
// Filters that give buttons their theme icons; without one (a widget built on its own) buttons
// keep their arrow pictures.
int g_filters = 0;
// The size of the compiled-in pictures that theme icons stand in for.
constexpr int kPictureSize = 16;

/// "icon-image" names and the theme icons that show the same thing.
const QHash<QString, QString>& Table()
{
    // Built on the first call and kept until the program ends. PictureName() also tries style
    // names, object names and class names as keys, so a new key can affect buttons that never set
    // "icon-image". Several keys may share an icon, as "close" and "close-window" do.
    static const QHash<QString, QString> table = {
        // Header bar and window buttons.
        {QStringLiteral("folder-open"), QStringLiteral("document-open")},
        {QStringLiteral("save"), QStringLiteral("document-save")},
        {QStringLiteral("undo"), QStringLiteral("edit-undo")},
        {QStringLiteral("redo"), QStringLiteral("edit-redo")},
        {QStringLiteral("zavora-effects-new-file"), QStringLiteral("document-new")},
        {QStringLiteral("clipboard-cut"), QStringLiteral("edit-cut")},
        {QStringLiteral("clipboard-copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("clipboard-paste"), QStringLiteral("edit-paste")},
        {QStringLiteral("browser-forward"), QStringLiteral("go-next")},
        {QStringLiteral("browser-back"), QStringLiteral("go-previous")},
        {QStringLiteral("close"), QStringLiteral("window-close")},
        {QStringLiteral("menu"), QStringLiteral("application-menu")},
        {QStringLiteral("maximize-window"), QStringLiteral("window-maximize")},
        {QStringLiteral("restore-window"), QStringLiteral("window-restore")},
        {QStringLiteral("minimize-window"), QStringLiteral("window-minimize")},
        // Editing and dialog buttons.
        {QStringLiteral("delete-trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("magnify-search"), QStringLiteral("edit-find")},
        {QStringLiteral("reset"), QStringLiteral("edit-reset")},
        {QStringLiteral("pipette"), QStringLiteral("color-picker")},
        {QStringLiteral("font"), QStringLiteral("font")},
        {QStringLiteral("linked"), QStringLiteral("link")},
        {QStringLiteral("anticlockwise90"), QStringLiteral("object-rotate-left")},
        {QStringLiteral("clockwise90"), QStringLiteral("object-rotate-right")},
        {QStringLiteral("mirror-vertical"), QStringLiteral("object-flip-vertical")},
        {QStringLiteral("mirror-horizontal"), QStringLiteral("object-flip-horizontal")},
        // Media panel.
        {QStringLiteral("file-list-small"), QStringLiteral("view-list-details")},
        {QStringLiteral("file-list-large"), QStringLiteral("view-list-icons")},
        {QStringLiteral("sort"), QStringLiteral("view-sort-ascending")},
        // Playback bar.
        {QStringLiteral("play"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("stop"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("loop"), QStringLiteral("media-playlist-repeat")},
        {QStringLiteral("frame-first"), QStringLiteral("media-skip-backward")},
        {QStringLiteral("frame-previous"), QStringLiteral("media-seek-backward")},
        {QStringLiteral("frame-next"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("frame-in"), QStringLiteral("go-first")},
        {QStringLiteral("frame-out"), QStringLiteral("go-last")},
        {QStringLiteral("screenshot"), QStringLiteral("camera-photo")},
        {QStringLiteral("toolButtonView"), QStringLiteral("view-split-left-right")},
        {QStringLiteral("toolButtonOption"), QStringLiteral("configure")},
        // Viewer tools.
        {QStringLiteral("mask-square-menu"), QStringLiteral("draw-rectangle")},
        {QStringLiteral("pen-menu"), QStringLiteral("draw-freehand")},
        {QStringLiteral("vector-path"), QStringLiteral("draw-path")},
        {QStringLiteral("ViewCameraButton"), QStringLiteral("camera-video")},
        // Tab bars.
        {QStringLiteral("caret-left"), QStringLiteral("arrow-left")},
        {QStringLiteral("caret-right"), QStringLiteral("arrow-right")},
        // Window and panel frames.
        {QStringLiteral("minimized-window"), QStringLiteral("window-minimize")},
        {QStringLiteral("close-window"), QStringLiteral("window-close")},
        {QStringLiteral("workspaces"), QStringLiteral("window-duplicate")},
        // The Text panel's case, script and alignment buttons and its outline list.
        {QStringLiteral("add"), QStringLiteral("list-add")},
        {QStringLiteral("uppercase"), QStringLiteral("format-text-uppercase")},
        {QStringLiteral("capitalize"), QStringLiteral("format-text-capitalize")},
        {QStringLiteral("lowercase"), QStringLiteral("format-text-lowercase")},
        {QStringLiteral("underline"), QStringLiteral("format-text-underline")},
        {QStringLiteral("strikethrough"), QStringLiteral("format-text-strikethrough")},
        {QStringLiteral("superscript"), QStringLiteral("format-text-superscript")},
        // The form's own spelling of the same button.
        {QStringLiteral("superscirpt"), QStringLiteral("format-text-superscript")},
        {QStringLiteral("subscript"), QStringLiteral("format-text-subscript")},
        {QStringLiteral("text-left-align"), QStringLiteral("format-justify-left")},
        {QStringLiteral("text-center-align"), QStringLiteral("format-justify-center")},
        {QStringLiteral("text-right-align"), QStringLiteral("format-justify-right")},
        {QStringLiteral("text-justified"), QStringLiteral("format-justify-fill")},
        {QStringLiteral("text-top-align"), QStringLiteral("align-vertical-top")},
        {QStringLiteral("text-middle-align"), QStringLiteral("align-vertical-center")},
        {QStringLiteral("text-bottom-align"), QStringLiteral("align-vertical-bottom")},
        // The trimmer: what a drag uses and where it puts the clip.
        {QStringLiteral("export-content"), QStringLiteral("video-x-generic")},
        {QStringLiteral("file-audio-filter"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("edit-insert"), QStringLiteral("timeline-insert")},
        {QStringLiteral("edit-overlay"), QStringLiteral("timeline-overwrite")},
        {QStringLiteral("make-composite"), QStringLiteral("edit-table-insert-row-above")},
        // The 3D view's camera tools.
        {QStringLiteral("camera-orbit"), QStringLiteral("transform-rotate")},
        {QStringLiteral("camera-dolly"), QStringLiteral("arrow-up-double")},
        {QStringLiteral("camera-move"), QStringLiteral("transform-move")},
        {QStringLiteral("camera-zoom"), QStringLiteral("zoom-in")},
        {QStringLiteral("camera-rotate"), QStringLiteral("object-rotate-right")},
        {QStringLiteral("grid"), QStringLiteral("view-grid")},
        // Rows of the composite-shot panel.
        {QStringLiteral("item-lock"), QStringLiteral("object-locked")},
        {QStringLiteral("layer-video"), QStringLiteral("visibility")},
        {QStringLiteral("layer-motion-blur"), QStringLiteral("blurfx")},
        {QStringLiteral("layer-dimensions"), QStringLiteral("draw-cuboid")},
        {QStringLiteral("layer-label"), QStringLiteral("tag")},
    };
    return table;
}

bool ThemeInstalled(const QString& name)
{
    // With an empty name the path below would test an index.theme lying directly in the search
    // folder.
    if (name.isEmpty())
        return false;
    for (const QString& folder : QIcon::themeSearchPaths()) {
        // A theme counts as installed when a search path holds its index file: folder
        // "/usr/share/icons" and name "breeze" give "/usr/share/icons/breeze/index.theme".
        if (QFile::exists(folder + QLatin1Char('/') + name + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

} // namespace

void ThemeIcons::UseTheme(bool dark)
{
    // Set before the early return, so that Icon() does not call this again when the desktop's
    // theme is kept.
    g_themeChosen = true;
    const QString current = QIcon::themeName();
    // "hicolor" is the fallback every desktop has, not a choice.
    if (current != QLatin1String("hicolor") && ThemeInstalled(current))
        return;
    QIcon::setThemeName(QString::fromLatin1(dark ? kDarkTheme : kLightTheme));
}

// An unknown name gives an empty string, which Icon() and PictureName() read as "not in the
// table".
QString ThemeIcons::ThemeName(const QString& iconImage) { return Table().value(iconImage); }

QIcon ThemeIcons::Icon(const QString& iconImage)
{
    const QString name = ThemeName(iconImage);
    if (name.isEmpty())
        return QIcon();
    // Needed before the lookup, because hasThemeIcon() and fromTheme() search the theme that is
    // current at that moment.
    if (!g_themeChosen)
        UseTheme(true);
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

bool ThemeIcons::HasBuiltInPicture(const QString& iconImage)
{
    // "play" is looked for as ":/images/images/play.png" in the compiled-in resources.
    return !iconImage.isEmpty() && QFile::exists(QStringLiteral(":/images/images/") + iconImage + ".png");
}

QString ThemeIcons::PictureName(const QAbstractButton* button)
{
    if (!button)
        return QString();
    // Ordered from the most explicit name to the most general. className() includes namespaces,
    // and the last ':' section strips them: "kesp::ui::Foo" becomes "Foo".
    const QString candidates[] = {
        button->property("icon-image").toString(),
        button->property("special-style").toString(),
        button->objectName(),
        QString::fromLatin1(button->metaObject()->className()).section(QLatin1Char(':'), -1),
    };
    for (const QString& name : candidates) {
        if (!name.isEmpty() && !ThemeName(name).isEmpty())
            return name;
    }
    // No candidate is in the table, so Icon() returns null for this name; it may also be empty.
    return candidates[0];
}

void ThemeIcons::Apply(QAbstractButton* button)
{
    // An icon that is already there is left alone, whoever set it. This also ends the cycle with
    // the filter: setIcon() causes a repaint, and the Paint event that follows finds an icon and
    // stops here.
    if (!button || !button->icon().isNull())
        return;
    const QIcon icon = Icon(PictureName(button));
    if (icon.isNull())
        return;
    auto* tool = qobject_cast<QToolButton*>(button);
    // The arrow is recorded once, before it is cleared below; recording again would store NoArrow
    // over the real one. Setting the property sends a change event, through which an installed
    // filter enters Apply() again. The value is already stored by then, so the nested call skips
    // this step and sets the icon.
    if (!button->property("theme-icon-arrow").isValid())
        button->setProperty("theme-icon-arrow", tool ? int(tool->arrowType()) : int(Qt::NoArrow));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setIcon(icon);
    // A tool button with an arrow type draws the arrow instead of its icon, so the arrow has to
    // go.
    if (tool)
        tool->setArrowType(Qt::NoArrow);
}

ThemeIconFilter::ThemeIconFilter(QObject* parent)
    : QObject(parent)
{
    // Counts the filter from construction, whether or not it is installed yet. With a count,
    // SetIconImage() goes on using theme icons until the last filter is destroyed.
    ++g_filters;
}

ThemeIconFilter::~ThemeIconFilter() { --g_filters; }

// Runs before the button handles the event, so an icon set during Paint is drawn in that same
// paint. It returns false on every path, which lets the event go on to the button.
bool ThemeIconFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Show covers new buttons, a property change covers new names, and Paint catches icons cleared
    // in between. Other events leave here early, as an application-wide filter sees all of them.
    if (type != QEvent::Show && type != QEvent::Paint && type != QEvent::DynamicPropertyChange)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button)
        return false;
    // A new picture name replaces an icon that came from the theme.
    if (type == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "icon-image"
        && button->property("theme-icon-arrow").isValid())
        button->setIcon(QIcon());
    // Comes after the clearing above: Apply() skips buttons that have an icon, so the old picture
    // would otherwise stay under the new name.
    ThemeIcons::Apply(button);
    return false;
}

void ThemeIcons::SetIconImage(QAbstractButton* button, const QString& iconImage)
{
    if (!button)
        return;
    // With a filter installed on the application, this call already runs eventFilter(), which may
    // set the icon and record the arrow. The marker is therefore read after it, not before.
    button->setProperty("icon-image", iconImage);
    auto* tool = qobject_cast<QToolButton*>(button);
    // Without a filter the icon counts as null, so the style sheet's picture is used even where
    // the theme has a fitting icon.
    const QIcon icon = g_filters > 0 ? Icon(iconImage) : QIcon();
    const QVariant arrow = button->property("theme-icon-arrow");
    // Example: a tool button shows DownArrow (2). A name with a theme icon stores 2, sets the icon
    // and clears the arrow. A later name without one takes the other branch, which removes the
    // icon and puts arrow 2 back. An already valid marker is not overwritten, as the button's
    // current arrow is NoArrow by then.
    if (!icon.isNull()) {
        if (!arrow.isValid())
            button->setProperty("theme-icon-arrow", tool ? int(tool->arrowType()) : int(Qt::NoArrow));
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setIcon(icon);
        if (tool)
            tool->setArrowType(Qt::NoArrow);
    } else if (arrow.isValid()) {
        // The last picture came from the theme: the style sheet's picture for this name returns.
        button->setIcon(QIcon());
        if (tool)
            tool->setArrowType(Qt::ArrowType(arrow.toInt()));
        // An invalid QVariant removes a dynamic property, so the button no longer counts as themed
        // and the next theme icon records its arrow afresh.
        button->setProperty("theme-icon-arrow", QVariant());
    }
    // Needed in both cases, since style sheet rules that select on "icon-image" are evaluated
    // again when the button is polished.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace kesp::ui::common
