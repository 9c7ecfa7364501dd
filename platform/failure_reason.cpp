#include "platform/failure_reason.h"

#include <cstring>

namespace {

thread_local std::optional<FailureReason> t_failure;

}  // namespace

void NoteFailure(std::string_view subject, int errorNumber) {
    char buffer[256];
    // The GNU strerror_r hands back the text, which may or may not be in the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    NoteFailureText(subject, text);
}

void NoteFailureText(std::string_view subject, std::string_view reason) {
    t_failure = FailureReason{std::string(subject), std::string(reason)};
}

std::optional<FailureReason> TakeFailureReason() {
    std::optional<FailureReason> failure = std::move(t_failure);
    t_failure.reset();
    return failure;
}

void ClearFailureReason() { t_failure.reset(); }
