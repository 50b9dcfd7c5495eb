// The one way a consultation ends early: a rule set that cannot be evaluated
// (a conclusion that needs itself) or certainties that cannot be combined.
// Thrown where the fault is found and caught only by run_consultation, which
// shows the message and returns to the menu with the rule set untouched.
#pragma once
#include <stdexcept>
#include <string>

namespace voq {

class ConsultationStopped : public std::runtime_error {
 public:
  explicit ConsultationStopped(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace voq
