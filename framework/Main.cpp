// The entry sequence, in the order the program relies on.
#include "Main.h"

void Main::fStart(const ClassDefinition& vMenu) {
  cSys::fInit();
  cSys::fAddDefinition(vMenu);
  cSys::fStartModule("", MenuModule);
}

void Main::fStartModule(const std::string& vModule) {
  cSys::fInit();
  cSys::fStartModule("", vModule);
}
