// The messages of the command line about files it cannot use: what could not
// be done, the file, and the reason the system gives.
#pragma once
#include <string>

namespace voq {

// "cannot read NAME: REASON". The reason is found by trying the file again,
// so it holds however the first attempt failed.
std::string cannot_read(const std::string& name);

// "cannot write NAME: REASON", the reason from the error number of the
// failed attempt.
std::string cannot_write(const std::string& name, int error_number);

}  // namespace voq
