/*
 * Sorts streams by their authentication field and gives the word to show for each kind; LoginWord
 * relies on LoginOf, so both read the field alike.
 */
#include "StreamLogin.h"

#include "sourcetable/SourceTableRecords.h"

StreamLogin LoginOf(const StreamRecord& stream)
{
    if (stream.HasAuthentication(u"N")) {
        return StreamLogin::None;
    }
    if (stream.HasAuthentication(u"B")) {
        return StreamLogin::Basic;
    }
    if (stream.HasAuthentication(u"D")) {
        return StreamLogin::Digest;
    }
    // The comparisons take the whole field, so an empty one or a lower-case "b" ends here.
    return StreamLogin::Other;
}

QString LoginWord(const StreamRecord& stream)
{
    switch (LoginOf(stream)) {
    case StreamLogin::None:
        return QStringLiteral("none");
    case StreamLogin::Basic:
        return QStringLiteral("basic");
    case StreamLogin::Digest:
        return QStringLiteral("digest");
    case StreamLogin::Other:
        break;
    }
    return stream.authentication();
}
