#pragma once

class QUrl;

namespace ui {

// Hands `url` to the system's handler for its scheme (a browser, a mail composer) and returns at
// once: the program goes on whatever the handler does. False when no handler could be started.
// Tests stand in for the handlers with QDesktopServices::setUrlHandler, so no browser starts.
bool OpenLink(const QUrl& url);

} // namespace ui
