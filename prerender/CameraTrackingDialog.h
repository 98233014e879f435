#pragma once

#include "prerender/CameraTrackingFactory.h"
#include "widgets/KespDialog.h"

#include <QString>

namespace kesp::ui::media {

/// "Camera Tracking Import": names the composite shot a tracked scene becomes and chooses its
/// frame rate, how many tracked points to build and whether the footage comes along. Creates
/// nothing itself: on Create it emits the edited summary once.
class CameraTrackingDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// Most tracked points an import builds.
    static constexpr int kMaximumPoints = 250;
    /// Points offered at first.
    static constexpr int kStartPoints = 50;

    CameraTrackingDialog(const CameraTrackingFactory::FileInfo& info, QWidget* parent);
    ~CameraTrackingDialog() override;

    void done(int result) override;

signals:
    void SignalFinished(kesp::ui::media::CameraTrackingFactory::FileInfo fileInfo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Asks for an FBX file to write (`save`) or read, titled `title` and offering `name`, starting in
/// the folder remembered under `key` ("RecentFolders"; the desktop when none is usable), which the
/// answer's folder then becomes. Empty when the user cancels.
QString AskCameraDataPath(QWidget* parent, const QString& title, const QString& key, const QString& name, bool save);

/// Asks for an FBX camera file to read ("Import Camera From FilmBox"), starting in the folder the
/// last import came from (else the desktop); empty when the user cancels.
QString AskFbxCameraFile(QWidget* parent);

} // namespace kesp::ui::media
