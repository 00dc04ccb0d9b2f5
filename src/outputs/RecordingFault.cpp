/*
 * Sorts the errno of a failed open or write into a RecordingProblem, and turns a finished fault
 * into the sentence shown to the user. Both public texts share Reason and differ only in their
 * opening words.
 */
#include "RecordingFault.h"

#include <cerrno>

namespace outputs {
namespace {

QString Reason(const RecordingFault& fault)
{
    const QString detail = qt_error_string(fault.error);
    switch (fault.problem) {
    case RecordingProblem::None:
        break;
    case RecordingProblem::FolderNotMade:
        return QStringLiteral("the folder %1 cannot be made (%2)").arg(fault.path, detail);
    case RecordingProblem::FolderNotWritable:
        return QStringLiteral("no file can be made in the folder %1 (%2)").arg(fault.path, detail);
    case RecordingProblem::Link:
        return QStringLiteral("%1 is a link, which is not followed").arg(fault.path);
    case RecordingProblem::NotPlainFile:
        return QStringLiteral("%1 is not a plain file").arg(fault.path);
    case RecordingProblem::DiskFull:
        return QStringLiteral("the disk is full (%1)").arg(fault.path);
    case RecordingProblem::WriteFailed:
        return QStringLiteral("%1 cannot be written (%2)").arg(fault.path, detail);
    }
    // Reached for None, which has no reason to give: the public texts then end after their colon.
    return {};
}

} // namespace

RecordingProblem ProblemOfWriteError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    // The file has reached the largest size allowed; like a full disk, it takes no more bytes.
    case EFBIG:
        return RecordingProblem::DiskFull;
    default:
        return RecordingProblem::WriteFailed;
    }
}

RecordingProblem ProblemOfOpenError(int error)
{
    switch (error) {
    case ENOSPC: // no inode left
    case EDQUOT:
        return RecordingProblem::DiskFull;
    case ELOOP: // O_NOFOLLOW met a link
        return RecordingProblem::Link;
    case EACCES:
    case EPERM:
    case EROFS:
        // RecordingFolder::OpenFile looks for this answer and reports WriteFailed instead when the
        // file already exists, since the folder may then be writable.
        return RecordingProblem::FolderNotWritable;
    default:
        return RecordingProblem::WriteFailed;
    }
}

QString NotStartedText(const RecordingFault& fault)
{
    return QStringLiteral("Recording not started: ") + Reason(fault);
}

QString StoppedText(const RecordingFault& fault)
{
    return QStringLiteral("Recording stopped: ") + Reason(fault);
}

} // namespace outputs
