#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace test {

// Stands in for the system's handlers of `schemes` while it lives: it writes down each address
// that the program asks to open, instead of starting a browser or a mail composer. With `echo`
// it also writes "opened <address>" to the standard error stream, for a child process whose
// memory the test cannot read.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(QStringList schemes, bool echo = false);
    ~UrlRecorder() override;

    QList<QUrl> m_opened;

public slots:
    void Open(const QUrl& url);

private:
    QStringList m_schemes;
    bool m_echo;
};

} // namespace test
