// The last system failure of the calling thread: what it concerned (a file, "host:port", a
// setting) and the system's own reason for it. Code that fails on a system call notes it; a
// front end that reports a failure may take it and show it after the tool's own message:
//
//   ファイルデータ保存エラー発生: out.dat3: No space left on device
//   コネクト失敗: 192.0.2.7:9000: Connection refused
//
// A success of the same kind (a file committed, a connection made) clears it, so that a failure
// that was recovered from is not shown with a later, unrelated message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct FailureReason {
    std::string subject;
    std::string reason;
};

// Notes the failure with the system's text for the error number.
void NoteFailure(std::string_view subject, int errorNumber);
// Notes the failure with a reason text of its own.
void NoteFailureText(std::string_view subject, std::string_view reason);
// The noted failure, cleared; nullopt when none was noted since the last take or clear.
std::optional<FailureReason> TakeFailureReason();
void ClearFailureReason();
