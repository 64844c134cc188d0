// The print job contract: the framework lays a container out on pages, the platform's printer
// (installed at start-up) puts them on paper. With no printer installed nothing prints.
#pragma once

#include <memory>
#include <optional>

#include "Element.h"
#include "Geometry.h"

class Printer {
 public:
  struct PageSize {
    double width = 0;
    double height = 0;
  };

  virtual ~Printer() = default;

  // Opens a job: the printable size of a page, or nothing when the user cancels or no print
  // system answers.
  virtual std::optional<PageSize> start() = 0;
  // One page showing vArea of vElement in the element's own coordinates, or the whole element
  // when vArea is empty. vAsBitmap: the page goes to the printer as a picture.
  virtual void addPage(const ElementPtr& vElement, const std::optional<Rect>& vArea,
                       bool vAsBitmap) = 0;
  // Sends the pages added since start.
  virtual void send() = 0;

  // The printer every print job goes to; null uninstalls it.
  static void install(std::unique_ptr<Printer> vPrinter) { slot() = std::move(vPrinter); }
  static Printer* installed() { return slot().get(); }

 private:
  static std::unique_ptr<Printer>& slot() {
    static std::unique_ptr<Printer> mPrinter;
    return mPrinter;
  }
};
