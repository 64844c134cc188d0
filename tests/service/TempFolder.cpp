// mkdtemp gives each test its own folder, so that tests run side by side.
#include "TempFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ovan-service-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}
