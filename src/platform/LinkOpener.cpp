/*
 * Hands a URL to the desktop's handler through Qt's desktop services.
 */
#include "LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool OpenLink(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
