// A fatal run-time error: a window or field outside the screen, a window not
// open, a terminal that cannot be used, memory run out during the shell's
// run. It is thrown where the fault is found and caught once, by main, which
// shows the number and message and then "Program interrupted"; the shell's
// run gives the terminal back as the error leaves it. The other exceptions of
// the program are ConsultationStopped (infer/consultation_stopped.h) and what
// console reads throw (screen/console.h).
#pragma once
#include <stdexcept>
#include <string>

namespace voq {

class FatalError : public std::runtime_error {
 public:
  FatalError(int number, const std::string& message)
      : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Error numbers shown with the message.
constexpr int window_outside_screen = 1;
constexpr int field_outside_window = 2;
constexpr int out_of_memory = 3;
constexpr int arithmetic_fault = 4;
constexpr int window_not_open = 5;
constexpr int terminal_unusable = 6;

}  // namespace voq
