// Where Help finds its text: voqshell.hlp in the current directory, else the
// one installed with the program, in share/voq/ beside the bin/ folder that
// holds the binary (the path from one to the other is fixed at build time).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace voq {

constexpr const char* help_file_name = "voqshell.hlp";

// The help file for the program at that path. Only a regular file counts:
// a FIFO or a device of that name would make Help wait forever.
std::optional<std::filesystem::path> find_help_file(const std::filesystem::path& program);

// The path of the running binary; empty when the system does not say.
std::filesystem::path running_program();

// The help text in code page 437, read from a file in code page 437 or in
// UTF-8; empty when there is no help file or it cannot be read.
std::optional<std::string> read_help_text();

}  // namespace voq
