// Drawing a 1024x768 scene of 300 stroked shapes and 60 text elements: our renderer in full and
// the same scene drawn naively with plain cairo and pango calls, each cold and warm; one element
// moving; and the CPU a still screen costs the player's loop over 10 s.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "HeadlessDisplay.h"
#include "Player.h"
#include "Probe.h"
#include "Renderer.h"
#include "TestDriver.h"

namespace {

struct Scene {
  TestDriver driver{std::vector<std::pair<std::string, std::string>>{{"screen", "1024x768"}}};
  std::vector<std::string> words;
  Scene() {
    cSys::fAddDefinition<Probe>();
    std::string kids;
    for (int i = 0; i < 300; ++i) {
      double x = (i * 37) % 980, y = (i * 53) % 720, r = 8 + i % 20;
      // A rounded square of cubic corners.
      char path[1024];
      std::snprintf(
          path, sizeof path,
          "M%g 0 H%g C%g 0 %g 0 %g %g V%g C%g %g %g %g %g %g H%g C0 %g 0 %g 0 %g V%g C0 0 0 "
          "0 %g 0 Z",
          r / 2, r * 1.5, r * 2, r * 2, r * 2, r / 2, r * 1.5, r * 2, r * 2, r * 2, r * 2, r * 1.5,
          r * 2, r / 2, r * 2, r * 2, r * 1.5, r / 2, r / 2);
      kids += (i ? "," : "") + std::string(R"({"name": "s)") + std::to_string(i) +
              R"(", "type": "shape", "path": ")" + path +
              R"(", "stroke": "#204080", "strokeWidth": 2, "fill": "#f0e0a0", "x": )" +
              std::to_string(x) + R"(, "y": )" + std::to_string(y) + "}";
    }
    for (int i = 0; i < 60; ++i) {
      std::string w = "Word " + std::to_string(i) + " cat dog";
      words.push_back(w);
      kids += R"(, {"name": "t)" + std::to_string(i) + R"(", "type": "text", "text": ")" + w +
              R"(", "width": 160, "height": 30, "x": )" + std::to_string((i % 6) * 170) +
              R"(, "y": )" + std::to_string((i / 6) * 75) + "}";
    }
    driver.startModule(R"({"version": 1, "class": "Probe", "root": "Main",
        "symbols": {"Main": {"type": "clip", "children": [)" +
                       kids + "]}}}");
  }
  const Node& root() { return *driver.runtime().stageRoot(); }
};

Scene& scene() {
  static Scene s;
  return s;
}

// Cold: every picture made anew, as the first frame of a screen is drawn. Warm: what can be
// kept from the frame before (our renderer's kept pictures; the naive draw's paths and layouts)
// is kept. Each side is compared with the other in the same state.
void BM_OursCold(benchmark::State& st) {
  Renderer r(1024, 768);
  for (auto _ : st) {
    r.dropCache();
    r.invalidate();
    r.render(scene().root(), "");
  }
}
BENCHMARK(BM_OursCold)->Unit(benchmark::kMillisecond);

void BM_OursWarm(benchmark::State& st) {
  Renderer r(1024, 768);
  r.render(scene().root(), "");
  for (auto _ : st) {
    r.invalidate();
    r.render(scene().root(), "");
  }
}
BENCHMARK(BM_OursWarm)->Unit(benchmark::kMillisecond);

// The scene with plain cairo and pango calls; vKept holds each element's path and layout from
// an earlier frame, or is empty for a cold draw.
struct NaiveKept {
  std::vector<cairo_path_t*> paths;
  std::vector<PangoLayout*> layouts;
  ~NaiveKept() {
    for (auto* p : paths)
      if (p) cairo_path_destroy(p);
    for (auto* l : layouts)
      if (l) g_object_unref(l);
  }
};

void naiveDraw(cairo_surface_t* vSurface, NaiveKept* vKept) {
  cairo_t* cr = cairo_create(vSurface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const bool keep = vKept && vKept->paths.empty();
  std::size_t at = 0;
  for (const auto& c : scene().root().children()[0]->children()) {
    const Symbol& sym = *c->symbol();
    cairo_save(cr);
    cairo_translate(cr, c->x(), c->y());
    const bool kept = vKept && !keep;
    if (c->kind() == ElementKind::Shape) {
      if (kept) {
        cairo_append_path(cr, vKept->paths[at]);
      } else {
        for (const auto& seg : sym.path.segments()) {
          if (seg.op == PathSegment::Op::Move) cairo_move_to(cr, seg.p[0].x, seg.p[0].y);
          if (seg.op == PathSegment::Op::Line) cairo_line_to(cr, seg.p[0].x, seg.p[0].y);
          if (seg.op == PathSegment::Op::Cubic)
            cairo_curve_to(cr, seg.p[0].x, seg.p[0].y, seg.p[1].x, seg.p[1].y, seg.p[2].x,
                           seg.p[2].y);
          if (seg.op == PathSegment::Op::Close) cairo_close_path(cr);
        }
      }
      if (keep) {
        vKept->paths.push_back(cairo_copy_path(cr));
        vKept->layouts.push_back(nullptr);
      }
      cairo_set_source_rgb(cr, 0.94, 0.88, 0.63);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.13, 0.25, 0.5);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    } else {
      PangoLayout* l = kept ? vKept->layouts[at] : pango_cairo_create_layout(cr);
      if (!kept) {
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans 20px");
        pango_layout_set_font_description(l, d);
        pango_font_description_free(d);
        pango_layout_set_text(l, c->text().c_str(), -1);
      }
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, 2, 2);
      pango_cairo_show_layout(cr, l);
      if (keep) {
        vKept->paths.push_back(nullptr);
        vKept->layouts.push_back(l);
      } else if (!kept) {
        g_object_unref(l);
      }
    }
    cairo_restore(cr);
    ++at;
  }
  cairo_destroy(cr);
  cairo_surface_flush(vSurface);
}

void BM_NaiveCold(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  for (auto _ : st) naiveDraw(s, nullptr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_NaiveCold)->Unit(benchmark::kMillisecond);

void BM_NaiveWarm(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  NaiveKept kept;
  naiveDraw(s, &kept);
  for (auto _ : st) naiveDraw(s, &kept);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_NaiveWarm)->Unit(benchmark::kMillisecond);

void BM_OneElementMoves(benchmark::State& st) {
  Renderer r(1024, 768);
  r.render(scene().root(), "");
  auto moving = scene().driver.find("s150");
  double x = moving->x();
  int i = 0;
  for (auto _ : st) {
    moving->setX(x + (++i % 40));
    r.render(scene().root(), "");
  }
  moving->setX(x);
}
BENCHMARK(BM_OneElementMoves)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The player's loop on the real clock, headless, over a still scene for 10 s.
void BM_StillSceneCpu(benchmark::State& st) {
  for (auto _ : st) {
    TestDriver d;
    Runtime& rt = d.runtime();
    rt.start(rt.settings(), std::make_unique<RealClock>());
    PlayerOptions o;
    o.headless = true;
    o.backends = false;
    o.runForMs = 10000;
    Player p(o);
    double cpu0 = cpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    p.run();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.counters["cpu_percent"] = 100 * (cpuSeconds() - cpu0) / wall;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    st.counters["peak_rss_mb"] = static_cast<double>(u.ru_maxrss) / 1024;
  }
}
BENCHMARK(BM_StillSceneCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
