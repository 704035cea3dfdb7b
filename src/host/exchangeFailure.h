#pragma once

// How one exchange with a server ended without an answer. Every exchange gives its kind beside
// the answer, so the transaction core, the screens and the activity log can tell a host that
// never answered in time from one that hung up or sent half a frame.

// None: an answer came (it may still be unreadable; that is for whoever reads it).
enum class ExchangeFailure {
    None,
    ConnectFailed, // no connection: nothing was written
    TimedOut,      // written, and no whole answer within the read timeout
    Closed,        // the server closed the connection without sending anything
    Cut,           // the server closed in the middle of a frame, or sent a frame it cannot have
    Refused,       // another exchange was still running: nothing was written
};

// The kind in the words of the activity log ("timed out", "closed without an answer", ...).
inline const char *exchangeFailureName(ExchangeFailure Failure)
{
    switch (Failure) {
    case ExchangeFailure::None: return "answered";
    case ExchangeFailure::ConnectFailed: return "connect failed";
    case ExchangeFailure::TimedOut: return "timed out";
    case ExchangeFailure::Closed: return "closed without an answer";
    case ExchangeFailure::Cut: return "cut";
    case ExchangeFailure::Refused: return "refused by the exchange lock";
    }
    return "";
}
