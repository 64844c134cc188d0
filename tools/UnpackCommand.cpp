// ovan-tool unpack ARCHIVE FOLDER [--delete] [--max-ratio=N].
#include "UnpackCommand.h"

#include <charconv>

#include "cZip.h"

// Turns the arguments into two places, a delete flag and a ratio, and hands them to cZip. Options
// may stand before, between or after the places, and a repeated --max-ratio leaves the last value.
// Each argument error returns Usage before cZip is asked to change anything.
std::string UnpackCommand::description() const {
  return "Unpacks the ZIP archive ARCHIVE into FOLDER with the player's own checks: an unsafe\n"
         "name, a link, a size that does not hold, damaged data, more than N times the\n"
         "archive's size (--max-ratio, 200 unless given) or too little free disk refuses the\n"
         "archive, names the entry and leaves FOLDER as it was. The entries are unpacked\n"
         "beside FOLDER and put in place once all are whole and on the disk. The archive is\n"
         "kept unless --delete is given, in which case it is deleted after a complete\n"
         "unpacking only.\n";
}

int UnpackCommand::run(const std::vector<std::string>& vArgs, std::ostream&,
                       std::ostream& vErr) const {
  std::vector<std::string> places;
  bool remove = false;
  std::uint64_t ratio = cZip::pUnpackRatio();
  for (const std::string& arg : vArgs) {
    if (arg == "--delete") {
      remove = true;
    } else if (arg.starts_with("--max-ratio=")) {
      // 12 is the length of "--max-ratio=", so begin points at the first character of the number.
      const char* begin = arg.data() + 12;
      const char* end = arg.data() + arg.size();
      const auto [at, error] = std::from_chars(begin, end, ratio);
      // from_chars stops at the first character that is no digit, so "20x" leaves at short of end
      // and is refused; a number too large for 64 bits sets error.
      if (error != std::errc() || at != end || begin == end || ratio == 0) {
        vErr << "unpack: --max-ratio takes a whole number above 0\n";
        return Usage;
      }
    } else if (arg.starts_with("--")) {
      vErr << "unpack: unknown option " << arg << "\n";
      return Usage;
    } else {
      places.push_back(arg);
    }
  }
  if (places.size() != 2) {
    vErr << "unpack takes an ARCHIVE and a FOLDER\n";
    return Usage;
  }
  // fUnZip is not passed the ratio, so it has to be set before the call.
  cZip::pUnpackRatio(ratio);
  cZip::fUnZip(places[0], places[1], remove);
  return Ok;
}
