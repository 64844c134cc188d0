// The platform's printer: draws each page into a PDF with cairo and hands the file to the
// system's print queue (lp), or writes it to the file the "print-to" setting names.
#pragma once

#include <optional>
#include <string>

#include "Printer.h"

class Settings;
typedef struct _cairo_surface cairo_surface_t;

class PdfPrinter final : public Printer {
 public:
  struct Options {
    // The file each job's PDF goes to in place of the print queue; empty: the print queue.
    std::string printTo;
    // The print system's commands, looked up on PATH unless given with a folder.
    std::string lp = "lp";
    std::string lpstat = "lpstat";
    // A4 in points, with a blank margin all round; pages printed as pictures at bitmapDpi.
    double paperWidth = 595.28;
    double paperHeight = 841.89;
    double margin = 36;
    double bitmapDpi = 150;
  };

  explicit PdfPrinter(Options vOptions);
  ~PdfPrinter() override;
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  // Makes the printer of vSettings the one every print job goes to.
  static void install(const Settings& vSettings);

  // Nothing when no print queue answers (and no file is asked for) or the PDF cannot be made.
  std::optional<PageSize> start() override;
  void addPage(const ElementPtr& vElement, const std::optional<Rect>& vArea,
               bool vAsBitmap) override;
  // Writes the file, or queues the job; a queue that refuses it prints nothing.
  void send() override;

 private:
  // Whether lp is there and the print system names a destination for it.
  bool queueAnswers() const;
  // Drops the open job and its private folder.
  void discard();

  Options mOptions;
  std::string mFolder;
  std::string mFile;
  cairo_surface_t* mSurface = nullptr;
};
