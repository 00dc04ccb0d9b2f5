/*
 * Drives the stream dialog through its real widgets and compares the text in its two tables with a
 * health snapshot that the tests own. The fixture hands the dialog a callback that returns this
 * snapshot, so a test changes what is shown by editing the snapshot, either before showing the
 * dialog or while it is up. Further tests measure whether labels and cells have room for their
 * text, run the outputs through four states from absent to failed, and close the dialog by key and
 * by button. Where the display settles only as events run, the tests poll before they judge.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleHealth.h"
#include "WaitFor.h"
#include "health/StreamDetails.h"
#include "rtcm/MessageTypes.h"
#include "ui/CStreamDlg.h"
#include "ui/DialogTemplate.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

using namespace ui;

namespace {

// The AllRunning case spells this path out again in its expected text, so the two must change
// together.
const char kRecordingFile[] = "/srv/corrections/MPA1-20270104-22.rtcm3";

// The three outputs a while into a run.
outputs::OutputsSnapshot RunningOutputs()
{
    outputs::OutputsSnapshot s;
    s.tcpServer.state = outputs::OutputState::Running;
    // Shown as "3 clients", "1 dropped: too slow" and "1.4 MB sent": the units are decimal,
    // 1412000 / 1000000 = 1.412.
    s.tcpServer.counters = {3, 1, 1412000, "127.0.0.1:2102"};
    s.recording.state = outputs::OutputState::Running;
    s.recording.snapshot.state = outputs::RecorderState::Recording;
    s.recording.snapshot.path = QString::fromUtf8(kRecordingFile);
    s.recording.snapshot.fileSize = 1234567;
    s.udp.state = outputs::OutputState::Running;
    // The first two numbers become "45 datagrams, 45 kB sent", 45000 bytes being 45 kB with a kilo
    // of 1000.
    s.udp.counters = {45, 45000, 0};
    return s;
}

// The three outputs failed, each with a long reason: a path of the recording that breaks only within its
// words.
outputs::OutputsSnapshot FailedOutputs()
{
    outputs::OutputsSnapshot s;
    s.tcpServer.state = outputs::OutputState::Failed;
    s.tcpServer.failure =
        QStringLiteral("TCP server [2001:db8:ffff:ffff:ffff:ffff:ffff:1]:2102 cannot listen: "
                       "Cannot assign requested address");
    s.recording.state = outputs::OutputState::Failed;
    s.recording.snapshot.state = outputs::RecorderState::Stopped;
    // The recorder's reason travels as a problem, a path and an errno value, while the other two
    // outputs carry a finished sentence. The dialog's row has to put the three together, with EIO
    // appearing as "Input/output error".
    s.recording.snapshot.fault = {
        outputs::RecordingProblem::WriteFailed,
        QStringLiteral("/media/removabledisk/correctionsofthebasestationonthehillbehindthefarm/"
                       "MPA1-20270104-22.rtcm3"),
        EIO};
    s.udp.state = outputs::OutputState::Failed;
    s.udp.failure = QStringLiteral("UDP destination nowhere.test:5000 not found: Name or service not known");
    return s;
}

class StreamDialogTest : public ::testing::Test
{
protected:
    // The callback captures the fixture and reads the member at each call, so later edits to the
    // snapshot reach the dialog without being handed over.
    StreamDialogTest() : m_dlg([this] { return m_snapshot; }) {}

    // The cast is unchecked, so `id` must be that of a table in the dialog.
    QTableWidget* Table(int id) const { return static_cast<QTableWidget*>(m_dlg.GetDlgItem(id)); }

    // A cell without an item reads "(none)", which keeps it apart from a cell whose text is empty.
    QStringList Row(int id, int row) const
    {
        QStringList cells;
        for (int column = 0; column < Table(id)->columnCount(); ++column) {
            const QTableWidgetItem* item = Table(id)->item(row, column);
            cells.append(item ? item->text() : QStringLiteral("(none)"));
        }
        return cells;
    }

    // The details' value of `field`, or "(none)".
    QString Detail(const QString& field) const
    {
        // The first row with the name wins. value() gives an empty string for a column that isn't
        // there, so a short row simply doesn't match.
        for (int row = 0; row < Table(IDC_STREAM_DETAILS)->rowCount(); ++row) {
            if (Row(IDC_STREAM_DETAILS, row).value(0) == field) {
                return Row(IDC_STREAM_DETAILS, row).value(1);
            }
        }
        return QStringLiteral("(none)");
    }

    // Declared before the dialog so that it is built first and destroyed last, since the dialog's
    // callback reads it. GoogleTest makes a new fixture for each test, so edits don't leak into
    // the next one.
    health::HealthSnapshot m_snapshot = test::SampleHealth();
    CStreamDlg m_dlg;
};

// The tables are read straight after show(), with no wait, so the dialog must have filled them by
// then. The two rows checked cover both forms of the rate: "6/min" for a slow type and "1.00/s"
// for a faster one.
TEST_F(StreamDialogTest, ShowsTheSnapshotsTypesAndDetails)
{
    m_dlg.show();
    ASSERT_EQ(Table(IDC_MESSAGE_TYPES)->rowCount(), 5);
    EXPECT_EQ(Table(IDC_MESSAGE_TYPES)->horizontalHeaderItem(3)->text(), "Rate");
    EXPECT_EQ(Row(IDC_MESSAGE_TYPES, 0),
              (QStringList{"1005", rtcm::MessageTypeText(1005), "18", "6/min", "4.6 s ago"}));
    EXPECT_EQ(Row(IDC_MESSAGE_TYPES, 2),
              (QStringList{"1077", rtcm::MessageTypeText(1077), "180", "1.00/s", "0.4 s ago"}));

    // Row order counts here: the table must list the details in the order in which StreamDetails
    // returns them.
    const std::vector<health::DetailRow> details = health::StreamDetails(m_snapshot);
    ASSERT_EQ(Table(IDC_STREAM_DETAILS)->rowCount(), static_cast<int>(details.size()));
    for (int row = 0; row < static_cast<int>(details.size()); ++row) {
        EXPECT_EQ(Row(IDC_STREAM_DETAILS, row), (QStringList{details[row].field, details[row].value}));
    }
    EXPECT_EQ(Detail("Reference station"), "2345 (message 1005)");
    EXPECT_EQ(Detail("Baseline"), "12.3 km");

    for (const int id : {IDC_MESSAGE_TYPES, IDC_STREAM_DETAILS}) {
        EXPECT_FALSE(Table(id)->accessibleName().isEmpty()) << "table " << id;
    }
    EXPECT_EQ(m_dlg.windowTitle(), "Stream");
}

TEST_F(StreamDialogTest, ReadsTheRunAgainWhileShown)
{
    m_dlg.show();
    Table(IDC_MESSAGE_TYPES)->selectRow(2);
    // No refresh is asked for: the dialog has to notice these edits by itself. They are all made
    // before events run again, so one reading picks them up together.
    m_snapshot.types[2].count = 181;
    m_snapshot.types.push_back({4094, 1, std::nullopt, 12.0});
    m_snapshot.positionWithheld = true;
    // The sixth row, added to the sample's five, is the sign that the new snapshot has been read;
    // the checks below rely on it.
    ASSERT_TRUE(test::WaitFor([&] { return Table(IDC_MESSAGE_TYPES)->rowCount() == 6; }));
    EXPECT_EQ(Row(IDC_MESSAGE_TYPES, 2).value(2), "181");
    EXPECT_EQ(Row(IDC_MESSAGE_TYPES, 5), (QStringList{"4094", "proprietary", "1", "once", "12.0 s ago"}));
    EXPECT_EQ(Detail("Position sent to the caster"), "not sent again: the receiver's position is old");
    // The reader's place stays where it was.
    EXPECT_EQ(Table(IDC_MESSAGE_TYPES)->currentRow(), 2);
}

// The texts of the dialog that do not fit where they stand: a label's in its width (and, wrapped,
// its height), a cell's in its column and its row.
QStringList CutTexts(const CStreamDlg& dlg)
{
    QStringList cut;
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        // A wrapping label is judged by the height it needs at its present width, a single-line
        // one by its preferred width alone.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width();
        if (!fits) {
            cut.append(label->text());
        }
    }
    for (const int id : {IDC_MESSAGE_TYPES, IDC_STREAM_DETAILS}) {
        const auto* table = static_cast<const QTableWidget*>(dlg.GetDlgItem(id));
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QModelIndex index = table->model()->index(row, column);
                // What the table's delegate needs for the text in the cell as the table draws it.
                QStyleOptionViewItem option;
                // The option has to mirror the table's own font, wrapping and cell rectangle,
                // because the delegate's size hint is worked out from them; with other values the
                // measurement would not match what is drawn.
                option.initFrom(table->viewport());
                option.font = table->font();
                option.fontMetrics = table->fontMetrics();
                option.rect = table->visualRect(index);
                if (table->wordWrap()) {
                    option.features |= QStyleOptionViewItem::WrapText;
                }
                const QSize needed = table->itemDelegateForIndex(index)->sizeHint(option, index);
                if (needed.width() > option.rect.width() || needed.height() > option.rect.height()) {
                    cut.append(index.data().toString());
                }
            }
        }
    }
    return cut;
}

// "Position sent to the caster" and the longest value stand whole, wrapped where they must.
TEST_F(StreamDialogTest, CutsNoText)
{
    m_snapshot.positionWithheld = true;
    m_dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    ASSERT_EQ(Detail("Position sent to the caster"), "not sent again: the receiver's position is old");
    // The result is dropped on purpose: if the wait runs out, the comparison below fails and
    // prints the texts that are cut.
    test::WaitFor([&] { return CutTexts(m_dlg).isEmpty(); });
    EXPECT_EQ(CutTexts(m_dlg), QStringList());
}

struct OutputsRowsCase
{
    const char* name;
    // A function rather than a snapshot, so the value is built inside the running test and not
    // when the cases are registered.
    std::function<outputs::OutputsSnapshot()> outputs;
    const char* tcpServer; // "(none)": no row
    const char* recording;
    const char* udp;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const OutputsRowsCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter; the test base comes from the fixture, so
// ::testing::Test is inherited once.
class StreamDialogOutputsTest : public StreamDialogTest, public ::testing::WithParamInterface<OutputsRowsCase>
{
};

// The outputs that are on have their rows, whole; the dialog of a run without them is as it was.
TEST_P(StreamDialogOutputsTest, ShowsTheOutputsThatAreOnWhole)
{
    // Set before show(), as the rows are checked without waiting for a later reading.
    m_snapshot.outputs = GetParam().outputs();
    m_dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    // The expected texts go through fromUtf8 because some hold the non-ASCII separator "·".
    EXPECT_EQ(Detail("TCP server"), QString::fromUtf8(GetParam().tcpServer));
    EXPECT_EQ(Detail("Recording"), QString::fromUtf8(GetParam().recording));
    EXPECT_EQ(Detail("UDP"), QString::fromUtf8(GetParam().udp));
    test::WaitFor([&] { return CutTexts(m_dlg).isEmpty(); });
    EXPECT_EQ(CutTexts(m_dlg), QStringList());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, StreamDialogOutputsTest, ::testing::Values(
    OutputsRowsCase{"None", [] { return outputs::OutputsSnapshot(); }, "(none)", "(none)", "(none)"},
    OutputsRowsCase{"UdpAlone", [] {
                        outputs::OutputsSnapshot s;
                        // Only the UDP part is copied; the other two keep their default state,
                        // which must give no row.
                        s.udp = RunningOutputs().udp;
                        return s;
                    }, "(none)", "(none)", "45 datagrams, 45 kB sent"},
    OutputsRowsCase{"AllRunning", RunningOutputs,
                    "127.0.0.1:2102 · 3 clients · 1 dropped: too slow · 1.4 MB sent",
                    "/srv/corrections/MPA1-20270104-22.rtcm3 · 1.2 MB", "45 datagrams, 45 kB sent"},
    OutputsRowsCase{"AllFailed", FailedOutputs,
                    "TCP server [2001:db8:ffff:ffff:ffff:ffff:ffff:1]:2102 cannot listen: Cannot assign requested address",
                    "Recording stopped: /media/removabledisk/correctionsofthebasestationonthehillbehindthefarm/"
                    "MPA1-20270104-22.rtcm3 cannot be written (Input/output error)",
                    "UDP destination nowhere.test:5000 not found: Name or service not known"}
), test::CaseName());
// clang-format on

struct ClosingCase
{
    const char* name;
    std::function<void(CStreamDlg&)> close;

    friend void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }
};

class StreamDialogClosingTest : public StreamDialogTest, public ::testing::WithParamInterface<ClosingCase>
{
};

// The dialog is shown first, or the final check would pass without anything having closed it.
// Visibility is read right after the action, so hiding must happen while the key or click is
// handled. The dialog is a member of the fixture, so closing must not delete it.
TEST_P(StreamDialogClosingTest, Hides)
{
    m_dlg.show();
    GetParam().close(m_dlg);
    EXPECT_FALSE(m_dlg.isVisible());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Closings, StreamDialogClosingTest, ::testing::Values(
    ClosingCase{"Escape", [](CStreamDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
    ClosingCase{"CloseButton", [](CStreamDlg& dlg) {
        QTest::mouseClick(static_cast<QAbstractButton*>(dlg.GetDlgItem(IDCANCEL)), Qt::LeftButton);
    }}
), test::CaseName());
// clang-format on

} // namespace
