#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace kesp::ui::exporter {

/// What "Export Frame..." writes: the choices of the export frame dialog, handed to the action
/// when the dialog is accepted.
struct ExportFrameSettings {
    /// Image formats, in the order of the dialog's format list.
    enum Format : int {
        Format_PNG = 0,
        Format_JPG = 1,
        Format_TIF = 2,
        Format_TGA = 3,
        Format_BMP = 4,
        Format_EXR = 5
    };

    int format = Format_PNG;
    int channels = 0; ///< 0 RGB, 1 RGBA
    int colorBitDepth = 1001; ///< 1000 8-bit integer, 1001 16-bit float, 1002 32-bit float
    bool linearColor = false;
    int alphaMode = 1; ///< 0 straight, 1 premultiplied
    int reimport = 3; ///< 0 none, 1 the media bin, 2 the timeline, 3 the timeline as a single frame
    QString outputPath;
    bool overwrite = false;

    /// The format's file extension ("png", "jpg", "tif", "tga", "bmp", "exr"); empty for an
    /// unknown code.
    static QString Extension(int format);
    /// Whether the format keeps an alpha channel (PNG, TIF, TGA and EXR).
    static bool AllowsAlpha(int format);
    /// The alpha mode a format takes when chosen: straight for PNG and TGA with RGBA, else
    /// premultiplied.
    static int AlphaModeFor(int format, int channels);

    /// The stored form of the choices (everything but the path): a `QDataStream` of version 18
    /// holding int32 0, then format, channels, depth, linear flag, alpha mode, reimport and
    /// overwrite.
    QByteArray ToStoredBytes() const;
    /// Reads the stored form into this record; false (nothing changed) for an empty or short
    /// array.
    bool FromStoredBytes(const QByteArray& bytes);
};

} // namespace kesp::ui::exporter

Q_DECLARE_METATYPE(kesp::ui::exporter::ExportFrameSettings)
