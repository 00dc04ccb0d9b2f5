#include "NtripReply.h"

NtripReply ClassifyReply(QByteArrayView reply)
{
    if (reply.contains("SOURCETABLE")) {
        return NtripReply::SourceTable;
    }
    if (reply.contains("Unauthorized")) {
        return NtripReply::Unauthorized;
    }
    if (reply.contains("OK")) {
        return NtripReply::Stream;
    }
    return NtripReply::Other;
}
