#pragma once

#include <QString>

namespace outputs {

enum class RecordingProblem
{
    None,
    FolderNotMade,     // the folder is missing and cannot be made
    FolderNotWritable, // no file can be made in it
    Link,              // a link stands where a file goes: it is not followed
    NotPlainFile,      // a directory, a FIFO or a device stands there
    DiskFull,          // ENOSPC, EDQUOT or EFBIG
    WriteFailed,       // any other error of a write or of an open
};

// Why a recording did not start or stopped, with the path that it met it at and the system's
// error number where there is one.
struct RecordingFault
{
    RecordingProblem problem = RecordingProblem::None;
    QString path;
    int error = 0;
};

// The problem that a recording file's open, or a write to it, that failed with `error` (an errno)
// meets.
RecordingProblem ProblemOfOpenError(int error);
RecordingProblem ProblemOfWriteError(int error);

// "Recording not started: the folder /x cannot be made (Permission denied)", for Open.
QString NotStartedText(const RecordingFault& fault);
// "Recording stopped: the disk is full (/x/MPA1-20270104-22.rtcm3)", for a recording under way.
QString StoppedText(const RecordingFault& fault);

} // namespace outputs
