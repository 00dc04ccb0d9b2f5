#pragma once

#include <QDialog>
#include <QHash>
#include <QUrl>

class CStaticLink;

namespace ui {

// Control ids of the About box: its four links.
enum AboutControl : int
{
    IDC_LINK_INFO = 1043,
    IDC_LINK_MAIL = 1044,
    IDC_LINK_WEB = 1045,
    IDC_LINK_UPDATE = 1046,
};

} // namespace ui

// The program's name and version, what it is for, and four links, each opened with the system's
// handler for its address; the box and the program stay open. One object serves one showing.
class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Runs the box modally: OnInitDialog(), then the modal loop. It has no buttons: its close box
    // and Escape end it like Cancel.
    int DoModal();

    bool OnInitDialog();
    void OnInfoLink();
    void OnMailLink();
    void OnWebLink();
    // Opens the download page of the latest version. Nothing waits for the program to end before
    // it is replaced, so it goes on as after the other links.
    void OnUpdateLink();

    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    static const QUrl kInfoUrl;
    static const QUrl kMailUrl;
    static const QUrl kWebUrl;
    static const QUrl kUpdateUrl;

    CStaticLink* m_linkUpdate = nullptr;
    CStaticLink* m_linkWeb = nullptr;
    CStaticLink* m_linkInfo = nullptr;
    CStaticLink* m_linkMail = nullptr;

private:
    void OpenLink(const QUrl& url);
    void Repaint();

    QHash<int, QWidget*> m_controls;
};
