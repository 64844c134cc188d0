// ovan-tool sha256 TEXT.
#include "Sha256Command.h"

#include "cSHA256.h"

std::string Sha256Command::description() const {
  return "Prints the SHA-256 digest of TEXT's UTF-8 bytes as 64 lower-case hexadecimal digits,\n"
         "as the player sends a password digest.\n";
}

int Sha256Command::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                       std::ostream& vErr) const {
  if (vArgs.size() != 1) {
    vErr << "sha256 takes one TEXT\n";
    return Usage;
  }
  vOut << cSHA256::fHash(vArgs[0]) << "\n";
  return Ok;
}
