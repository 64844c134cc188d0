// ovan-tool aes128 KEY TEXT, or a file or standard input enciphered.
#include "Aes128Command.h"

#include "InputText.h"
#include "cAES128.h"

// Enciphers a text, a file or standard input with AES-128 under the key given as first argument.
// InputText fetches the text, cAES128 turns it into the line that is printed.
std::string Aes128Command::description() const {
  return "Prints TEXT enciphered with AES-128 in electronic-codebook form as lower-case\n"
         "hexadecimal, 32 digits per 16-byte block. KEY is cut or padded with spaces to 16\n"
         "characters; TEXT is padded with zero bytes to whole blocks. With --file PATH, the\n"
         "file's bytes are enciphered; PATH - reads standard input.\n";
}

int Aes128Command::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                       std::ostream& vErr) const {
  InputText::Read in = InputText::read(vArgs, 1);
  // The test for empty arguments keeps vArgs[0] valid below; in.usage separates a wrong command
  // line from input that failed.
  if (vArgs.empty() || !in.text) {
    vErr << "aes128: " << (in.usage ? "takes a KEY, then " : "") << in.error << "\n";
    return in.usage ? Usage : Failed;
  }
  vOut << cAES128::fEncrypt(vArgs[0], *in.text) << "\n";
  return Ok;
}
