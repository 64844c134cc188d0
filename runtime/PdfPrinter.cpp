// Each job is a PDF in a private temporary folder. Pages show the asked area at the element's own
// scale inside the margins; as pictures they are drawn at bitmapDpi first. The print system is
// asked through its commands, started without a shell, so no path or name is ever parsed as one.
#include "PdfPrinter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Node.h"
#include "Renderer.h"
#include "Runtime.h"
#include "Settings.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Whether vCommand names a program that can run: as given when it has a folder, else on PATH.
bool runnable(const std::string& vCommand) {
  if (vCommand.empty()) return false;
  if (vCommand.find('/') != std::string::npos) return access(vCommand.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / vCommand;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Runs vArgs (the program looked up on PATH) with the C locale, so its answers read the same
// everywhere. Its output goes to vOutput when given; returns its exit status, -1 when it did
// not run to an end.
int runCommand(const std::vector<std::string>& vArgs, std::string* vOutput) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("LC_ALL=", 0) != 0 && v.rfind("LANGUAGE=", 0) != 0) env.push_back(v);
  }
  env.push_back("LC_ALL=C");
  std::vector<char*> argv, envp;
  for (const auto& a : vArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2] = {-1, -1};
  if (vOutput && pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (vOutput)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (vOutput) {
    close(out[1]);
    if (!failed) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(out[0], buffer, sizeof buffer)) != 0) {
        if (n > 0)
          vOutput->append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
          break;
      }
    }
    close(out[0]);
  }
  if (failed) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Rect intersect(const Rect& a, const Rect& b) {
  double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  double r = std::min(a.x + a.width, b.x + b.width), bt = std::min(a.y + a.height, b.y + b.height);
  if (r <= l || bt <= t) return {};
  return {l, t, r - l, bt - t};
}

}  // namespace

PdfPrinter::PdfPrinter(Options vOptions) : mOptions(std::move(vOptions)) {}

PdfPrinter::~PdfPrinter() {
  discard();
}

void PdfPrinter::install(const Settings& vSettings) {
  Options o;
  o.printTo = vSettings.get("print-to");
  Printer::install(std::make_unique<PdfPrinter>(o));
}

bool PdfPrinter::queueAnswers() const {
  if (!runnable(mOptions.lp)) return false;
  // lp takes its destination from these before the system's default.
  for (const char* name : {"LPDEST", "PRINTER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  std::string answer;
  if (runCommand({mOptions.lpstat, "-d"}, &answer) != 0) return false;
  return answer.rfind("system default destination:", 0) == 0;
}

std::optional<Printer::PageSize> PdfPrinter::start() {
  discard();
  if (mOptions.printTo.empty() && !queueAnswers()) return std::nullopt;
  std::error_code ec;
  std::string folder = (fs::temp_directory_path(ec) / "ovan-print-XXXXXX").string();
  // mkdtemp makes the folder for this user alone.
  if (ec || !mkdtemp(folder.data())) return std::nullopt;
  mFolder = folder;
  mFile = (fs::path(mFolder) / "job.pdf").string();
  mSurface = cairo_pdf_surface_create(mFile.c_str(), mOptions.paperWidth, mOptions.paperHeight);
  if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
    Runtime::get().trace("print: the PDF could not be made in " + mFolder);
    discard();
    return std::nullopt;
  }
  return PageSize{mOptions.paperWidth - 2 * mOptions.margin,
                  mOptions.paperHeight - 2 * mOptions.margin};
}

void PdfPrinter::addPage(const ElementPtr& vElement, const std::optional<Rect>& vArea,
                         bool vAsBitmap) {
  auto node = std::dynamic_pointer_cast<Node>(vElement);
  if (!mSurface || !node) return;
  const double margin = mOptions.margin;
  Rect area = vArea ? *vArea : node->localBounds();
  const double sx = node->scaleX(), sy = node->scaleY();
  // What of the area the printable part of the paper holds, in points from the margin.
  Rect shown =
      intersect({0, 0, area.width * sx, area.height * sy},
                {0, 0, mOptions.paperWidth - 2 * margin, mOptions.paperHeight - 2 * margin});
  cairo_t* cr = cairo_create(mSurface);
  if (!shown.empty()) {
    if (!vAsBitmap) {
      cairo_rectangle(cr, margin, margin, shown.width, shown.height);
      cairo_clip(cr);
      Renderer::drawInto(cr, *node,
                         Matrix{sx, 0, 0, sy, margin - area.x * sx, margin - area.y * sy});
    } else {
      const double k = mOptions.bitmapDpi / 72;
      int w = static_cast<int>(std::ceil(shown.width * k));
      int h = static_cast<int>(std::ceil(shown.height * k));
      cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      cairo_t* pc = cairo_create(picture);
      cairo_set_source_rgb(pc, 1, 1, 1);
      cairo_paint(pc);
      Renderer::drawInto(pc, *node,
                         Matrix{sx * k, 0, 0, sy * k, -area.x * sx * k, -area.y * sy * k});
      cairo_destroy(pc);
      cairo_translate(cr, margin, margin);
      cairo_scale(cr, 1 / k, 1 / k);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(picture);
    }
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
}

void PdfPrinter::send() {
  if (!mSurface) return;
  cairo_surface_finish(mSurface);
  bool made = cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(mSurface);
  mSurface = nullptr;
  if (!made) {
    Runtime::get().trace("print: the PDF could not be written in " + mFolder);
  } else if (!mOptions.printTo.empty()) {
    std::error_code ec;
    fs::copy_file(mFile, mOptions.printTo, fs::copy_options::overwrite_existing, ec);
    if (ec) Runtime::get().trace("print: cannot write " + mOptions.printTo + ": " + ec.message());
  } else if (runCommand({mOptions.lp, "-t", "Ovan", "--", mFile}, nullptr) != 0) {
    // A job the queue refuses or the user cancels prints nothing; the child sees no error.
    Runtime::get().trace("print: the print queue did not take the job");
  }
  discard();
}

void PdfPrinter::discard() {
  if (mSurface) {
    cairo_surface_finish(mSurface);
    cairo_surface_destroy(mSurface);
    mSurface = nullptr;
  }
  if (!mFolder.empty()) {
    std::error_code ec;
    fs::remove_all(mFolder, ec);
    mFolder.clear();
  }
  mFile.clear();
}
