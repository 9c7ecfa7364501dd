// DecodeForm: stores a submitted editor form. Speed-dial entries go through the checked staged
// store (or straight into CommittedBank while duplicates are allowed), extension-directory
// entries into CommittedBank, settings of the data-setting pages into the interpreter.
//
// Touches the banks and the edit-check state: the caller holds the data lock and clears the
// usage-error flag before each body.
#pragma once

#include <string_view>

// Decodes the body (CP932 bytes, "name=value&..."; it ends at its first NUL byte) and returns the
// number of pairs it holds. The duplicate count starts again at 0; the usage-error flag is left
// as the caller set it.
int DecodeForm(std::string_view body);
