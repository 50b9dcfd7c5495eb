// What every menu command may use: the knowledge base, the console, and the
// command interpreter and print spooler behind their interfaces.
#pragma once

namespace voq {

class CommandInterpreter;
class Console;
class KnowledgeBase;
class PrintSpooler;

struct Services {
  KnowledgeBase& kb;
  Console& console;
  CommandInterpreter& interpreter;
  PrintSpooler& spooler;
};

}  // namespace voq
