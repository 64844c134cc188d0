// ovan-tool sha256 TEXT, or the digest of a file or of standard input.
#include "Sha256Command.h"

#include "InputText.h"
#include "cSHA256.h"

// Hashes whatever bytes InputText yields, be it the argument, a file or standard input, and prints
// the digest on one line.
std::string Sha256Command::description() const {
  return "Prints the SHA-256 digest of TEXT's UTF-8 bytes as 64 lower-case hexadecimal digits,\n"
         "as the player sends a password digest. With --file PATH, the digest of the file's\n"
         "bytes; PATH - reads standard input.\n";
}

int Sha256Command::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                       std::ostream& vErr) const {
  InputText::Read in = InputText::read(vArgs, 0);
  if (!in.text) {
    // A usage error reads "sha256: takes a TEXT, or ...", a read error "sha256: cannot read ...".
    vErr << "sha256: " << (in.usage ? "takes " : "") << in.error << "\n";
    return in.usage ? Usage : Failed;
  }
  vOut << cSHA256::fHash(*in.text) << "\n";
  return Ok;
}
