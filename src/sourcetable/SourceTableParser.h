#pragma once

#include "sourcetable/SourceTableChunks.h"

class CSourceTable;
class SourceTableReader;

// What CSourceTable::Parse(reader) does, in buffers that the caller provides (the tests place
// them between guard bytes). Empties the table's lists, then reads the bytes three times: the NET
// lines first, as every stream copies fields out of its network's record, then the STR lines,
// then the CAS lines. False at the first malformed record, read error or failed rewind, with the
// records read until then left in their lists.
[[nodiscard]] bool ParseSourceTable(CSourceTable& table, SourceTableReader& reader,
                                    const SourceTableBuffers& buffers);
