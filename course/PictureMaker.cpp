// Each picture is a one-off module scene (a clear square and the emoji text) laid out and drawn
// alone, so the pictures look exactly as the same text would in the player.
#include "PictureMaker.h"

#include <algorithm>

#include "Error.h"
#include "Json.h"
#include "ModuleLoader.h"
#include "Node.h"
#include "Renderer.h"

namespace {

std::string textSymbol(const std::string& vEmoji, double vSize, double vWidth, double vHeight) {
  Json style = Json::Object{{"font", PictureMaker::EmojiFont},
                            {"size", vSize},
                            {"align", "center"},
                            {"color", "#000000"}};
  return Json(Json::Object{{"type", "text"},
                           {"text", vEmoji},
                           {"width", vWidth},
                           {"height", vHeight},
                           {"style", style}})
      .dump();
}

std::shared_ptr<Node> scene(const std::string& vEmoji, double vFont, double vSize, double vTextY,
                            double vTextHeight) {
  // The clear square runs from 1 to size - 1: drawn alone, a subtree grows by one pixel on
  // every side, so the picture comes out exactly vSize wide and high.
  std::string square =
      "M1 1 H" + std::to_string(vSize - 1) + " V" + std::to_string(vSize - 1) + " H1 Z";
  std::string text = textSymbol(vEmoji, vFont, vSize - 2, vTextHeight);
  std::string doc = R"({"version": 1, "root": "Main", "symbols": {"Main": {"type": "clip",
      "children": [{"type": "shape", "path": ")" +
                    square + R"(", "fill": "#ffffff", "fillAlpha": 0},
      {"name": "emoji", "symbol": "Emoji", "x": 1, "y": )" +
                    std::to_string(vTextY) + R"(}]}, "Emoji": )" + text + "}}";
  static const ModuleLoader loader("/");
  auto module = loader.parse(doc, "picture", "/");
  // Drawn alone into a picture, off any stage.
  return Node::instantiate(module, module->symbol("Main"), nullptr, nullptr);
}

}  // namespace

std::string PictureMaker::emoji(const std::string& vEmoji, int vSize) {
  std::string path =
      mCache.pathFor("emoji|" + vEmoji + "|" + std::to_string(vSize) + "|" + EmojiFont, ".png");
  mRequests.emplace(path, Request{vEmoji, vSize});
  return path;
}

void PictureMaker::draw(const Request& vRequest, const std::string& vPath) {
  double size = vRequest.size;
  // Measure at a trial size, then scale the font so the text fills about 85% of the square.
  double trial = 100;
  auto probe = scene(vRequest.emoji, trial, size, 0, size);
  auto text = probe->childByName("emoji");
  double w = std::max(1.0, text->textWidth()), h = std::max(1.0, text->textHeight());
  double font = trial * std::min(size * 0.85 / w, size * 0.85 / h);
  auto fitted = scene(vRequest.emoji, font, size, 0, size);
  double textHeight = fitted->childByName("emoji")->textHeight();
  auto final = scene(vRequest.emoji, font, size, (size - textHeight) / 2 - 2, textHeight + 4);
  if (!Renderer::writeAlonePng(*final, 1, FileCache::partOf(vPath)))
    throw Error("ovan-course: cannot draw the picture " + vRequest.emoji);
  FileCache::commit(vPath);
}

int PictureMaker::make() {
  int made = 0;
  for (const auto& [path, r] : mRequests) {
    if (FileCache::has(path)) continue;
    draw(r, path);
    ++made;
  }
  return made;
}
