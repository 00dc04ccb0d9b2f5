#pragma once

#include <QString>

// The position fix to upload, picked out of what the receiver sent: the first sentence that
// begins with "$GPGGA" or "$GNGGA", from its '$' through the two characters after its '*' (fewer
// if the text ends sooner), followed by "\r\n". Nothing in it is examined and the checksum is not
// verified: the caster gets the sentence as the receiver wrote it.
//
// The last sentence found is remembered for the whole process. A text without such a sentence
// gives the remembered one back (empty if none was found yet); a sentence cut before its '*'
// forgets it and gives an empty text, since its rest would begin a later text and is not joined
// to it.
QString ExtractGGA(const QString& text);
