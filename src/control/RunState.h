#pragma once

// Where a run stands. The engine moves it; the front ends draw it.
enum class RunState
{
    Idle,
    LookingUp,          // the caster's name is being looked up
    Connecting,         // the connection to the caster is being made
    Asking,             // the request is sent and the reply awaited
    WaitingForPosition, // the receiver's fix is awaited before the request
    Streaming,          // the stream reaches the receiver, or is counted
    DownloadingTable,   // the caster's table is being received
    CountingDown,       // a lost or failed stream waits for its next attempt
    Stopping,
};

// How a run ended, for a front end that ends with it (the service's exit code).
enum class RunOutcome
{
    Stopped,     // Stop or a signal ended it
    TableStored, // a download stored the caster's table
    NeedsUser,   // the caster would refuse again: the user must change a setting
    GaveUp,      // the attempts ran out on failures that may pass
    BadSettings, // Start refused what the settings say
    Failed,      // anything else that ended it
};
