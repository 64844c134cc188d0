// ovan-tool unpack ARCHIVE FOLDER [--delete].
#include "UnpackCommand.h"

#include "cZip.h"

std::string UnpackCommand::description() const {
  return "Unpacks the ZIP archive ARCHIVE into FOLDER with the player's own checks: an unsafe\n"
         "name, a link, a size that does not hold, damaged data or too little free disk refuses\n"
         "the archive and names the entry. The archive is kept unless --delete is given, in\n"
         "which case it is deleted after a complete unpacking only.\n";
}

int UnpackCommand::run(const std::vector<std::string>& vArgs, std::ostream&,
                       std::ostream& vErr) const {
  std::vector<std::string> places;
  bool remove = false;
  for (const std::string& arg : vArgs) {
    if (arg == "--delete")
      remove = true;
    else if (arg.starts_with("--")) {
      vErr << "unpack: unknown option " << arg << "\n";
      return Usage;
    } else
      places.push_back(arg);
  }
  if (places.size() != 2) {
    vErr << "unpack takes an ARCHIVE and a FOLDER\n";
    return Usage;
  }
  cZip::fUnZip(places[0], places[1], remove);
  return Ok;
}
