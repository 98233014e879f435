/*
 * Both labels draw the state of an AssetProxy record through one shared function, Show, and differ
 * in the texts and the finished picture they hand it. Show reads the record once per call and does
 * not follow it, so SetAssetProxy has to be called again after a state change.
 */
#include "prerender/ProgressLabels.h"

#include "common/application/KespApplication.h"
#include "engines/ledra/assets/AssetProxy.h"

#include <QStringList>

namespace kesp::ui::prerender {

namespace {

// The callers of Show fill this by position, and all five members are strings, so a changed order
// would still compile and would swap the tooltips.
struct Texts {
    QString preparing;
    QString queued;
    QString working;
    QString done;
    QString donePicture;
};

/// The label's look for the record's state; other states leave it as it is.
void Show(kivo::CircularProgressLabel& label, const std::shared_ptr<ledra::AssetProxy>& record, const Texts& texts)
{
    // Without a record the label is cleared and its tooltip emptied, so no text from an earlier
    // record stays.
    if (!record) {
        label.clear();
        label.setToolTip(QString());
        return;
    }
    const auto picture = [&label](const QString& path) {
        label.setPixmap(common::KespApplication::LoadPixmap(path, label.devicePixelRatioF()));
    };
    switch (record->State()) {
    case ledra::AssetProxy::ProxyState_None:
        label.SetPercentage(0);
        label.clear();
        label.setToolTip(texts.preparing);
        return;
    case ledra::AssetProxy::ProxyState_Starting:
        label.clear();
        label.SetIndeterminate(true);
        label.setToolTip(texts.queued);
        return;
    case ledra::AssetProxy::ProxyState_InProgress:
        // The percentage is not set here, unlike for ProxyState_None, which puts it at 0.
        label.clear();
        label.setToolTip(texts.working);
        return;
    case ledra::AssetProxy::ProxyState_Ready:
        label.clear();
        picture(texts.donePicture);
        label.setToolTip(texts.done);
        return;
    case ledra::AssetProxy::ProxyState_Failed: {
        picture(QStringLiteral(":/images/images/exclamation.png"));
        QStringList lines;
        // Blank warnings are skipped so that they leave no empty lines: "a", "" and "b" give a
        // tooltip of two lines.
        for (const std::wstring& warning : record->Warnings())
            if (!warning.empty())
                lines << QString::fromStdWString(warning);
        label.setToolTip(lines.join(QLatin1Char('\n')));
        return;
    }
    default: return;
    }
}

} // namespace

PreRenderProgressLabel::PreRenderProgressLabel(QWidget* parent)
    : CircularProgressLabel(parent)
{
}

void PreRenderProgressLabel::SetAssetProxy(const std::shared_ptr<ledra::AssetProxy>& assetProxy)
{
    Show(*this, assetProxy,
         {tr("The pre-render is being prepared."), tr("The pre-render is in the queue."),
          tr("Pre-rendering is in progress."), tr("The media has been pre-rendered."),
          QStringLiteral(":/images/images/pre-render-complete.png")});
}

} // namespace kesp::ui::prerender

namespace kesp::ui::proxy {

ProxyProgressLabel::ProxyProgressLabel(QWidget* parent)
    : CircularProgressLabel(parent)
{
}

void ProxyProgressLabel::SetAssetProxy(const std::shared_ptr<ledra::AssetProxy>& assetProxy)
{
    prerender::Show(*this, assetProxy,
                    {tr("The proxy is being prepared."), tr("The proxy is in the queue."),
                     tr("Proxying is in progress."), tr("The media has been proxied."),
                     QStringLiteral(":/images/images/proxy-complete.png")});
}

} // namespace kesp::ui::proxy
