// A print spooler that prints nothing and keeps the names it was handed.
#pragma once
#include <string>
#include <vector>

#include "process/command_interpreter.h"

namespace voq {

class RecordingSpooler : public PrintSpooler {
 public:
  bool print_file(Console&, const std::string& file_name) override {
    printed.push_back(file_name);
    return true;
  }
  std::vector<std::string> printed;  // in the order handed over
};

}  // namespace voq
