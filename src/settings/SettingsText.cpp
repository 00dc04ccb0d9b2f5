#include "SettingsText.h"

#include <QStringDecoder>

namespace {

// QString::fromUtf8 would drop a byte order mark that begins the value, although only a mark that
// begins the file is an editor's.
QStringDecoder ValueDecoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

} // namespace

QString SettingsValueText(QByteArrayView bytes)
{
    QStringDecoder decoder = ValueDecoder();
    return decoder.decode(bytes);
}

std::optional<QString> StrictSettingsText(QByteArrayView bytes)
{
    QStringDecoder decoder = ValueDecoder();
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QByteArray SettingsLineValue(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return bytes;
}
