// Unpacks the Android expansion archive (a ZIP file) into a folder of the program's private
// storage, entry by entry in the order of the local headers.
#pragma once

#include <cstdint>
#include <string>

#include "cBase.h"

class cZip : public cBase {
 public:
  // "<home>/Android/obb/air.<project>/main.<version>.air.<project>.obb".
  static std::string fExpansionFile(const std::string& vHomeFolder, const std::string& vProjectName,
                                    const std::string& vProjectVersion = "1000001");

  // Unpacks the expansion file under vHomeFolder into vStorageFolder's folder named vSaveFolder,
  // or vProjectName when vSaveFolder is empty. The two folders come from the settings.
  static void fExpansionUnpack(const std::string& vHomeFolder, const std::string& vStorageFolder,
                               const std::string& vProjectName,
                               const std::string& vProjectVersion = "1000001",
                               const std::string& vSaveFolder = "", bool vDeleteZip = true,
                               bool vfTrace = false);

  // Unpacks every entry of the archive vFileIn into the folder vFileOut, then deletes vFileIn
  // when asked. The entries are unpacked beside vFileOut first and put in place only once all
  // of them are whole and on the disk. A bad archive (an unsafe name, a link, a size that does
  // not hold, damaged data, more than the bound below or the free disk) raises an error naming
  // the entry; the archive is then kept, and vFileOut is left as it was.
  static void fUnZip(const std::string& vFileIn, const std::string& vFileOut,
                     bool vDeletePackage = true, bool vfTrace = false);

  // The most an archive may unpack to, as a multiple of its own size (200 unless set): DEFLATE
  // alone would let a small file fill the disk.
  static std::uint64_t pUnpackRatio();
  static void pUnpackRatio(std::uint64_t vRatio);
};
