// A loaded module file: stage, frame rate, controller class, the library of symbols and the root.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Element.h"
#include "Geometry.h"
#include "PathData.h"

struct ClassDefinition;
struct Symbol;

// One child on a clip's timeline: an instance of a symbol on the frames from..to.
struct Placement {
  std::string name;
  bool named = false;
  std::shared_ptr<const Symbol> symbol;
  int from = 1;
  int to = 1;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, rotationY = 0, alpha = 1;
  bool visible = true;
  std::optional<bool> mouseEnabled;
  std::optional<bool> mouseChildren;
  std::optional<bool> tabEnabled;
  int tabIndex = -1;
  std::optional<ColorTransform> colorTransform;
  std::optional<Rect> scrollRect;
};

struct TextStyle {
  std::string font = "DejaVu Sans";
  double size = 20;
  unsigned color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string align = "left";  // left, center, right
};

struct Symbol {
  enum class Type { Clip, Container, Shape, Bitmap, Text, Video, Sound, Cursor };
  Type type = Type::Clip;
  std::string name;
  // Clips and containers.
  int frames = 1;
  bool loop = true;
  bool autoplay = false;
  std::vector<FrameLabel> labels;
  std::vector<Placement> children;
  // Shapes: SVG path data with fill and stroke.
  PathData path;
  std::optional<unsigned> fill;
  double fillAlpha = 1;
  std::optional<unsigned> stroke;
  double strokeWidth = 1;
  // Bitmaps, sounds: the asset file, resolved inside the module's folder.
  std::string file;
  // Bitmaps, text and video displays: the box.
  double width = 0, height = 0;
  // Text elements.
  std::string text;
  bool html = false;
  TextStyle style;
  bool input = false;
  bool selectable = false;
  bool multiline = false;
  bool wordWrap = false;
  bool password = false;
  int maxChars = 0;
  std::string restrict;
  // Cursors: the symbol drawn as the pointer and its hot spot.
  std::string cursorSymbol;
  Point hotSpot;
};

struct ModuleData {
  std::string url;     // the file as loaded
  std::string folder;  // the folder holding it and its assets
  int version = 1;
  double stageWidth = 1024;
  double stageHeight = 768;
  double frameRate = 24;
  std::string className;
  std::string rootName;
  std::map<std::string, std::shared_ptr<const Symbol>> symbols;
  // The class whose factory wraps this module's elements (the file's class, or the one the
  // module was started with).
  const ClassDefinition* classDef = nullptr;

  std::shared_ptr<const Symbol> symbol(const std::string& vName) const {
    auto it = symbols.find(vName);
    return it == symbols.end() ? nullptr : it->second;
  }
};
