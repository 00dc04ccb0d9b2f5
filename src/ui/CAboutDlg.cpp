/*
 * Shows the About box and opens its links. The constructor builds the controls from a constant
 * table and connects each of the four links to its own handler; DoModal() then sets the focus and
 * runs the modal loop. Each handler passes its fixed address to the private OpenLink(), which
 * hands it to the system and repaints the box. The link pointers are set once, in the constructor,
 * and Repaint() relies on all four.
 */
#include "CAboutDlg.h"

#include "ui/CStaticLink.h"
#include "ui/DialogTemplate.h"
#include "ui/LinkOpener.h"

// The captions in kControls are separate texts, so a changed address may need its caption changed
// as well. These objects are constructed at program start, so static initialisers in other source
// files must not read them.
const QUrl CAboutDlg::kInfoUrl(QStringLiteral("https://corvane.example.org/"));
const QUrl CAboutDlg::kMailUrl(QStringLiteral("mailto:team@corvane.example"));
const QUrl CAboutDlg::kWebUrl(QStringLiteral("https://corvane.example/"));
const QUrl
    CAboutDlg::kUpdateUrl(QStringLiteral("https://corvane.example.org/download/corvane-latest.tar.gz"));

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kAboutDialog{"About Corvane", 160, 163};

// The texts read as sentences: "... Visit:" <info link> "for details.", and "... Make sure"
// "you install the" <update link>.
// clang-format off
constexpr ControlSpec kControls[] = {
    {-1,              K::Icon,     nullptr,                                                                4,   2,  21, 20},
    {-1,              K::LeftText, "Corvane Version " CORVANE_VERSION,                                    28,   7, 128,  8},
    {-1,              K::LeftText, "Copyright (C) the Corvane project",                                    4,  22, 152,  8},
    {-1,              K::LeftText, "and its contributors, 2026.",                                          4,  30, 152,  8},
    {-1,              K::LeftText, "Developed for Networked Transport of RTCM    via Internet Protocol "
                                   "(NTRIP) to receive GNSS streaming data over the Internet. Visit:",     4,  41, 152, 25},
    {-1,              K::LeftText, "Written by the Corvane developers:",                                   4,  76, 152,  8},
    {IDC_LINK_UPDATE, K::Link,     "latest version.",                                                     50, 102,  48,  8},
    {IDC_LINK_INFO,   K::Link,     "https://corvane.example.org",                                          4,  65, 110,  8},
    {-1,              K::LeftText, "Published at corvane.example.org, 2026.",                              4, 141, 152,  8},
    {IDC_LINK_MAIL,   K::Link,     "E-Mail: team@corvane.example",                                         4, 149, 102,  8},
    {IDC_LINK_WEB,    K::Link,     "corvane.example",                                                      4,  83,  58,  8},
    {-1,              K::LeftText, "The authors accept no liability for any damage or loss that "
                                   "arises from using this software.",                                     4, 113, 152, 25},
    {-1,              K::LeftText, "The software is provided as is. Make sure",                            4,  94, 143,  8},
    {-1,              K::LeftText, "you install the",                                                      4, 102,  46,  8},
    {-1,              K::LeftText, "for details.",                                                       114,  65,  37,  8},
};
// clang-format on

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // This has to come first, because the lookups below read m_controls. Only the links have ids
    // of their own; the other controls share -1 and can't be fetched one by one.
    m_controls = BuildDialog(this, kAboutDialog, kControls);
    // Finds a link by id, connects its click to the handler and returns it for the member that
    // keeps it.
    auto attach = [this](int id, void (CAboutDlg::*handler)()) {
        // The cast is unchecked: the id must belong to a K::Link entry of kControls. An id missing
        // from the table would give null here, and Repaint() would later dereference it.
        auto* link = static_cast<CStaticLink*>(GetDlgItem(id));
        connect(link, &CStaticLink::clicked, this, handler);
        return link;
    };
    m_linkUpdate = attach(IDC_LINK_UPDATE, &CAboutDlg::OnUpdateLink);
    m_linkWeb = attach(IDC_LINK_WEB, &CAboutDlg::OnWebLink);
    m_linkInfo = attach(IDC_LINK_INFO, &CAboutDlg::OnInfoLink);
    m_linkMail = attach(IDC_LINK_MAIL, &CAboutDlg::OnMailLink);
}

CAboutDlg::~CAboutDlg() = default;

int CAboutDlg::DoModal()
{
    // Runs before exec(), so the focus is already settled when the box appears.
    OnInitDialog();
    return exec();
}

bool CAboutDlg::OnInitDialog()
{
    // The box opens with no link focused, so that a space bar pressed by habit opens nothing.
    setFocus();
    Repaint();
    return true;
}

void CAboutDlg::OnInfoLink()
{
    OpenLink(kInfoUrl);
}

void CAboutDlg::OnMailLink()
{
    OpenLink(kMailUrl);
}

void CAboutDlg::OnWebLink()
{
    OpenLink(kWebUrl);
}

void CAboutDlg::OnUpdateLink()
{
    OpenLink(kUpdateUrl);
}

// Shared end of the four link handlers.
void CAboutDlg::OpenLink(const QUrl& url)
{
    // A link that no handler opens says nothing, as a link in a browser would.
    static_cast<void>(ui::OpenLink(url));
    Repaint();
}

void CAboutDlg::Repaint()
{
    update();
    // update() only schedules painting, so the box and its links are redrawn once control is back
    // in the event loop.
    for (CStaticLink* link : {m_linkUpdate, m_linkWeb, m_linkMail, m_linkInfo}) {
        link->update();
    }
}
