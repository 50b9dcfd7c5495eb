// Reading a whole key press as one number.
#include "runtime/key_codes.h"

#include "runtime/console.h"

namespace voq::keys {

int read(Console& console) {
  const int code = console.read_char();
  return code == 0 ? extended + console.read_char() : code;
}

}  // namespace voq::keys
