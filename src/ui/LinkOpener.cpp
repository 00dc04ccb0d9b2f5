/*
 * Passes a URL to Qt's desktop services and returns their result.
 */
#include "LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {

bool OpenLink(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace ui
