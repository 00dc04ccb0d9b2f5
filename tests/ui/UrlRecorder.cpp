/*
 * Routes QDesktopServices requests for the given schemes to Open from construction to destruction,
 * and keeps the addresses in order of arrival.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

#include <cstdio>

namespace test {

UrlRecorder::UrlRecorder(QStringList schemes, bool echo) : m_schemes(std::move(schemes)), m_echo(echo)
{
    for (const QString& scheme : m_schemes) {
        // Qt invokes the handler by this name, so Open must remain a slot.
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
}

UrlRecorder::~UrlRecorder()
{
    for (const QString& scheme : m_schemes) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void UrlRecorder::Open(const QUrl& url)
{
    m_opened << url;
    if (m_echo) {
        std::fprintf(stderr, "opened %s\n", url.toString().toUtf8().constData());
    }
}

} // namespace test
