/*
 * Assembles a caster request in one QByteArray, or yields nothing when a part would break its line
 * or the whole exceeds the limit. The shorter overload forwards to the longer one as NTRIP 1.0
 * with an empty CasterHost, which is never written on that path. The text checks come before any
 * assembly, the size check after the closing blank line.
 */
#include "NtripRequest.h"

#include "ntrip/HostPort.h"

bool IsSendableMountPoint(QByteArrayView mountPoint)
{
    // A byte that is no UTF-8 reads as a replacement character, which ends no line.
    for (const QChar c : QString::fromUtf8(mountPoint)) {
        if (c == u' ' || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> BuildNtripRequest(QByteArrayView mountPoint, const QString& userPassword,
                                            qsizetype limit)
{
    return BuildNtripRequest(NtripProtocol::Ntrip1, CasterHost{}, mountPoint, userPassword, limit);
}

std::optional<QByteArray> BuildNtripRequest(NtripProtocol protocol, const CasterHost& caster,
                                            QByteArrayView mountPoint, const QString& userPassword,
                                            qsizetype limit)
{
    if (!IsSendableMountPoint(mountPoint)) {
        return std::nullopt;
    }
    const bool ntrip2 = IsNtrip2(protocol);
    const QByteArray host = caster.host.toUtf8();
    // An empty text passes IsSendableMountPoint, so an empty host needs a test of its own.
    if (ntrip2 && (host.isEmpty() || !IsSendableMountPoint(host))) {
        return std::nullopt;
    }
    QByteArray request = "GET /" + mountPoint.toByteArray() + (ntrip2 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n");
    if (ntrip2) {
        request +=
            "Host: " + HostForUrl(caster.host).toUtf8() + ':' + QByteArray::number(caster.port) + "\r\n";
        request += "Ntrip-Version: Ntrip/2.0\r\n";
    }
    // Casters look only at the leading "NTRIP"; the rest names the program and its build.
    request += "User-Agent: NTRIP Corvane/" CORVANE_VERSION "\r\n";
    request += "Accept: */*\r\n";
    request += "Connection: close\r\n";
    if (!userPassword.isEmpty()) {
        // toBase64 writes no line breaks, so whatever the credentials hold stays within this line:
        // "a:b" becomes YTpi.
        request += "Authorization: Basic " + userPassword.toUtf8().toBase64() + "\r\n";
    }
    request += "\r\n";
    if (request.size() > limit) {
        return std::nullopt;
    }
    return request;
}
