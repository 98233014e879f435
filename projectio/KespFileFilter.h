#pragma once

#include <QString>
#include <QStringList>

namespace kesp::ui {

/// The name filters of the editor's file dialogs and the format lists with which drop targets and
/// importers decide whether they accept a file. Filters are in Qt's file-dialog form ("Label
/// (*.a *.b)", several joined with ";;"); format lists hold extensions without the dot. Labels are
/// translated, patterns never. Everything that names the product or its files depends on the
/// product edition code (5000 this product, 6000 the sibling edition); other codes give nothing.
class KespFileFilter {
public:
    static QString ProjectFilter(int edition);
    static QString OpenProjectFilter(int edition);
    static QString CompositeShotFilter(int edition);
    static QString OpenCompositeShotFilter(int edition);
    /// True when `path` names a project file of the edition; an autosave suffix
    /// ("name.zavpx.autosave3") is looked through. Case is ignored.
    static bool ProjectFormats(int edition, const QString& path);
    static QStringList CompositeShotFormats(int edition);
    static QString PresetFilter();
    static QString AllSupportedMedia(int edition);
    /// The media import dialog's 14 filters.
    static QString ImageFilesFilter(int edition);
    static QString ImageFilter();
    static QString ImageExtensions();
    static QString ImageSequenceFilter();
    static QStringList MediaFormats(int edition);
    static QStringList ImageFormats();
    static QStringList StillImageFormats();
    static QString Model3DFilter();
    static QString AnimationFilter();
    static QString CameraDataFilter();
    /// The filter of the FBX camera files that cameras are exported to and imported from.
    static QString FbxCameraFilter();
};

} // namespace kesp::ui
