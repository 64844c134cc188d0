// ovan-tool aes128 KEY TEXT.
#include "Aes128Command.h"

#include "cAES128.h"

std::string Aes128Command::description() const {
  return "Prints TEXT enciphered with AES-128 in electronic-codebook form as lower-case\n"
         "hexadecimal, 32 digits per 16-byte block. KEY is cut or padded with spaces to 16\n"
         "characters; TEXT is padded with zero bytes to whole blocks.\n";
}

int Aes128Command::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                       std::ostream& vErr) const {
  if (vArgs.size() != 2) {
    vErr << "aes128 takes a KEY and a TEXT\n";
    return Usage;
  }
  vOut << cAES128::fEncrypt(vArgs[0], vArgs[1]) << "\n";
  return Ok;
}
