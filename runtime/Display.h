// A display backend: the window, or nothing at all (headless). Called once per redraw.
#pragma once

class Node;

class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const Node& vRoot) = 0;
};
