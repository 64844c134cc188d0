// Printing to PDF: the pages a container is laid out on, what each page shows (read back with
// poppler's tools), and the hand-over to the print queue through stand-in lp and lpstat commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PdfPrinter.h"
#include "TestDriver.h"
#include "cModule.h"
#include "cSprite.h"

namespace fs = std::filesystem;

namespace {

// What a command printed, run through the shell on paths this test made.
std::string output(const std::string& vCommand) {
  std::string out;
  FILE* p = popen(vCommand.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

int pageCount(const fs::path& vPdf) {
  std::istringstream info(output("pdfinfo '" + vPdf.string() + "' 2>/dev/null"));
  std::string line;
  while (std::getline(info, line))
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return 0;
}

// One page of a PDF turned into pixels at 72 dots per inch: one pixel per point.
class PagePicture {
 public:
  PagePicture(const fs::path& vPdf, int vPage) {
    fs::path base = vPdf.parent_path() / ("page" + std::to_string(vPage));
    std::string k = std::to_string(vPage);
    output("pdftoppm -r 72 -f " + k + " -l " + k + " -singlefile '" + vPdf.string() + "' '" +
           base.string() + "'");
    std::ifstream in(base.string() + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> mWidth >> mHeight >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) mWidth = mHeight = 0;
    mRgb.resize(static_cast<std::size_t>(mWidth * mHeight * 3));
    in.read(reinterpret_cast<char*>(mRgb.data()), static_cast<std::streamsize>(mRgb.size()));
  }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // 0xRRGGBB.
  unsigned at(int x, int y) const {
    const unsigned char* p = &mRgb[static_cast<std::size_t>((y * mWidth + x) * 3)];
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  }

 private:
  int mWidth = 0, mHeight = 0;
  std::vector<unsigned char> mRgb;
};

// A sheet of four bands 400 wide and 200 high, red, green and blue drawn with the pen and black
// from the artwork, on paper whose printable part is 200 by 100 points.
class PrintTest : public ::testing::Test {
 protected:
  static constexpr unsigned kBands[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};

  PrintTest() {
    cSys::fAddDefinition<cModule>();
    mRoot = driver.startModule(
        R"({"version":1,"class":"cModule","root":"Main","symbols":{"Main":{"type":"clip",)"
        R"("children":[{"name":"mcSheet","symbol":"Sheet"}]},"Sheet":{"type":"clip","children":[)"
        R"({"type":"shape","path":"M0 600 H400 V800 H0 Z","fill":"#000000"}]}}})");
    sheet = dynamic_cast<cSprite*>(cSys::fGetObject(driver.find("mcSheet").get()));
    Graphics& g = sheet->pGraphics();
    for (int k = 0; k < 3; ++k) {
      g.beginFill(kBands[k]);
      g.drawRect(0, 200 * k, 400, 200);
    }
    g.endFill();
    folder = fs::path(driver.storage()).parent_path() / "print";
    fs::create_directories(folder);
  }
  ~PrintTest() override { Printer::install(nullptr); }

  PdfPrinter::Options paper() const {
    PdfPrinter::Options o;
    o.paperWidth = 300;
    o.paperHeight = 200;
    o.margin = 50;
    return o;
  }

  // Checks that page vPage of vPdf shows vColour over the whole printable part, white round it.
  static void expectPage(const fs::path& vPdf, int vPage, unsigned vColour) {
    PagePicture p(vPdf, vPage);
    ASSERT_EQ(p.width(), 300);
    ASSERT_EQ(p.height(), 200);
    for (auto [x, y] : {std::pair{53, 53}, {247, 53}, {150, 100}, {53, 147}, {247, 147}})
      EXPECT_EQ(p.at(x, y), vColour) << "page " << vPage << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{45, 100}, {255, 100}, {150, 45}, {150, 155}})
      EXPECT_EQ(p.at(x, y), 0xFFFFFFu) << "margin of page " << vPage << " at " << x << "," << y;
  }

  TestDriver driver;
  ElementPtr mRoot;
  cSprite* sheet = nullptr;
  fs::path folder;
};

TEST_F(PrintTest, EachPageShowsTheNextBandAsVectorsOrAsPictures) {
  for (bool asBitmap : {false, true}) {
    SCOPED_TRACE(asBitmap ? "as pictures" : "as vectors");
    sheet->pScaleX(1);
    sheet->pScaleY(1);
    fs::path pdf = folder / (asBitmap ? "bitmap.pdf" : "vector.pdf");
    PdfPrinter::Options o = paper();
    o.printTo = pdf.string();
    Printer::install(std::make_unique<PdfPrinter>(o));
    sheet->fPrint(asBitmap, true);
    // 400 wide on a 200-point page: shown at half size, 400 high, four pages of 100.
    EXPECT_DOUBLE_EQ(sheet->pScaleX(), 0.5);
    ASSERT_EQ(pageCount(pdf), 4);
    for (int k = 0; k < 4; ++k) expectPage(pdf, k + 1, kBands[k]);
  }
}

TEST_F(PrintTest, OnePageShowsTheTopOfTheSheet) {
  fs::path pdf = folder / "one.pdf";
  PdfPrinter::Options o = paper();
  o.printTo = pdf.string();
  Printer::install(std::make_unique<PdfPrinter>(o));
  sheet->fPrint(true, false);
  ASSERT_EQ(pageCount(pdf), 1);
  expectPage(pdf, 1, kBands[0]);
}

// A print system made of two scripts: lpstat answers vDefault, lp keeps what it was given and
// exits with vLpStatus.
class PrintQueueTest : public PrintTest {
 protected:
  PrintQueueTest() {
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  void useQueue(const std::string& vDefault, int vLpStatus) {
    script("lpstat", "echo '" + vDefault + "'\n");
    script("lp", "printf '%s\\n' \"$@\" > '" + (folder / "args").string() + "'\n" +
                     "for f; do :; done; cp \"$f\" '" + (folder / "queued.pdf").string() +
                     "'\nexit " + std::to_string(vLpStatus) + "\n");
    PdfPrinter::Options o = paper();
    o.lp = (folder / "lp").string();
    o.lpstat = (folder / "lpstat").string();
    Printer::install(std::make_unique<PdfPrinter>(o));
  }
  void script(const std::string& vName, const std::string& vBody) {
    fs::path p = folder / vName;
    std::ofstream(p) << "#!/bin/sh\n" << vBody;
    fs::permissions(p, fs::perms::owner_all);
  }
  std::vector<std::string> lpArguments() const {
    std::vector<std::string> out;
    std::ifstream in(folder / "args");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(PrintQueueTest, TheJobGoesToTheDefaultDestinationAndItsFileIsRemoved) {
  useQueue("system default destination: desk", 0);
  sheet->fPrint(false, true);
  std::vector<std::string> args = lpArguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "-t");
  EXPECT_EQ(args[2], "--");
  EXPECT_EQ(pageCount(folder / "queued.pdf"), 4);
  expectPage(folder / "queued.pdf", 3, kBands[2]);
  EXPECT_FALSE(fs::exists(fs::path(args[3]).parent_path())) << "the job's folder is gone";
}

TEST_F(PrintQueueTest, NoDestinationOrNoLpPrintsNothing) {
  useQueue("no system default destination", 0);
  sheet->fPrint(false, true);
  EXPECT_FALSE(fs::exists(folder / "args"));
  EXPECT_DOUBLE_EQ(sheet->pScaleX(), 1) << "no job was started, so nothing was laid out";

  PdfPrinter::Options o = paper();
  o.lp = (folder / "missing" / "lp").string();
  o.lpstat = (folder / "lpstat").string();
  Printer::install(std::make_unique<PdfPrinter>(o));
  sheet->fPrint(false, true);
  EXPECT_DOUBLE_EQ(sheet->pScaleX(), 1);
}

TEST_F(PrintQueueTest, ARefusedJobIsNoErrorAndLeavesNoFile) {
  useQueue("system default destination: desk", 1);
  EXPECT_NO_THROW(sheet->fPrint(true, true));
  std::vector<std::string> args = lpArguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_FALSE(fs::exists(fs::path(args[3]).parent_path()));
}

}  // namespace
