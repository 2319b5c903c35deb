// How a ktl command ends: its exit status, and the failure that ends it
// with a message on standard error.
#pragma once

#include <stdexcept>

namespace ktl {

// Exit statuses shared by every subcommand.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFindings = 1;  // show: unknown name; check: findings
inline constexpr int ExitFailure = 2;   // bad usage, rejected input, input/output failure

class TCommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ktl
