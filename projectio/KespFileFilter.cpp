/*
 * Builds the filter texts of the file dialogs and the extension lists by which files are accepted.
 * Functions that depend on the product compare the edition code with two constants, and the others
 * return fixed texts; none of them keeps state. The pattern table feeds AllSupportedMedia and the
 * format table feeds MediaFormats, so a new media type has to be entered in both, and in
 * ImageFilesFilter if it is to have a filter of its own.
 */
#include "projectio/KespFileFilter.h"

#include "common/settings/EditionConstants.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace kesp::ui {
namespace {

using common::kCorvelEdition;
using common::kZavoraEdition;

// The source text together with this context is the lookup key for the translation. Rewording a
// text, even its spacing, makes the lookup miss and shows the untranslated text until the
// translations are updated.
QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::KespFileFilter", text); }

/// A translated label put into a filter text such as "%1 (*.avi)".
QString Labelled(const char* label, const char* filter) { return QString::fromLatin1(filter).arg(Tr(label)); }

// Holds the same extensions as kMediaFormats, written as patterns. The order here is free, since
// AllSupportedMedia sorts the patterns before joining them.
const char* const kMediaPatterns[] = {
    "*.aac", "*.ac3", "*.gif",  "*.bmp", "*.braw", "*.tif",  "*.tiff", "*.tga", "*.exr", "*.jpg", "*.jpeg",
    "*.hdr", "*.mpg", "*.mpeg", "*.mpe", "*.m2t",  "*.m2ts", "*.m2v",  "*.m4a", "*.m4v", "*.mts", "*.ts",
    "*.tsa", "*.tsv", "*.mp3",  "*.mp4", "*.mov",  "*.mxf",  "*.png",  "*.wav", "*.avi", "*.wma", "*.wmv",
};

const char* const kMediaFormats[] = {
    "AAC", "AC3", "JPG", "JPEG", "PNG", "GIF", "BMP",  "BRAW", "TIF", "TIFF", "TGA",
    "EXR", "HDR", "MPG", "MPEG", "MPE", "M2T", "M2TS", "M2V",  "M4A", "M4V",  "MTS",
    "TS",  "TSA", "TSV", "MP3",  "MP4", "MOV", "MXF",  "WAV",  "AVI", "WMA",  "WMV",
};

// The result keeps its leading dot: AllSupportedMedia puts a "*" before it to get "*.cvcs", while
// MediaFormats cuts the dot off to get "cvcs". Other edition codes give an empty string.
QString CompositeShotExtension(int edition)
{
    if (edition == kZavoraEdition)
        return QStringLiteral(".zavpxcs");
    if (edition == kCorvelEdition)
        return QStringLiteral(".cvcs");
    return QString();
}

} // namespace

QString KespFileFilter::ProjectFilter(int edition)
{
    if (edition == kZavoraEdition)
        return Tr("Zavora Dazezov Projects (*.zavpx)");
    if (edition == kCorvelEdition)
        return Tr("Corvel Projects (*.cvp)");
    return QString();
}

// Differs from ProjectFilter in the Corvel edition, which opens projects of both editions although
// ProjectFilter names only its own. The combined entry stands first, and a Qt file dialog starts
// on the first filter unless told otherwise.
QString KespFileFilter::OpenProjectFilter(int edition)
{
    if (edition == kZavoraEdition)
        return Tr("Zavora Dazezov Projects (*.zavpx)");
    if (edition == kCorvelEdition)
        return Tr("Projects (*.cvp *.zavpx);;Corvel Projects (*.cvp);;Zavora Dazezov Projects (*.zavpx)");
    return QString();
}

QString KespFileFilter::CompositeShotFilter(int edition)
{
    if (edition == kZavoraEdition)
        return Tr("Zavora Dazezov Composite Shots (*.zavpxcs)");
    if (edition == kCorvelEdition)
        return Tr("Corvel Composite Shots (*.cvcs)");
    return QString();
}

// Project files are offered next to composite shots here, unlike in CompositeShotFilter, which
// lists only the edition's own composite shot extension.
QString KespFileFilter::OpenCompositeShotFilter(int edition)
{
    if (edition == kZavoraEdition)
        return Tr("Composite Shots (*.zavpxcs *.zavpx);;Zavora Dazezov Composite Shots (*.zavpxcs);;Zavora Dazezov "
                  "Projects (*.zavpx)");
    if (edition == kCorvelEdition)
        return Tr("Composite Shots (*.cvcs *.cvp *.zavpxcs *.zavpx);;Corvel Composite Shots (*.cvcs);;Corvel Projects "
                  "(*.cvp);;Zavora Dazezov Composite Shots (*.zavpxcs);;Zavora Dazezov Projects (*.zavpx)");
    return QString();
}

bool KespFileFilter::ProjectFormats(int edition, const QString& path)
{
    QStringList accepted;
    if (edition == kZavoraEdition)
        accepted << QStringLiteral("ZAVPX");
    else if (edition == kCorvelEdition)
        accepted << QStringLiteral("CVP") << QStringLiteral("ZAVPX");
    const QFileInfo info(path);
    QString suffix = info.suffix();
    // For "name.zavpx.autosave3" the suffix is "autosave3"; completeBaseName() then gives
    // "name.zavpx", whose suffix "zavpx" is the one tested. A name such as "name.autosave" leaves
    // an empty suffix and is refused.
    if (suffix.contains(QLatin1String("autosave")))
        suffix = QFileInfo(info.completeBaseName()).suffix();
    return !suffix.isEmpty() && accepted.contains(suffix, Qt::CaseInsensitive);
}

QStringList KespFileFilter::CompositeShotFormats(int edition)
{
    if (edition == kZavoraEdition)
        return {QStringLiteral("ZAVPXCS")};
    if (edition == kCorvelEdition)
        return {QStringLiteral("CVCS"), QStringLiteral("ZAVPXCS")};
    return {};
}

QString KespFileFilter::PresetFilter() { return QStringLiteral("%1 (*.cvpr)").arg(Tr("Presets")); }

QString KespFileFilter::AllSupportedMedia(int edition)
{
    QStringList patterns;
    for (const char* pattern : kMediaPatterns)
        patterns << QLatin1String(pattern);
    const QString compositeShot = CompositeShotExtension(edition);
    patterns << (compositeShot.isEmpty() ? QStringLiteral("*.") : QLatin1Char('*') + compositeShot);
    patterns << QStringLiteral("*.dremo") << QStringLiteral("*.zavimg");
    // Sorting places the edition's composite shot pattern and the two patterns added last among
    // the media patterns instead of at the end.
    std::sort(patterns.begin(), patterns.end());
    return Tr("All Supported Media (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString KespFileFilter::ImageFilesFilter(int edition)
{
    // The order is the order in the dialog, so "All Files" is the initial choice by Qt's default.
    // Labels pass through translation while the patterns stay in the untranslated argument of
    // Labelled.
    const QStringList filters{
        Labelled("All Files", "%1 (*.*)"),
        AllSupportedMedia(edition),
        ImageFilter(),
        ImageSequenceFilter(),
        Labelled("AVI", "%1 (*.avi)"),
        Labelled("Blackmagic RAW", "%1 (*.braw)"),
        Labelled("MPEG", "%1 (*.mpg *.mpeg *.mpe *.m2t *.m2ts *.m2v *.m4a *.m4v *.mp3 *.mp4 *.mts *.ts *.tsa *.tsv)"),
        Labelled("MP3 Audio", "%1 (*.mp3)"),
        Labelled("MP4", "%1 (*.mp4)"),
        Labelled("MXF", "%1 (*.mxf)"),
        Labelled("QuickTime Movie", "%1 (*.mov)"),
        Labelled("WAV Audio", "%1 (*.wav)"),
        Labelled("Windows Media Audio", "%1 (*.wma)"),
        Labelled("Windows Media Video", "%1 (*.wmv)"),
    };
    return filters.join(QStringLiteral(";;"));
}

QString KespFileFilter::ImageFilter() { return Tr("Image Files (%1)").arg(ImageExtensions()); }

// Covers the same extensions as ImageFormats, and the two must change together.
// ImageSequenceFilter is narrower: it leaves out *.hdr, *.dremo and *.zavimg.
QString KespFileFilter::ImageExtensions()
{
    return QStringLiteral("*.jpg *.jpeg *.png *.gif *.bmp *.tif *.tiff *.tga *.exr *.hdr") + QStringLiteral(" *.dremo")
        + QStringLiteral(" *.zavimg");
}

QString KespFileFilter::ImageSequenceFilter()
{
    return Tr("Image Sequence Files (%1)")
        .arg(QStringLiteral("*.jpg *.jpeg *.png *.gif *.bmp *.tif *.tiff *.tga *.exr"));
}

QStringList KespFileFilter::MediaFormats(int edition)
{
    QStringList formats;
    for (const char* format : kMediaFormats)
        formats << QLatin1String(format);
    // This entry is lower case while the others are upper case, so a search in the returned list
    // has to ignore case.
    formats << CompositeShotExtension(edition).mid(1).toLower();
    formats << QStringLiteral("DREMO") << QStringLiteral("ZAVIMG");
    return formats;
}

QStringList KespFileFilter::ImageFormats()
{
    return {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),   QStringLiteral("GIF"),
            QStringLiteral("BMP"), QStringLiteral("TIF"),  QStringLiteral("TIFF"),  QStringLiteral("TGA"),
            QStringLiteral("EXR"), QStringLiteral("HDR"),  QStringLiteral("DREMO"), QStringLiteral("ZAVIMG")};
}

// Agrees with the patterns of ImageSequenceFilter. ResolveImportFiles tests suffixes against this
// list, so an HDR, DREMO or ZAVIMG file is never taken as a sequence frame on import, even though
// ImageFormats includes it.
QStringList KespFileFilter::StillImageFormats()
{
    return {QStringLiteral("JPG"),  QStringLiteral("JPEG"), QStringLiteral("PNG"),
            QStringLiteral("GIF"),  QStringLiteral("BMP"),  QStringLiteral("TIF"),
            QStringLiteral("TIFF"), QStringLiteral("TGA"),  QStringLiteral("EXR")};
}

// The first entry is the union of the single formats after it, so a new model format goes in
// twice. AnimationFilter is built the same way.
QString KespFileFilter::Model3DFilter()
{
    return Tr("All Supported 3D Models (*.3ds *.lwo *.obj *.fbx *.abc *.gltf *.glb);;Autodesk 3ds Max (*.3ds);;NewTek "
              "LightWave 3D (*.lwo);;Wavefront Technologies (*.obj);;Autodesk FilmBox (*.fbx);;Alembic (*.abc);;GL "
              "Transmission Format (*.gltf);;GL Transmission Format Binary (*.glb)");
}

QString KespFileFilter::AnimationFilter()
{
    return Tr("All Supported Animation Files (*.fbx *.abc *.gltf *.glb);;Autodesk FilmBox (*.fbx);;Alembic "
              "(*.abc);;GL Transmission Format (*.gltf);;GL Transmission Format Binary (*.glb)");
}

QString KespFileFilter::CameraDataFilter() { return Tr("Autodesk Maya (*.ma)"); }

QString KespFileFilter::FbxCameraFilter() { return Tr("Autodesk FilmBox(*.fbx)"); }

} // namespace kesp::ui
